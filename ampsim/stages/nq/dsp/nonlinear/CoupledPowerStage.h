#pragma once

#include "nq/dsp/nonlinear/CoupledDesign.h"
#include "nq/dsp/nonlinear/PowerStageDesign.h"

#include "nq/dsp/filters/Biquad.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <emmintrin.h>
#include <span>
#include <vector>

namespace nq::dsp::nonlinear
{
/**
    The whole push-pull power amplifier as one coupled circuit: phase inverter, coupling capacitors
    with grid current, power pentodes with their screens and optional cathode bias, output
    transformer with core saturation and its speaker load, negative feedback with presence and
    resonance, and the power supply that sags under load. Each sample runs 1 to 64 substeps; each
    substep solves the primary voltage with a safeguarded Newton iteration over tables built in
    prepare. prepare and setLoads allocate; processing does not. One thread at a time.
*/
class CoupledPowerStage
{
public:
    /** A tabulated function: linear interpolation, held at both ends. */
    struct Table
    {
        std::vector<float> values;
        double origin = 0.0;
        double scale = 1.0; // entries per unit
        // The entries the lookups read: the values once sealed and the last again, so that the step
        // beyond the last entry is 0 (two 0s until then, and for no values). Two neighbours in single
        // precision, widened and subtracted, give the same slope as entry-and-step pairs held in
        // double, in a quarter of the memory: the substeps read a dozen tables per sample, and in pairs
        // they did not stay in the first-level cache.
        std::vector<float> entries = std::vector<float> (2, 0.0f);
        double lastIndex = 0.0;

        /** Takes the values as the entries the lookups read; call once the values are final. */
        void seal()
        {
            entries = values.empty() ? std::vector<float> (1, 0.0f) : values;
            lastIndex = (double)(entries.size() - 1);
            entries.push_back (entries.back());
        }

        /** The step from entry i to the next, which must exist. */
        double stepAt (std::size_t i) const noexcept { return (double)entries[i + 1] - (double)entries[i]; }

        /** Where at falls: below the first entry (-1), beyond the last (1), or between entry i and the
            next, a fraction of the way (0). Tables on one grid share it. */
        int locate (double at, std::size_t& i, double& fraction) const noexcept
        {
            const double c = (at - origin) * scale;
            if (!(c > 0.0))
                return -1;
            if (c >= lastIndex)
                return 1;
            // c lies in [0, lastIndex): signed conversions both ways, without the unsigned ones' tests.
            const auto whole = (std::int64_t)c;
            i = (std::size_t)whole;
            fraction = c - (double)whole;
            return 0;
        }

        /** The value for a result of locate, with its slope. */
        double at (int where, std::size_t i, double fraction, double& slope) const noexcept
        {
            slope = 0.0;
            if (where < 0)
                return entries.front();
            if (where > 0)
                return entries.back();
            const double a = entries[i], step = stepAt (i);
            slope = scale * step;
            return a + fraction * step;
        }

        // Inline: the solve looks tables up several times per evaluation.
        double lookup (double x) const noexcept
        {
            double slope = 0.0;
            return lookup (x, slope);
        }

        double lookup (double at, double& slope) const noexcept
        {
            // Clamped into the table without branches: beyond the last entry the step is 0 and the value
            // held; below the first (and for NaN) the position is 0, where only the slope needs zeroing.
            const double c = (at - origin) * scale;
            const double above = c > 0.0 ? c : 0.0;
            const double clamped = above < lastIndex ? above : lastIndex;
            const auto whole = (std::int64_t)clamped;
            const auto i = (std::size_t)whole;
            const double a = entries[i], step = stepAt (i);
            slope = c > 0.0 ? scale * step : 0.0;
            return a + (clamped - (double)whole) * step;
        }
    };

