#pragma once

namespace rookmarch::managers {

// The game's keys in the prefs store, written once for every reader and writer.
struct PrefsKeys {
    static constexpr const char* kUserData = "USER_DATA";                 // the progress record as JSON
    static constexpr const char* kCorruptUserData = "USER_DATA_CORRUPT";  // unreadable records kept aside
    static constexpr const char* kSound = "SOUND";                        // int flag, 1 (or absent) is on
    static constexpr const char* kVibration = "VIBRATION";                // int flag, 1 (or absent) is on
};

}  // namespace rookmarch::managers
