#pragma once

namespace engine {

// Hands what was just written to the data directory on to lasting storage. On the desktop the
// file system already is; in the browser the data directory is an in-memory copy of the page's
// IndexedDB, and this starts writing it back (web/pre.js: Module.rookmarchFlushStorage), so a tab
// closed right after a save keeps it. A storage the browser refuses is said on the page once.
void FlushPersistentStorage();

}  // namespace engine
