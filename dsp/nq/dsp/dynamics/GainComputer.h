#pragma once

namespace nq::dsp::dynamics
{
/** Static curve of a downward compressor with a soft knee: how many dB of
    gain change (0 or negative) a level in dB receives. */
class GainComputer
{
public:
    void setThresholdDb (float dB) noexcept { thresholdDb = dB; }
    /** At least 1; not-a-number gives 1. */
    void setRatio (float newRatio) noexcept { ratio = newRatio > 1.0f ? newRatio : 1.0f; }
    /** Negative widths give a hard knee. */
    void setKneeDb (float dB) noexcept { kneeDb = dB > 0.0f ? dB : 0.0f; }

    float getThresholdDb() const noexcept { return thresholdDb; }
    float getRatio() const noexcept { return ratio; }
    float getKneeDb() const noexcept { return kneeDb; }

    float computeGainReductionDb (float levelDb) const noexcept
    {
        const float over = levelDb - thresholdDb;
        const float half = 0.5f * kneeDb;
        if (over <= -half)
            return 0.0f;
        const float slope = 1.0f / ratio - 1.0f;
        if (over < half && kneeDb > 0.0f)
        {
            const float inKnee = over + half;
            return inKnee * (inKnee * slope) / (kneeDb + kneeDb);
        }
        return over * slope;
    }

private:
    float thresholdDb = -18.0f;
    float ratio = 4.0f;
    float kneeDb = 6.0f;
};
} // namespace nq::dsp::dynamics