    /** One trial of the primary voltage and what follows from it. */
    struct Evaluation
    {
        double residual = 0.0, slope = 1.0;
        std::array<double, 2> factor {}, plateAmps {}, plateVolts {}, gridVolts {}, gridDrive {}, ratio {};
        std::array<double, 2> curve {}; // the drive factor before the screen's weight
        double output = 0.0;
        // Each side's partial slopes: drive factor by grid drive, plate current by drive factor and by
        // plate volts, inverter output by input. The next substep's first guess is predicted from them.
        std::array<double, 2> factorSlope {}, ampsByFactor {}, ampsByPlate {}, inverterSlope {};
        // The plate knee of each side: the screen takes the rest of the cathode current.
        std::array<double, 2> knee {};
    };

    struct Telemetry
    {
        double reservoirVolts = 0.0, screenSupplyVolts = 0.0, preampSupplyVolts = 0.0;
        std::array<double, 2> plateAmps {}, screenAmps {}, gridAmps {}, screenGridVolts {}, couplingVolts {};
        double cathodeVolts = 0.0, primaryVolts = 0.0, outputVolts = 0.0;
    };

    /** Builds every table and the idle point, then resets. False, with nothing built, without a tube
        model, for a single-ended stage or a rate of 0 or less. */
    bool prepare (double sampleRate, const PushPullDesign& amp, const CoupledDesign& coupled);
    /** Replaces the speaker loads, rebuilds the output network and resets; keeps the level. */
    void setLoads (std::span<const SpeakerLoad> loads);
    void setPresence (float position) noexcept;
    void setResonance (float position) noexcept;

    void reset() noexcept;
    float processSample (float x) noexcept;
    void process (std::span<float> samples) noexcept;

    /** The grid drive an input level gives, relative to the bias and reduced by the feedback. */
    float driveFor (float level) const noexcept;
    float getSagAmount() const noexcept;
    float preampSupplyRatio() const noexcept;
    /** The preamp supply's relative drop after the last sample, worked out once per sample. */
    float preampSupplyDrop() const noexcept { return supplyDrop; }
    /** What the last substep left, put together when asked rather than copied every sample. */
    Telemetry getTelemetry() const noexcept;
    std::uint64_t getUnconvergedSamples() const noexcept { return unconverged; }
    double getAverageSubsteps() const noexcept;
    double getAverageEvaluations() const noexcept;

    double getBiasVolts() const noexcept { return biasVolts; }
    double getIdlePlateAmpsPerTube() const noexcept;
    double getIdleScreenAmpsPerTube() const noexcept;
    double getScreenFilterOhms() const noexcept { return screenFeedOhms; }
    double getSecondaryPeakVolts() const noexcept { return secondaryPeak; }
    double getLevelScale() const noexcept { return levelScale; }
    double getFeedbackCoefficient() const noexcept { return feedbackCoefficient; }
    double getInverterGain() const noexcept { return inverterGain; }
    float getInputScale() const noexcept { return inputScale; }
    int getStateCount() const noexcept { return stateCount; }
    float getPresence() const noexcept { return presence; }
    float getResonance() const noexcept { return resonance; }
    /** The boosts inside the feedback loop and the shelf gains outside it, in dB. */
    double getLoopPresenceDb() const noexcept { return loopPresenceDb; }
    double getShelfPresenceDb() const noexcept { return shelfPresenceDb; }
    bool hasHighCut() const noexcept { return highCutA > 0.0; }
    bool hasSaturation() const noexcept { return saturationFlux > 0.0; }
    /** The network's output for each state: the load voltage. */
    const std::array<double, 9>& getOutputVector() const noexcept { return outputVector; }
    /** The inverter's drive of each side for an input in grid volts, with the slopes. */
    void inverterDrives (double x, double (&drive)[2], double (&slope)[2]) const noexcept;
    /** The plate current of one side for a drive factor and plate volts, with both partial slopes. */
    double plateCurrent (int side, double factor, double plateVolts, double& byFactor,
                         double& byPlateVolts) const noexcept;
    /** Both sides' plate currents at once, one side to a lane, from e's drive factors and plate volts
        into its plate amps, their slopes and knees: the same operations as plateCurrent on each lane,
        so the same values to the bit. Defined with the solve that runs it per trial. */
    [[gnu::always_inline]] void plateCurrents (Evaluation& e) const noexcept;
    /** The grid side of one side for the inverter's drive of it, into e's grid drive and volts, curve,
        drive factor, ratio and factor slope, for the state of the current substep. */
    void gridSide (int side, double drive, Evaluation& e) const noexcept;
    /** gridSide for both sides at once, one side to a lane: the same operations on each lane, so the
        same values to the bit. */
    void gridSides (const std::array<double, 2>& drives, Evaluation& e) const noexcept;
    /** The last substep's final trial, whose grid drives the next substep's curve means start from. */
    const Evaluation& getLastTrial() const noexcept { return last; }
    /** Whether the free response runs four rows to a vector (on processors with AVX2, the default) or
        two; both give the same samples (for tests). */
    void useWideKernels (bool wide) noexcept { wideKernels = wide && processorHasWideKernels(); }
    bool usesWideKernels() const noexcept { return wideKernels; }
    /** The speaker loads after the limits, referred to the primary (for tests and views). */
    const std::vector<SpeakerLoad>& getLoads() const noexcept { return design.loads; }

private:
    static constexpr int maxStates = 9;
    static constexpr int levels = 7;

