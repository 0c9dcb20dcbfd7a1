#pragma once

namespace engine {

// The phone's vibration motor. Pulse() asks for one short buzz; a pulse within kMinIntervalSeconds
// of the last one sent (unscaled game time) is dropped, so a crowd losing dozens at once buzzes a
// few times a second at most. In the browser it goes to navigator.vibrate; the desktop has no
// motor and only counts.
class Vibration {
public:
    static constexpr float kMinIntervalSeconds = 0.25f;
    static constexpr int kPulseMilliseconds = 40;

    // True when the pulse went out (was not dropped by the interval).
    static bool Pulse();
    static int pulsesSent();
    static void Reset();  // tests and a fresh engine
};

}  // namespace engine
