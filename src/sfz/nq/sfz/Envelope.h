#pragma once

namespace nq::sfz
{
struct Region;

/** The amplitude envelope of a voice (ampeg_*): delay, attack linear in
    amplitude from the start level, hold, decay linear in dB to the sustain
    level (to -80 dB for a sustain of 0, which ends the voice), and a release linear in dB that reaches -80 dB after the
    release time, where the voice ends. A fast release fades linearly to silence
    within 64 samples. Audio thread; no allocation. */
class Envelope
{
public:
    static constexpr int fastReleaseSamples = 64;

    void start (const Region& region, double sampleRate) noexcept;
    void release() noexcept;
    void fastRelease() noexcept;

    /** The level for the next sample. */
    float next() noexcept;

    /** Writes up to n levels, stopping where the envelope ends; returns how many. */
    int render (float* out, int n) noexcept;

    bool isDone() const noexcept { return stage == Stage::done; }
    bool isReleasing() const noexcept
    {
        return stage == Stage::release || stage == Stage::fast || stage == Stage::done;
    }
    bool isFastReleasing() const noexcept { return stage == Stage::fast; }
    float getLevel() const noexcept { return level; }

private:
    enum class Stage
    {
        delay,
        attack,
        hold,
        decay,
        sustain,
        release,
        fast,
        done
    };

    void enter (Stage next) noexcept;

    Stage stage = Stage::done;
    float level = 0.0f;
    float step = 0.0f; // added per sample (attack, fast) or multiplied (decay, release)
    long remaining = 0;
    long delaySamples = 0, attackSamples = 0, holdSamples = 0, decaySamples = 0, releaseSamples = 0;
    float startLevel = 0.0f, sustainLevel = 1.0f;
};
} // namespace nq::sfz
