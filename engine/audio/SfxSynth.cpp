#include "engine/audio/SfxSynth.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 6.283185307179586;

double LayerSeconds(const SfxParams& p) {
    return p.length > 0 ? p.length : double(p.attack) + p.sustain + p.decay;
}

// A layer whose pitch never moves can be tuned to fit whole periods into a loop.
bool HasSteadyPitch(const SfxParams& p) {
    return p.wave != SfxWave::Noise && p.slide == 0 && p.deltaSlide == 0 && p.vibratoDepth == 0 && p.notes.size() <= 1;
}

bool IsSequenced(const SfxParams& p) { return p.retrigger && !p.notes.empty(); }

// Seconds after which a layer's rhythm starts over: its whole note sequence, or its repeat; 0 for none.
double Cycle(const SfxParams& p) {
    return IsSequenced(p) ? double(p.noteLength) * double(p.notes.size()) : double(p.repeat);
}

// Small deterministic generator so noise is the same on every machine.
struct XorShift {
    uint32_t state;
    explicit XorShift(uint32_t seed) : state(seed ? seed : 1u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// Softens the jump of a square or saw edge so high notes do not alias into hiss.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void SetLowPass(double cutoff, double q) {
        const double w = kTwoPi * cutoff / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        b0 = (1.0 - c) * 0.5 / a0;
        b1 = (1.0 - c) / a0;
        b2 = b0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

double Envelope(const SfxParams& p, double t) {
    if (t < p.attack) return t / p.attack;
    t -= p.attack;
    if (t < p.sustain) return 1.0 + p.punch * (1.0 - t / p.sustain);
    t -= p.sustain;
    if (t < p.decay) return 1.0 - t / p.decay;
    return 0.0;
}

// `t` is the time since the envelope's start; `step` the entry of `notes` that sounds.
double Frequency(const SfxParams& p, double t, size_t step) {
    double octaves = p.slide * t + 0.5 * p.deltaSlide * t * t;
    if (!p.notes.empty()) octaves += p.notes[step] / 12.0;
    if (p.vibratoDepth > 0) octaves += p.vibratoDepth / 12.0 * std::sin(kTwoPi * p.vibratoSpeed * t);
    double f = p.frequency * std::exp2(octaves);
    f = std::max(f, double(p.minFrequency));
    return std::clamp(f, 20.0, 20000.0);
}

// Adds one layer into out[begin, end). `cutoff` is where the layer stops sounding.
void RenderLayer(const SfxParams& p, size_t begin, size_t cutoff, std::vector<float>& out) {
    XorShift noise(p.seed);
    Biquad lowPass;
    const bool filtered = p.lowPass < 22050.0f || p.lowPassSweep != 0.0f;
    double hpPrevIn = 0, hpPrevOut = 0;
    const double hpAlpha = p.highPass > 0 ? 1.0 / (1.0 + kTwoPi * p.highPass / kRate) : 0.0;

    const bool sequenced = IsSequenced(p);
    // Without a slide or vibrato the pitch changes only with the note: worked out once a note.
    const bool gliding = p.slide != 0 || p.deltaSlide != 0 || p.vibratoDepth > 0;
    size_t pitchStep = size_t(-1);
    double steadyFrequency = 0;
    double phase = 0;
    float held = noise.Next();
    double lastEvent = -1;
    const size_t end = std::min(out.size(), cutoff);
    for (size_t i = begin; i < end; ++i) {
        const double t = double(i - begin) / kRate;
        double te = t;
        size_t step = 0;
        const double every = sequenced ? double(p.noteLength) : double(p.repeat);
        if (every > 0) {
            const double event = std::floor(t / every);
            te = t - event * every;
            if (event != lastEvent) phase = 0;  // a retrigger starts a fresh note
            lastEvent = event;
            if (sequenced) step = size_t(event) % p.notes.size();
        }
        if (!sequenced && !p.notes.empty()) step = std::min(p.notes.size() - 1, size_t(te / p.noteLength));
        const double env = Envelope(p, te);
        if (!gliding && step != pitchStep) {
            pitchStep = step;
            steadyFrequency = Frequency(p, 0, step);
        }
        const double f = gliding ? Frequency(p, te, step) : steadyFrequency;
        const double dt = f / kRate;

        double s = 0;
        switch (p.wave) {
            case SfxWave::Square: {
                const double duty = std::clamp(double(p.duty) + p.dutySweep * te, 0.05, 0.95);
                s = phase < duty ? 1.0 : -1.0;
                s += PolyBlep(phase, dt);
                s -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
                break;
            }
            case SfxWave::Saw: s = 2.0 * phase - 1.0 - PolyBlep(phase, dt); break;
            case SfxWave::Sine: s = std::sin(kTwoPi * phase); break;
            case SfxWave::Triangle: s = 4.0 * std::abs(phase - 0.5) - 1.0; break;
            case SfxWave::Noise: s = held; break;
        }

        const double before = phase;
        phase += dt;
        if (phase >= 1.0) phase -= std::floor(phase);
        // Pitched noise: a new value every half period.
        if (p.wave == SfxWave::Noise && (phase < before || (before < 0.5 && phase >= 0.5))) held = noise.Next();

        if (filtered) {
            if ((i - begin) % 32 == 0) {
                const double cut = std::clamp(p.lowPass * std::exp2(p.lowPassSweep * te), 20.0, 0.45 * kRate);
                lowPass.SetLowPass(cut, p.resonance);
            }
            s = lowPass.Run(s);
        }
        if (hpAlpha > 0) {
            const double y = hpAlpha * (hpPrevOut + s - hpPrevIn);
            hpPrevIn = s;
            hpPrevOut = y;
            s = y;
        }
        out[i] += float(s * env * p.volume);
    }
}

// Layers can add up past full scale; bend the peaks smoothly instead of clipping them flat.
float SoftLimit(float x) {
    constexpr float kKnee = 0.8f;
    const float a = std::abs(x);
    if (a <= kKnee) return x;
    const float bent = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
    return x < 0 ? -bent : bent;
}

struct Plan {
    std::vector<SfxParams> layers;
    size_t length = 0;     // samples of the finished clip
    size_t crossfade = 0;  // samples rendered past the end and folded into the head (loops only)
};

Plan MakePlan(const SoundDescription& d) {
    Plan plan;
    plan.layers = d.layers;
    double seconds = 0;
    for (const SfxParams& p : d.layers) seconds = std::max(seconds, p.delay + LayerSeconds(p));
    // A loop is as long as its first layer; later layers wrap around it.
    if (d.loop && !d.layers.empty()) seconds = LayerSeconds(d.layers.front());
    plan.length = size_t(std::llround(seconds * kRate));
    if (!d.loop || plan.length == 0 || d.layers.empty()) return plan;

    // Whole cycles of the first layer's rhythm, then every steady tone tuned to whole periods.
    const SfxParams& lead = d.layers.front();
    if (const double leadCycle = Cycle(lead); leadCycle > 0) {
        const double count = std::max(1.0, std::round(seconds / leadCycle));
        plan.length = size_t(std::llround(count * leadCycle * kRate));
        // Other rhythms are stretched a little so they too fit a whole number of times.
        const double loopSeconds = double(plan.length) / kRate;
        for (SfxParams& p : plan.layers) {
            const double cycle = Cycle(p);
            if (cycle <= 0) continue;
            const double times = std::max(1.0, std::round(loopSeconds / cycle));
            if (IsSequenced(p)) p.noteLength = float(loopSeconds / times / double(p.notes.size()));
            else p.repeat = float(loopSeconds / times);
        }
    } else if (HasSteadyPitch(lead)) {
        const double periods = std::max(1.0, std::round(seconds * lead.frequency));
        plan.length = size_t(std::llround(periods / lead.frequency * kRate));
    }
    for (SfxParams& p : plan.layers) {
        if (!HasSteadyPitch(p)) continue;
        const double periods = std::max(1.0, std::round(double(plan.length) * p.frequency / kRate));
        p.frequency = float(periods * kRate / double(plan.length));
    }
    plan.crossfade = std::min<size_t>(size_t(0.05 * kRate), plan.length / 4);
    return plan;
}

}  // namespace

size_t SynthesizedLength(const SoundDescription& description) { return MakePlan(description).length; }

AudioClip SynthesizeSound(const SoundDescription& description, std::string name) {
    const Plan plan = MakePlan(description);
    std::vector<float> mix(plan.length + plan.crossfade, 0.0f);
    for (const SfxParams& p : plan.layers) {
        const size_t begin = std::min(mix.size(), size_t(std::llround(double(p.delay) * kRate)));
        // A loop keeps every layer running into the crossfade tail so the fold has something to fold.
        const size_t cutoff = plan.crossfade > 0 ? mix.size() : begin + size_t(std::llround(LayerSeconds(p) * kRate));
        RenderLayer(p, begin, cutoff, mix);
    }
    if (plan.crossfade > 0) {
        // Fold the tail over the head: sample N-1 is followed by what the synthesiser made at N.
        const size_t n = plan.length;
        const double x = double(plan.crossfade);
        for (size_t i = 0; i < plan.crossfade; ++i) {
            const double w = double(i) / x;
            mix[i] = float(mix[i] * w + mix[n + i] * (1.0 - w));
        }
        mix.resize(n);
    }
    for (float& s : mix) s = SoftLimit(s);
    return AudioClip(std::move(name), std::move(mix));
}

}  // namespace engine
