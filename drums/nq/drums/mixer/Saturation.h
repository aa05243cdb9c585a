#pragma once

namespace nq::drums
{
/** samples[k] = tanh (drive · samples[k]) · output, with the tanh worked out in double precision
    two samples at a time: within one float rounding step of the exact value (as close as
    std::tanh on floats), and many times faster than calling that per sample. NaN stays NaN, infinities give ±output.
    Audio thread. */
void saturate (float* samples, int numSamples, float drive, float output) noexcept;
} // namespace nq::drums