    /** One trapezoidal discretisation of the output network and its feedback filters. */
    struct DiscreteSet
    {
        double h = 0.0;
        std::array<double, maxStates * maxStates> ad {}; // by columns
        std::array<double, maxStates> bd {};
        double bd0 = 0.0, cbd = 0.0, transfer = 0.0, bd0Inverse = 0.0; // transfer: cbd / bd0
        double ap = 0.0, bp = 0.0, ar = 0.0, br = 0.0, k0 = 0.0;
        double chokeStep = 0.0, reservoirStep = 0.0, screenStep = 0.0, nodeStep1 = 0.0, nodeStep2 = 0.0;
        double cathodeStep = 0.0;
    };

    // Preparation (CoupledPowerStagePrepare.cpp).
    void buildTubeTables();
    void buildInverter();
    void buildGridTable();
    void solveIdle();
    void buildRectifier();
    void idleCurrents (int side, double screenGridVolts, double& factor, double& plate, double& screen) const noexcept;
    double averageRectifierAmps (double reservoirVolts, double peakVolts) const noexcept;
    const TubeDeviation& deviation (int side, int tube) const noexcept;

    // Output network, feedback and level (CoupledOutputNetwork.cpp).
    void buildOutputNetwork();
    void updateFeedbackFilter() noexcept;
    void calibrateLevel();
    double referenceCurrent (double drive, double referenceBias) const noexcept;
    double staticVoltage (double drive) const noexcept;
    void useSet (int level) noexcept { activeIndex = level; }
    /** The feedback factors of every set, from its network, the level and the feedback split. */
    void updateLoopFactors() noexcept;

