#pragma once

#include "nq/sfz/SfzText.h"

#include <array>
#include <vector>

namespace nq::sfz
{
/** A controller curve: 128 points, read with linear interpolation. */
struct Curve
{
    std::array<float, 128> points {};

    /** value 0..127 (clamped), fractional values interpolated. */
    float at (float value) const noexcept;

    static Curve linear (float from, float to) noexcept;
};

/** The curves of an instrument by index: the built-in ones (0 linear, 1
    bipolar, 2 and 3 inverted, 4 squared, 5 square root, 6 inverted square
    root) and those of its <curve> headers. An unknown index reads as 0. */
class CurveSet
{
public:
    static constexpr int maxIndex = 255;

    CurveSet();

    const Curve& get (int index) const noexcept;

    /** Adds the curve of one <curve> header; a header without curve_index is ignored. */
    void define (const std::vector<Opcode>& opcodes);

private:
    std::vector<Curve> curves;
};
} // namespace nq::sfz
