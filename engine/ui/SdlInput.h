#pragma once

union SDL_Event;

namespace engine {

// Hands one SDL event to Input: fingers, mouse and the keys behind named buttons (space is "Jump").
// SDL's own mouse events synthesised from touches are dropped, since Input already lets the
// mouse follow the first finger. Returns true when the event was an input event.
bool FeedSdlEvent(const SDL_Event& event);

}  // namespace engine