    // Substeps (CoupledPowerStage.cpp), the solve (CoupledPrimarySolve.h), the tube curves (CoupledTubeCurves.h).
    // Inlined into processSample, whose substeps run it: no call per substep.
    [[gnu::always_inline]] double advance (double drive) noexcept;
    /** Fills every field of e for a trial primary voltage v. */
    void evaluate (double v, Evaluation& e) noexcept;
    template <bool antialiased>
    void evaluateAt (double v, Evaluation& e) noexcept;
    template <bool antialiased>
    [[gnu::always_inline]] void trialAt (double v, Evaluation& e) noexcept;
    // One side's grid side, the form each lane of driveSides follows.
    template <bool antialiased>
    [[gnu::always_inline]] double driveSide (int side, double drive, Evaluation& e) const noexcept;
    // Both sides, one to a lane of two doubles, each lane in driveSide's and tubeCurve's order of
    // operations; both branches of the curve are worked out where the lanes need them and chosen by lane.
    using Lanes = double __attribute__ ((vector_size (16)));
    template <bool antialiased>
    [[gnu::always_inline]] Lanes driveSides (Lanes drives, Evaluation& e) const noexcept;
    template <bool wantAntiderivative>
    [[gnu::always_inline]] void tubeCurves (Lanes g, Lanes& value, Lanes& slope, Lanes& antiderivative,
                                            Lanes& gridVolts) const noexcept;
    [[gnu::always_inline]] Lanes plateIntegralOfSides (Lanes at) const noexcept;
    /** Table::lookup of t0 in lane 0 and t1 in lane 1, which share one grid. */
    [[gnu::always_inline]] static Lanes lookupLanes (const Table& t0, const Table& t1, Lanes at, Lanes& slope) noexcept;
    /** The whole parts of two positions already clamped into a table, as its indices and as doubles:
        positions that fit 32 bits take one packed truncation and one packed widening, exact both ways. */
    static Lanes wholeLanes (Lanes clamped, std::size_t& i0, std::size_t& i1) noexcept
    {
        const __m128i whole = _mm_cvttpd_epi32 ((__m128d)clamped);
        i0 = (std::size_t) (std::uint32_t)_mm_cvtsi128_si32 (whole);
        i1 = (std::size_t) (std::uint32_t)_mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
        return (Lanes)_mm_cvtepi32_pd (whole);
    }
    static Lanes loadLanes (const std::array<double, 2>& from) noexcept
    {
        Lanes lanes;
        __builtin_memcpy (&lanes, from.data(), sizeof (Lanes));
        return lanes;
    }
    static void storeLanes (std::array<double, 2>& into, Lanes lanes) noexcept
    {
        __builtin_memcpy (into.data(), &lanes, sizeof (Lanes));
    }
    /** The network's free response over one substep: xFree and yFree from x and the last input. */
    template <int n>
    void freeResponse (const DiscreteSet& s) noexcept;
    /** The state at the substep's end from the free response and the solved input current u. */
    template <int n>
    void commitState (const DiscreteSet& s, double u) noexcept;
    /** The plate curve of one side at grid drive g, for the screen volts of the current substep. */
    template <bool wantAntiderivative>
    [[gnu::always_inline]] void tubeCurve (int side, double g, double& value, double& slope, double& antiderivative,
                                           double& gridVolts) const noexcept;
    double plateIntegral (int side, double x) const noexcept;
    /** plateCurrent, also giving the knee factor k of the plate volts. */
    double plateCurrent (int side, double factor, double plateVolts, double& byFactor, double& byPlateVolts,
                         double& k) const noexcept;
    [[gnu::always_inline]] double solvePrimary (int& count) noexcept;

    PushPullDesign amp;
    CoupledDesign design;
    double fs = 0.0, invFs = 0.0;
    bool prepared = false;

