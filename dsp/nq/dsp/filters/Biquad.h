#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

namespace nq::dsp::filters
{
/** Five coefficients of a second-order section, normalised so that a0 = 1.
    The default is a pass-through. */
template <typename T>
struct BiquadCoefficients
{
    T b0 = T (1);
    T b1 = T (0);
    T b2 = T (0);
    T a1 = T (0);
    T a2 = T (0);

    bool operator== (const BiquadCoefficients&) const = default;
};

/** One second-order section in transposed direct form II. Owners design the
    coefficients (see BiquadDesign.h) and run it per sample or per block; both
    give the same result. Changing the coefficients keeps the state, so a
    filter can be retuned while it runs. */
template <typename T>
class Biquad
{
public:
    using Coefficients = BiquadCoefficients<T>;

    void setCoefficients (const Coefficients& c) noexcept { coefficients = c; }
    const Coefficients& getCoefficients() const noexcept { return coefficients; }

    /** Clears the two state values; the coefficients stay. */
    void reset() noexcept
    {
        s1 = T (0);
        s2 = T (0);
    }

    T processSample (T x) noexcept { return step (coefficients, x, s1, s2); }

    /** Works on local copies of coefficients and state: the samples could
        alias the members, which would otherwise force a reload per sample. */
    void process (std::span<T> samples) noexcept
    {
        const Coefficients c = coefficients;
        T z1 = s1, z2 = s2;
        for (auto& x : samples)
        {
            x = step (c, x, z1, z2);
        }
        s1 = z1;
        s2 = z2;
    }

    /** Runs two independent sections over their own spans with the two
        recursions interleaved, which hides much of each one's latency. The
        result is the same as running one after the other. */
    static void processPair (Biquad& first, std::span<T> a, Biquad& second, std::span<T> b) noexcept
    {
        const std::size_t common = a.size() < b.size() ? a.size() : b.size();
        const Coefficients c = first.coefficients, d = second.coefficients;
        T p1 = first.s1, p2 = first.s2, q1 = second.s1, q2 = second.s2;
        for (std::size_t i = 0; i < common; ++i)
        {
            a[i] = step (c, a[i], p1, p2);
            b[i] = step (d, b[i], q1, q2);
        }
        first.s1 = p1;
        first.s2 = p2;
        second.s1 = q1;
        second.s2 = q2;
        first.process (a.subspan (common));
        second.process (b.subspan (common));
    }

    /** Two sections in cascade (first, then then) over each of two spans, the four recursions
        interleaved. The result is the same as processPair (first, a, second, b) followed by
        processPair (thenFirst, a, thenSecond, b). */
    static void processCascadedPair (Biquad& first, Biquad& thenFirst, std::span<T> a, Biquad& second,
                                     Biquad& thenSecond, std::span<T> b) noexcept
    {
        if (a.size() != b.size())
        {
            processPair (first, a, second, b);
            processPair (thenFirst, a, thenSecond, b);
            return;
        }
        if constexpr (std::is_same_v<T, float>)
        {
            cascadedPairAsLanes (first, thenFirst, a, second, thenSecond, b);
            return;
        }
        const Coefficients c = first.coefficients, d = second.coefficients, e = thenFirst.coefficients,
                           f = thenSecond.coefficients;
        T p1 = first.s1, p2 = first.s2, q1 = second.s1, q2 = second.s2;
        T r1 = thenFirst.s1, r2 = thenFirst.s2, t1 = thenSecond.s1, t2 = thenSecond.s2;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            const T y = step (c, a[i], p1, p2);
            const T v = step (d, b[i], q1, q2);
            a[i] = step (e, y, r1, r2);
            b[i] = step (f, v, t1, t2);
        }
        first.s1 = p1;
        first.s2 = p2;
        second.s1 = q1;
        second.s2 = q2;
        thenFirst.s1 = r1;
        thenFirst.s2 = r2;
        thenSecond.s1 = t1;
        thenSecond.s2 = t2;
    }

private:
    /** processCascadedPair for float, the two spans side by side in the lanes of one vector per
        section: each lane runs step's operations in step's order, so the values are the same. */
    static void cascadedPairAsLanes (Biquad& first, Biquad& thenFirst, std::span<T> a, Biquad& second,
                                     Biquad& thenSecond, std::span<T> b) noexcept
    {
        typedef T Lanes __attribute__ ((vector_size (4 * sizeof (T))));
        const auto lanesOf = [] (const Coefficients& x, const Coefficients& y)
        {
            struct
            {
                Lanes b0, b1, b2, a1, a2;
            } c { { x.b0, y.b0, 0, 0 },
                  { x.b1, y.b1, 0, 0 },
                  { x.b2, y.b2, 0, 0 },
                  { x.a1, y.a1, 0, 0 },
                  { x.a2, y.a2, 0, 0 } };
            return c;
        };
        const auto c = lanesOf (first.coefficients, second.coefficients);
        const auto e = lanesOf (thenFirst.coefficients, thenSecond.coefficients);
        Lanes p1 { first.s1, second.s1, 0, 0 }, p2 { first.s2, second.s2, 0, 0 };
        Lanes r1 { thenFirst.s1, thenSecond.s1, 0, 0 }, r2 { thenFirst.s2, thenSecond.s2, 0, 0 };
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            const Lanes x { a[i], b[i], 0, 0 };
            const Lanes y = c.b0 * x + p1;
            p1 = c.b1 * x - c.a1 * y + p2;
            p2 = c.b2 * x - c.a2 * y;
            const Lanes z = e.b0 * y + r1;
            r1 = e.b1 * y - e.a1 * z + r2;
            r2 = e.b2 * y - e.a2 * z;
            a[i] = z[0];
            b[i] = z[1];
        }
        first.s1 = p1[0], second.s1 = p1[1], first.s2 = p2[0], second.s2 = p2[1];
        thenFirst.s1 = r1[0], thenSecond.s1 = r1[1], thenFirst.s2 = r2[0], thenSecond.s2 = r2[1];
    }

    // One sample of the transposed direct form II recurrence; every loop here runs this, so the
    // per-sample, block and interleaved forms give the same values.
    static T step (const Coefficients& c, T x, T& z1, T& z2) noexcept
    {
        const T y = c.b0 * x + z1;
        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        return y;
    }

    Coefficients coefficients;
    T s1 = T (0);
    T s2 = T (0);
};
} // namespace nq::dsp::filters
