#pragma once

namespace support {

// Puts every process-wide piece of engine state back as a fresh process has it: input, screen,
// UI draw list, prefs (memory only), layers, render settings, gravity, moments. The engine itself
// is shut down first, so nothing still alive writes them again.
void ResetEngineGlobals();

// Puts every game global back as a fresh process has it: each manager's `Instance`, the run's
// statics (`GameplayManager::MainMenu`, `EndGame`, `PlayerInput::canControl`), the camera shake,
// the sound priority, the object pool, the installed analytics and ad services and the run's
// interfaces (screens, ads facade, run context, character effects). Call it with the engine shut
// down: a live manager would install itself again.
void ResetGameGlobals();

// Both, engine first: what a test or a benchmark does before it starts and after it ends.
void ResetGlobals();

}  // namespace support
