#pragma once

#include "nq/dsp/nonlinear/GridCurrentTable.h"
#include "nq/dsp/nonlinear/TriodeDesign.h"

#include "nq/dsp/filters/OnePole.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace nq::dsp::nonlinear
{
/**
    One preamp or driver stage around a triode (or a pentode wired as a preamp tube). The static
    transfer (plate against grid, with the cathode and screen of the circuit) is solved once in
    prepare into tables; the coupling capacitor, grid current into the source, Miller capacitance and
    cathode capacitor are computed per sample around the table, which is read with antiderivative
    anti-aliasing. The output is the plate's swing from rest, in volts. prepare allocates; the rest
    does not.
*/
class TriodeStage
{
public:
    static double plateCurrent (double gridToCathodeVolts, double plateVolts, const TriodeParameters& tube) noexcept;
    static double gridCurrent (double gridToCathodeVolts, double& slope) noexcept;
    static double solvePlateVolts (double gridVolts, double cathodeVolts, const TriodeStageDesign& design,
                                   const TriodeParameters& tube, double screenVolts) noexcept;
    static double solveCathodeVolts (double gridVolts, const TriodeStageDesign& design, const TriodeParameters& tube,
                                     double screenVolts) noexcept;
    static double solveScreenVolts (const TriodeStageDesign& design, const TriodeParameters& tube) noexcept;
    static double smallSignalGain (const TriodeStageDesign& design, const TriodeParameters& tube, bool bypassed,
                                   double screenVolts) noexcept;
    static LongTailedPairPoint longTailedPair (const LongTailedPairDesign& design,
                                               const TriodeParameters& tube) noexcept;

    /** Builds the tables and constants for the inner rate and resets. Allocates; message thread. */
    void prepare (double sampleRate, const TriodeStageDesign& design, const TriodeParameters& tube);

    void reset() noexcept;

    /** Changes what drives the stage; recomputes only the input network. Until updateGridSolve has
        caught up with the new network, the grid is solved by iteration. */
    void setSourceOhms (double ohms) noexcept;

    static constexpr std::size_t gridSolveEntries = 2048;

    /** Tabulates the grid's solve for the present input network, at most maximumEntries entries a
        call (the rest on later calls); nothing when the table already holds it. No allocation. */
    void updateGridSolve (std::size_t maximumEntries) noexcept;

    /** Whether the grid is solved from the table, which holds the present input network. */
    bool solvesGridFromTable() const noexcept { return solveReady; }

    float processSample (float x) noexcept { return kernel (*this, x); }
    void process (std::span<float> samples) noexcept;

    /** The sample function for one mix of the stage's parts (input coupling, a moving cathode, a
        cathode shelf, a plate bypass); prepare picks the stage's own. */
    using Kernel = float (*) (TriodeStage&, float) noexcept;
    static Kernel kernelFor (bool coupling, bool movingCathode, bool shelf, bool bypassedPlate) noexcept;

    void buildTable (const TriodeStageDesign& design, const TriodeParameters& tube);
    void buildShapedTable();

    float plateVoltsFor (float gridVolts) const noexcept;
    float shapedValue (double x) const noexcept;
    double shapedAntiderivative (double x) const noexcept;
    /** The same where x * shapedScale - shapedOffset, its lowered position, is already known. */
    double shapedAntiderivativeAt (double x, double lowered) const noexcept;

    double getQuiescentPlateVolts() const noexcept { return quiescentPlateVolts; }
    double getQuiescentScreenVolts() const noexcept { return quiescentScreenVolts; }
    double getQuiescentCathodeVolts() const noexcept { return quiescentCathodeVolts; }
    double getCutoffGridVolts() const noexcept { return cutoffGridVolts; }
    double getSmallSignalGain() const noexcept { return gain; }
    float getLastGridVolts() const noexcept { return lastGridVolts; }
    double getOutputOhms() const noexcept { return outputOhms; }
    double getMillerHz() const noexcept;

    /** For tests: whether the bypass runs as a shelf, as a dynamic cathode, or neither. */
    bool hasShelf() const noexcept { return shelfPresent; }
    bool hasDynamicCathode() const noexcept { return dynamicCathode; }
    double getCathodeVolts() const noexcept { return cathodeVolts; }
    double getSourceBranchOhms() const noexcept { return sourceBranchOhms; }

private:
    /** One sample with the parts given as constants, and the kernel that runs it. */
    template <bool coupling, bool movingCathode, bool shelf, bool bypassedPlate>
    float processAs (float input) noexcept;
    template <bool coupling, bool movingCathode, bool shelf, bool bypassedPlate>
    static float kernelAs (TriodeStage& stage, float input) noexcept;
    /** shapedAntiderivativeAt on the table prepare builds, which the samples only read once it is there. */
    double builtAntiderivativeAt (double x, double lowered) const noexcept;
    template <int... variant>
    static std::array<Kernel, sizeof...(variant)> kernelsFor (std::integer_sequence<int, variant...>) noexcept;

    struct IteratedGrid
    {
        double grid = 0.0, current = 0.0;
    };
    /** The grid and its current solved by Newton's iteration where the table does not serve; keeps the
        tangent the next such solve starts from. */
    [[gnu::noinline]] IteratedGrid solveGridByIteration (float input, double open, double drive) noexcept;

    /** The sample function until prepare: silence, as the stage without its tables gives. */
    static float silentKernel (TriodeStage&, float) noexcept { return 0.0f; }
    Kernel kernel = &silentKernel;
    const GridCurrentTable* gridTable = &GridCurrentTable::get(); // the grid current the solve reads
    std::vector<float> plateTable;
    static constexpr int shapedTableSize = 4096; // shapedValue holds at its last step
    /** One step of the shaped curve as the quadratic its antiderivative follows there, in the step's
        fraction f: antiderivative + f linear + f^2 quadratic. Each step's antiderivative is the last one's
        at its end, so the whole is continuous; one lookup reads 16 bytes. */
    struct ShapedEntry
    {
        double antiderivative = 0.0;
        float linear = 0.0f, quadratic = 0.0f;
    };
    std::vector<ShapedEntry> shaped;
    /** The grid above the cathode against the drive (the open-circuit grid above the cathode) for one
        input network, per entry step as the cubic through both ends' values and slopes (cubic Hermite
        interpolation): the solve's iteration done once per drive in advance. Above the table the
        iteration runs. */
    struct SolveEntry
    {
        float constant = 0.0f, linear = 0.0f, quadratic = 0.0f, cubic = 0.0f;
    };
    static constexpr std::size_t solveTableSize = gridSolveEntries;
    static constexpr double solveLowest = -1.5, solveStep = 1.0 / 64.0;
    std::vector<SolveEntry> gridSolve;
    double solveSiemens = 0.0; // the g + c the table holds, or is being built for
    std::size_t solveBuilt = 0;
    double solveGrid = solveLowest; // the last built entry's grid, where the next one's iteration starts
    float solveLastGrid = 0.0f, solveLastSlope = 0.0f; // the last solved drive's grid and slope per entry step
    bool solveReady = false;
    double shapedOrigin = 0.0, shapedStep = 1.0, shapedScale = 1.0;
    double shapedOffset = 0.0; // shapedOrigin * shapedScale + 0.5, see splitPosition
    double restOffset = 0.0; // the quiescent cathode's position less shapedOffset, for the moving cathode
    float shapedFront = 0.0f, shapedBack = 0.0f; // the curve's value below and above the table
    double previousShapedInput = 0.0, previousAntiderivative = 0.0;
    double sampleRate = 48000.0;
    double sourceOhms = 1.0, gridLeakOhms = 1e6, gridStopperOhms = 0.0;
    bool couplingPresent = false;
    double couplingFarads = 0.0, couplingConductance = 0.0, couplingHistory = 0.0;
    double sourceBranchOhms = 1.0, dividerGain = 1.0, theveninOhms = 1.0;
    double inputFarads = 0.0, inputConductance = 0.0;
    // Reciprocals of the input network for the per-sample solve, kept by setSourceOhms.
    double inputOhms = 1.0, inputSiemens = 1.0, inputCapacitance = 0.0, openScale = 1.0;
    double sourceBranchSiemens = 1.0, couplingOhms = 0.0;
    // The open-circuit grid from the input, the last grid and the coupling history, one product each.
    double openFromInput = 1.0, openFromPrevious = 0.0, openFromHistory = 0.0;
    // The coupling history's next value from its last, the input and the solved grid.
    double historyKept = 1.0, historyFromInput = 0.0, historyFromGrid = 0.0;
    double previousGridVolts = 0.0;
    double gridDrop = 0.0; // the open-circuit grid voltage less the solved one, while the grid conducts
    // The last solve: its drive (open-circuit grid above the cathode), its grid above the cathode and the
    // grid's slope against the drive there.
    double conductionDrive = 0.0, conductionGrid = 0.0, conductionSlope = 1.0;
    bool dynamicCathode = false;
    double cathodeVolts = 0.0, cathodeStep = 0.0, cathodeOhms = 0.0, plateOhms = 0.0, plateSiemens = 0.0;
    double cathodeSiemens = 0.0;
    // The cathode's next voltage as cathodeDecay * its last + cathodeFromGrid * grid current
    // + max (cathodeFromRest - cathodeFromPlate * plate swing, 0): the plate current's part folded in.
    double cathodeDecay = 0.0, cathodeFromGrid = 0.0, cathodeFromRest = 0.0, cathodeFromPlate = 0.0;
    double supplyVolts = 0.0;
    double outputOhms = 0.0;
    float gridMinimum = 0.0f, gridMaximum = 0.0f, gridStep = 1.0f;
    double quiescentPlateVolts = 0.0;
    float restingPlateVolts = 0.0f;
    double quiescentCathodeVolts = 0.0, quiescentScreenVolts = 0.0, cutoffGridVolts = 0.0, gain = 0.0;
    float lastGridVolts = 0.0f;
    float followerLimit = 0.0f, followerKnee = 1.0f;
    filters::OnePole plateBypass;
    bool plateBypassPresent = false;
    float shelfB0 = 1.0f, shelfB1 = 0.0f, shelfB2 = 0.0f, shelfA1 = 0.0f, shelfA2 = 0.0f;
    float shelfS1 = 0.0f, shelfS2 = 0.0f;
    bool shelfPresent = false;
};

// Inline: every sample of every stage reads the shaped curve.
/** Splits a position p >= -0.5 held as p - 0.5 (below 2^31) into a whole step and the fraction from it
    (0 to 1) by rounding with a large constant, which leaves the whole number in the low bits: the
    per-sample chains would otherwise wait on a conversion to an integer and one back. */
[[gnu::always_inline]] inline std::size_t splitPosition (double lowered, double& fraction) noexcept
{
    constexpr double rounder = 6755399441055744.0; // 1.5 * 2^52
    const double rounded = lowered + rounder;
    std::uint64_t bits = 0;
    std::memcpy (&bits, &rounded, sizeof bits);
    fraction = (lowered + 0.5) - (rounded - rounder);
    return static_cast<std::uint32_t> (bits);
}

inline float TriodeStage::shapedValue (double x) const noexcept
{
    if (shaped.empty())
        return 0.0f;
    const double lowered = x * shapedScale - shapedOffset;
    if (!(lowered > -0.5))
        return shapedFront;
    if (!(lowered < shapedTableSize - 1.5))
        return shapedBack;
    double f = 0.0;
    const auto& e = shaped[dsp::nonlinear::splitPosition (lowered, f)];
    return static_cast<float> ((e.linear + 2.0 * e.quadratic * f) * shapedScale);
}

inline double TriodeStage::shapedAntiderivative (double x) const noexcept
{
    return shapedAntiderivativeAt (x, x * shapedScale - shapedOffset);
}

inline double TriodeStage::shapedAntiderivativeAt (double x, double lowered) const noexcept
{
    return shaped.empty() ? 0.0 : builtAntiderivativeAt (x, lowered);
}

inline double TriodeStage::builtAntiderivativeAt (double x, double lowered) const noexcept
{
    if (!(lowered > -0.5))
        return static_cast<double> (shapedFront) * (x - shapedOrigin);
    if (!(lowered < shapedTableSize - 1.5))
        return shaped.back().antiderivative +
               static_cast<double> (shapedBack) * (x - (shapedOrigin + (shapedTableSize - 1) * shapedStep));
    double f = 0.0;
    const auto& e = shaped[dsp::nonlinear::splitPosition (lowered, f)];
    // In two halves, so the square waits on the fraction alone.
    return (e.antiderivative + f * e.linear) + (f * f) * e.quadratic;
}
} // namespace nq::dsp::nonlinear