    // Constants of the preparation.
    int tubesPerSide = 1;
    bool cathodeBias = false, inverterPresent = false;
    double mu = 1.0, ex = 1.0, kg1 = 1.0, kg2 = 1.0, kp = 1.0, kvb = 1.0;
    double supplyVolts = 450.0, screenNominal = 400.0, plateLoad = 4000.0;
    std::array<Table, 2> plateTables, screenTables;
    std::array<std::vector<double>, 2> plateIntegrals;
    std::array<double, 2> taylor0 {}, taylor1 {}, taylor2 {};
    Table knee, kneeComplement, screenPower;
    Table inverterA, inverterB;
    double inverterGain = 1.0;
    float inputScale = 1.0f;
    std::array<double, 2> sourceOhms {}, dischargeRate {}, outputOhmsOfSide {};
    double invCoupling = 1.0;
    std::array<Table, 2> gridTables;
    std::array<std::vector<double>, 2> gridIntegral, gridSquareIntegral;
    double biasVolts = 1.0;
    std::array<double, 2> idleFactor {}, idlePlate {}, idleScreen {}, idleScreenGrid {};
    // idleFactor, at least 1e-9, and its inverse: the plate current fades below it.
    std::array<double, 2> idleFloor { 1.0, 1.0 }, idleFactorInverse { 1.0, 1.0 };
    double plateSlope = 0.0;
    double idleScreenSupply = 0.0, idlePreamp1 = 0.0, idlePreamp2 = 0.0, preampLoad1 = 0.0, preampLoad2 = 0.0;
    double tapRatio = 1.0, screenFeedOhms = 1.0, screenSeriesOhms = 1.0, idleTotal = 0.0, cathodeOhms = 1.0;
    double driveStepLimit = 1.0, primaryStepLimit = 1.0;
    // The solve's tolerance, 2e-5 of the supply, and the last Newton step it takes without a further
    // trial, 400 tolerances: that step's error goes with its square; a tighter limit spends a trial on
    // some substeps and moves the output by less than -80 dB of its power.
    double solveTolerance = 1.0, lastStepTolerance = 400.0;
    // The step limits times each level's allowance of 2^level.
    std::array<double, levels> driveStepLimits {}, primaryStepLimits {};
    std::array<double, 2> sourceSiemens {};
    double screenFeedSiemens = 1.0, dropSiemens1 = 0.0, dropSiemens2 = 0.0, cathodeSiemens = 1.0;
    double screenNominalInverse = 1.0;
    int highestLevel = 0;
    // The inverter's steepest slope and the first drive limit less the drives' rounding: most samples
    // take one substep without looking their drives up.
    double inverterSlopeBound = 1.0, quickDriveLimit = 0.0;
    double secondaryPeak = 0.0;
    Table rectifierTable;

    // Output network and feedback.
    int stateCount = 3;
    std::array<double, maxStates> outputVector {};
    std::array<DiscreteSet, levels> sets;
    // Each set's feedback factors for the trials: on the output, and the chain rule's on the slope.
    std::array<double, levels> loopOutputFactors {}, loopChainFactors {};
    int activeIndex = -1;
    double magnetisingHenries = 1.0, saturationFlux = 0.0, loadOhms = 1.0, windingOhms = 0.0;
    double saturationScale = 0.0; // magnetisingHenries / saturationFlux
    double highCutA = 0.0, highCutB = 0.0;
    double keepHigh = 1.0, keepLow = 1.0;
    double leakHigh = 0.0, leakLow = 0.0; // 1 - keepHigh, 1 - keepLow
    double loopPresenceDb = 0.0, shelfPresenceDb = 0.0;
    filters::Biquad<float> presenceShelf, resonanceShelf;
    bool presencePasses = false, resonancePasses = false, presenceRan = false, resonanceRan = false;
    float presence = 0.5f, resonance = 0.5f;
    double levelScale = 1.0, feedbackCoefficient = 0.0;
    // The processor runs AVX2: the free response takes four rows to a vector.
    bool wideKernels = false;
    static bool processorHasWideKernels() noexcept;

