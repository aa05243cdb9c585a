#pragma once

#include <cstdint>
#include <span>

namespace nq::dsp::nonlinear
{
enum class ShapeType : std::int32_t
{
    soft = 0, ///< tanh
    hard = 1, ///< clipped at +-1
    asymmetric = 2 ///< tanh above 0, a softer and lower tanh(1.5 x) / 1.5 below
};

/** A static curve with input drive and output gain (the distortion effect). */
class Waveshaper
{
public:
    void setShape (ShapeType newShape) noexcept { shapeType = newShape; }
    /** 10^(0.05 dB); -100 dB or less gives 0. */
    void setDriveDb (float dB) noexcept;
    void setOutputDb (float dB) noexcept;

    /** The curve of `type`; any other value passes x unchanged. */
    static float shape (float x, ShapeType type) noexcept;

    /** x <- shape(x drive) output, in place. */
    void process (std::span<float> samples) const noexcept;

private:
    ShapeType shapeType = ShapeType::soft;
    float drive = 1.0f;
    float output = 1.0f;
};
} // namespace nq::dsp::nonlinear
