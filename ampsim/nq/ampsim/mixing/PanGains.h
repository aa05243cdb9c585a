#pragma once

namespace nq::ampsim
{
/** The rig's pan law as four gains: left to left, left to right, right to left, right to right.
    A mono input uses the first two only. */
struct PanGains
{
    float leftToLeft = 1.0f;
    float leftToRight = 0.0f;
    float rightToLeft = 0.0f;
    float rightToRight = 1.0f;

    /** Mono: constant power, -3 dB at the centre. Stereo: the centre passes unchanged and panning
        moves the far channel over to the other side along a sine/cosine curve. */
    static PanGains make (float gain, float pan, bool stereo) noexcept;
};

/** The linear gain of a path: muted or at -60 dB and below it is silent. */
float pathGain (float levelDb, bool muted = false) noexcept;

/** Moves four gains linearly over one block from the end of the previous block to this block's
    target, so that the block's last sample reaches the target. The first block after `rearm`
    starts at the target. Audio thread only. */
class PanRamp
{
public:
    void rearm() noexcept { started = false; }

    /** Starts a block of `numSamples` towards the target. */
    void begin (const PanGains& target, int numSamples) noexcept;

    /** The gains of sample `k` of the block begun last. */
    PanGains at (int k) const noexcept
    {
        const float t = static_cast<float> (k + 1) / count;
        return { from.leftToLeft + t * (to.leftToLeft - from.leftToLeft),
                 from.leftToRight + t * (to.leftToRight - from.leftToRight),
                 from.rightToLeft + t * (to.rightToLeft - from.rightToLeft),
                 from.rightToRight + t * (to.rightToRight - from.rightToRight) };
    }

    /** The gains stored at the end of the last block. */
    const PanGains& current() const noexcept { return to; }

private:
    PanGains from;
    PanGains to;
    float count = 1.0f; // samples in the block; dividing by it makes the last sample land on the target
    bool started = false;
};
} // namespace nq::ampsim
