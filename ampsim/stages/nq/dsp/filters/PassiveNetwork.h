#pragma once

#include "nq/dsp/filters/Taper.h"

#include <array>
#include <span>
#include <vector>

namespace nq::dsp::filters
{
/** One element of a passive network. */
struct PassiveElement
{
    enum Kind : int
    {
        resistor = 0,
        capacitor = 1,
        pot = 2,
        variableResistor = 3
    };

    int kind = resistor; // any other value is ignored
    int from = 0;
    int to = 0;
    int wiper = 0; // pots only
    double value = 0.0; // ohms (full track for pots and variable resistors) or farads
    int control = -1; // control slot 0..3; any other value means fixed
    int taper = 0; // a Taper

    bool operator== (const PassiveElement&) const = default;
};

/**
    A linear network of resistors, capacitors, pots and variable resistors from a driven input node
    to an output node (node 0 is ground). Capacitors are trapezoidal companion models; the nodal
    equations are solved whenever a control moves, and per sample only the resulting rows are
    applied. A singular network is silent (and -240 dB in the frequency domain). The solve uses fixed
    storage, so it may run on the audio thread; only prepare allocates.
*/
class PassiveNetwork
{
public:
    static constexpr int maxNodes = 14;
    static constexpr int maxUnknowns = maxNodes - 1;
    static constexpr int maxCapacitors = 10;

    struct Topology
    {
        int nodeCount = 2;
        int inputNode = 1;
        int outputNode = 1;
        std::vector<PassiveElement> elements;

        bool operator== (const Topology&) const = default;
    };

    /** Takes the elements over, sets the four controls to 0.5, solves and clears the history. */
    void prepare (double sampleRate, Topology topology);

    /** Re-solves when one of the first four values differs from the stored position (not a number
        always differs); values are stored unclamped, the tapers clamp. */
    void setControls (std::span<const float> values) noexcept;

    void updateSolution() noexcept;

    void reset() noexcept { history.fill (0.0); }

    float processSample (float input) noexcept;

    /** The analogue response's magnitude in dB, every capacitor included. */
    double analogMagnitudeDb (double hz) const noexcept;

    /** The capacitors of the time-domain model (at most 10). */
    int getOrder() const noexcept { return capacitorCount; }

    /** How often the network has been solved; lets callers see that an unchanged control costs nothing. */
    int getSolveCount() const noexcept { return solveCount; }

    /** Where a pot's wiper or a variable resistor sits, from its taper and control. */
    float positionOf (const PassiveElement& element) const noexcept;

    /** Whether a sample runs four rows to a vector (on processors with AVX2, the default) or one row at
        a time; both give the same samples (for tests). */
    void useWideKernels (bool wide) noexcept { wideKernels = wide && processorHasWideKernels(); }
    bool usesWideKernels() const noexcept { return wideKernels; }

private:
    void solveNodes() noexcept;
    template <int n>
    float step (float input) noexcept;
    static bool processorHasWideKernels() noexcept;

    double sampleRate = 48000.0;
    int nodeCount = 2;
    int inputNode = 1;
    int outputNode = 1;
    std::vector<PassiveElement> elements;
    std::array<float, 4> controls { 0.5f, 0.5f, 0.5f, 0.5f };
    std::array<int, maxNodes> nodeMap {};
    int unknownCount = 0;
    std::array<int, maxCapacitors> capacitors {};
    int capacitorCount = 0;
    // Row k < n: voltage across capacitor k; row n: the output. Column 0: input, 1 + j: history source j.
    std::array<std::array<double, maxCapacitors + 1>, maxCapacitors + 1> solution {};
    // The same rows with the history update folded in, stored by columns: entry k of column j is row k's
    // factor of input (j = 0) or history source j; row k < n gives history source k's next value. The
    // columns are padded with zeros to whole vectors of four rows.
    static constexpr int paddedRows = 12;
    std::array<std::array<double, paddedRows>, maxCapacitors + 1> columns {};
    bool wideKernels = processorHasWideKernels();
    std::array<double, maxCapacitors> history {};
    int solveCount = 0;
};
} // namespace nq::dsp::filters
