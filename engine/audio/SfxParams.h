#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class SfxWave { Square, Saw, Sine, Triangle, Noise };

// Bounds the parser holds a description to. With every time clamped as noted below a layer lasts
// at most 20 s (delay 5 + attack, sustain and decay 5 each), so a whole sound stays a quick render.
inline constexpr size_t kMaxSfxLayers = 16;  // layers in one sound
inline constexpr size_t kMaxSfxNotes = 64;   // entries of one layer's "notes"

// One retro-style voice. Times are seconds, frequencies Hz, slides octaves per second.
// The parser clamps every field to the range noted here.
struct SfxParams {
    SfxWave wave = SfxWave::Square;
    float volume = 0.5f;          // [0, 1]
    float delay = 0.0f;           // [0, 5] start of this layer inside the clip

    // Envelope: linear rise, a hold that starts `punch` louder and settles, linear fall.
    float attack = 0.0f;          // [0, 5]
    float sustain = 0.1f;         // [0, 5]
    float punch = 0.0f;           // [0, 1]
    float decay = 0.2f;           // [0, 5]

    // Pitch.
    float frequency = 440.0f;     // [20, 8000]
    float minFrequency = 20.0f;   // [20, 8000] a falling slide stops here
    float slide = 0.0f;           // [-40, 40]
    float deltaSlide = 0.0f;      // [-400, 400] change of slide per second
    float vibratoDepth = 0.0f;    // [0, 12] semitones
    float vibratoSpeed = 6.0f;    // [0, 50] Hz
    std::vector<float> notes;     // each [-48, 48] semitones, stepped through every noteLength; at most kMaxSfxNotes
    float noteLength = 0.1f;      // [0.01, 2]
    // Each step of `notes` restarts the envelope and the wave (a plucked line rather than a glide),
    // and the list starts over when it runs out: a sequenced part for music.
    bool retrigger = false;

    // Square duty cycle.
    float duty = 0.5f;            // [0.05, 0.95]
    float dutySweep = 0.0f;       // [-5, 5] per second

    // Filters: resonant low-pass (22050 = open), one-pole high-pass (0 = off).
    float lowPass = 22050.0f;     // [20, 22050]
    float lowPassSweep = 0.0f;    // [-20, 20] octaves per second
    float resonance = 0.7f;       // [0.5, 10] filter Q
    float highPass = 0.0f;        // [0, 20000]

    // Retrigger envelope and pitch every `repeat` seconds inside the clip (0 = once).
    float repeat = 0.0f;          // [0, 5]
    // Total layer length; 0 = attack + sustain + decay.
    float length = 0.0f;          // [0, 10]

    uint32_t seed = 1;            // noise generator seed
};

// A whole sound: one or more layers mixed together.
struct SoundDescription {
    std::vector<SfxParams> layers;  // 1..kMaxSfxLayers
    // A seamless loop: the length becomes whole repeats (or whole periods) and the tail is crossfaded into the head.
    bool loop = false;
};

}  // namespace engine