    // Run state.
    std::array<double, maxStates> x {}, xFree {};
    double uPrev = 0.0, vh1 = 0.0, vh2 = 0.0, vh3 = 0.0;
    /** The last substep's solution with what it was solved for: the residual there is about zero, so
        its slopes and the known changes of the inputs (drive, free response, feedback, coupling, supply)
        predict the next solution. Far better than extrapolating where the drive jumps. */
    struct Linearisation
    {
        bool valid = false;
        int set = -1;
        double v = 0.0, inverseSlope = 1.0, drive = 0.0, yFree = 0.0, vFree = 0.0, feedbackPast = 0.0;
        double gridOffset = 0.0, centreTap = 0.0, saturationAmps = 0.0;
        std::array<double, 2> coupling {}, screenWeight {};
        // The slopes themselves are read from the last trial, which stays until the next solve.
    };
    Linearisation linearisation;
    double solvedInverseSlope = 1.0; // 1 / the last trial's slope, at least 1
    [[gnu::always_inline]] double linearGuess() const noexcept;
    int previousSet = -1, sameSetCount = 0;
    double drive = 0.0, vFree = 0.0, yFree = 0.0, saturationAmps = 0.0, feedbackPast = 0.0;
    // The active set's feedback factors, for this substep's trials.
    double outputToFeedback = 0.0, feedbackChain = 0.0;
    double centreTap = 0.0, gridOffset = 0.0;
    std::array<double, 2> screenToCathode {}, screenWeight {};
    // Per substep: 1 / screenToCathode, the curve's coefficients scaled by it, and the curve's integral up
    // to the start of grid conduction.
    std::array<double, 2> screenInverse {}, taylorLinear {}, taylorSquare {}, conductionIntegral {};
    double reservoir = 0.0, screenSupply = 0.0, chokeAmps = 0.0, preamp1 = 0.0, preamp2 = 0.0;
    std::array<double, 2> screenGrid {}, coupling {}, previousGridDrive {}, previousAntiderivative {},
        previousInverterDrive {};
    // Whether previousInverterDrive is the drive of previousInput (not so after a reset), and whether
    // it has yet to be looked up.
    bool inverterDriveFollowsInput = false, inverterDriveDue = false;
    double cathodeShift = 0.0;
    double lowPassPresence = 0.0, lowPassResonance = 0.0, previousScaled = 0.0;
    double previousInput = 0.0, previousSubstep = 0.0, carry = 0.0, highCutState = 0.0, highCutInput = 0.0;
    Evaluation stored, last;
    // The last substep's screen and grid currents of both sides, for getTelemetry().
    std::array<double, 2> screenAmpsNow {}, gridAmpsNow {};
    float supplyDrop = 0.0f;
    std::uint64_t unconverged = 0, evaluations = 0, samples = 0, substeps = 0;
};

// Inline: the solve calls both several times per evaluation.
inline void CoupledPowerStage::inverterDrives (double in, double (&drives)[2], double (&slopes)[2]) const noexcept
{
    if (!inverterPresent)
    {
        drives[0] = in;
        drives[1] = -in;
        slopes[0] = 1.0;
        slopes[1] = -1.0;
        return;
    }
    // Both sides' tables share one grid: one search for the two.
    std::size_t i = 0;
    double fraction = 0.0;
    const int where = inverterB.locate (in, i, fraction);
    drives[0] = inverterB.at (where, i, fraction, slopes[0]);
    drives[1] = inverterA.at (where, i, fraction, slopes[1]);
}

inline double CoupledPowerStage::plateCurrent (int side, double factor, double vp, double& byFactor,
                                               double& byPlateVolts) const noexcept
{
    double k = 0.0;
    return plateCurrent (side, factor, vp, byFactor, byPlateVolts, k);
}

inline double CoupledPowerStage::plateCurrent (int side, double factor, double vp, double& byFactor,
                                               double& byPlateVolts, double& k) const noexcept
{
    double kneeSlope = 0.0;
    k = knee.lookup (vp, kneeSlope);
    const double idle = idleFloor[(size_t)side];
    double weight = 1.0, j = 0.0;
    if (factor < idle)
    {
        // The plate-resistance term fades with the drive below idle and vanishes at cut-off.
        const double inverse = idleFactorInverse[(size_t)side];
        weight = factor * inverse;
        j = factor + weight * plateSlope * (vp - supplyVolts);
        byFactor = ((vp - supplyVolts) * plateSlope * inverse + 1.0) * k;
    }
    else
    {
        j = factor + plateSlope * (vp - supplyVolts);
        byFactor = k;
    }
    if (!(j > 0.0))
    {
        byFactor = 0.0;
        byPlateVolts = 0.0;
        return 0.0;
    }
    byPlateVolts = j * kneeSlope + k * plateSlope * weight;
    return k * j;
}
} // namespace nq::dsp::nonlinear
