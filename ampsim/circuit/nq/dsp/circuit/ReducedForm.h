#pragma once

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DenseLu.h"
#include "nq/dsp/core/CacheLineVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::dsp::circuit
{
/** The linear part of a circuit reduced, for one knob position, to what a sample needs of it:
    matrices that map the sample's sources (inputs, supplies, the capacitors' and inductors'
    histories) and the devices' port currents straight to the port voltages, the next states and
    the output. A sample then costs a few small products instead of a solve of every node; any
    other node is worked out only when asked for.

    The capacitors' history is the form's own state while it runs: each capacitor's source
    s = G v + i moves on as s' = 2 G v' - s, a row of the products, so a sample neither reads nor
    writes the stamps' capacitors. The form takes the history from the stamps whenever something
    else wrote it (see CircuitStamps::historyVersion) and hands it back through storeHistory before
    anything else reads it.

    `prepare` allocates; the rest does not. Part of the simulator's inside. */
class ReducedForm
{
public:
    /** Sizes the matrices for these equations; `outputUnknown` is the output node's unknown
        (-1: none, the output reads 0). With `wide` the products run four lanes at a time where the
        processor has AVX2 (the same values; tests turn it off to compare). Each sample also works
        out the `watched` voltages (see watchedValue). */
    void prepare (const CircuitStamps& stamps, CircuitStamps::Index outputUnknown, bool wide = true,
                  std::span<const CircuitStamps::Probe> watched = {});

    /** Recomputes the matrices from the factored transient matrix, after a knob moved. */
    void refresh (const CircuitStamps& stamps, const DenseLu& linear) noexcept;

    /** Takes the folded photocells' conductances now into the matrices (the port gain with them):
        each cell is a current at its terminals proportional to their voltage, so the matrices
        follow as a small update of those `refresh` made, with no new solve of the nodes. False
        (the matrices kept) when the update cannot be solved. Allocates nothing. */
    bool fold (const CircuitStamps& stamps) noexcept;

    /** Each port voltage's change per ampere of each port's current, ports x ports. */
    std::span<const double> portGain() const noexcept { return gain; }

    /** Starts a sample: gathers its sources and gives the port voltages with no port current. */
    void begin (const CircuitStamps& stamps, std::span<const double> inputs, std::span<double> open) noexcept
    {
        if (!historyTaken || stamps.historyVersion() != historySeen) [[unlikely]]
            takeHistory (stamps);
        sourceAt = historyAt;
        double* source = sourceSlots.data() + sourceAt;
        const std::size_t given = std::min (inputs.size(), inputCount);
        for (std::size_t i = 0; i < given; ++i)
            source[i] = inputs[i];
        for (std::size_t i = given; i < inputCount; ++i)
            source[i] = 0.0;
        if (gatherRows != nullptr) [[likely]]
            gatherRows (sourceColumns.data(), source, sources, value.data(), open.data(), ports);
        else
            gatherInLoop (source, open);
    }

    /** Completes the sample with the devices' port currents; false when a value is not finite. */
    bool complete (std::span<const double> portCurrents) noexcept
    {
        // Every row takes the currents' part, the ports' own too (they are not read again): the
        // products then run over whole vectors. The active ports' currents are kept as they are read
        // (the others stay 0: they enter nothing), beside the last advanced sample's. A value not
        // finite in a source or a current reaches every row (times 0 it stays not a number); a
        // linear circuit's rows take no current, and the kernel then only checks them.
        currentAt = advancedCurrentAt == 0 ? ports : 0;
        double* kept = currentSlots.data() + currentAt;
        if (takeRows != nullptr) [[likely]]
            return takeRows (currentColumns.data(), portCurrents.data(), active.data(), active.size(), value.data(),
                             kept);
        return takeInLoop (portCurrents, kept);
    }

    /** Whether every row is linear in the sources alone (no port, folded photocell, inductor or
        lamp) and small enough for a kernel: a sample may then take stepAlone. */
    bool runsAlone() const noexcept { return stepRows != nullptr; }

    /** begin and complete of a form that runsAlone, in one pass of the products: gathers the
        sample's sources and works out every row; false when a value is not finite. */
    bool stepAlone (const CircuitStamps& stamps, std::span<const double> inputs) noexcept
    {
        double* source = startSample (stamps, inputs);
        // With no ports both sets of port currents are empty: currentAt stays 0.
        return stepRows (sourceColumns.data(), source, sources, value.data());
    }

    /** Bounds on a form's first two watched values: a sample keeps to them while
        |driveScale x the first| <= driveLimit and |the second| <= innerLimit (an op-amp's input
        drive and inner voltage). A value not a number is outside. */
    struct WatchedBounds
    {
        double driveScale = 0.0, driveLimit = 0.0, innerLimit = 0.0;
    };

    /** A whole sample of a form that runsAlone and watches two values at least: stepAlone, those
        two held to `bounds`, then advance. False (nothing moved on) when a value is not finite or outside. */
    [[gnu::always_inline]] bool sampleAlone (const CircuitStamps& stamps, std::span<const double> inputs,
                                             const WatchedBounds& bounds, double& out) noexcept
    {
        if (sampleRows != nullptr) [[likely]]
        {
            // One call for the whole sample, its sources' count known to the kernel: the same values.
            double* source = startSample (stamps, inputs);
            const std::size_t nextAt = slotStride - sourceAt;
            if (!sampleRows (sourceColumns.data(), source, value.data(), sourceSlots.data() + nextAt + stateAt,
                             watchedRead.data(), bounds))
                return false;
            historyAt = nextAt;
            advancedSinceTaken = true;
            out = value[outputRow];
            return true;
        }
        if (!stepAlone (stamps, inputs))
            return false;
        if (!(std::abs (bounds.driveScale * watchedValue (0)) <= bounds.driveLimit &&
              std::abs (watchedValue (1)) <= bounds.innerLimit))
            return false;
        out = advanceAlone();
        return true;
    }

    /** Bounds on the watched values taken in pairs (0 and 1, 2 and 3 ...: each op-amp's input drive
        and inner voltage): pair k keeps to them while |driveScale x its first| <= driveLimit and
        |its second| <= innerLimit. Every pair's bounds are open after prepare; a pair past the
        watched ones is ignored. */
    void setPairBounds (std::size_t pair, double driveScale, double driveLimit, double innerLimit) noexcept;

    /** Whether every watched pair keeps to its bounds at the last completed sample, compared as
        watchedValue reads each value; a value not a number is outside. Four pairs at a time where
        the processor has AVX2 and the form was prepared `wide` (the same answer). */
    bool watchedPairsInside() const noexcept;

    /** Whether every row is linear in the sources, with no port or inductor (folded photocells and
        lamps it may have), small enough for a kernel, and its watched values held to bounds
        (watchBounds): a sample may then take sampleWatched. */
    bool runsWatched() const noexcept { return watchedRows != nullptr && boundsHeld; }

    /** Holds each pair of watched values (k: the values 2k and 2k + 1) to bounds[k] in sampleWatched,
        as sampleAlone holds its two. False (the form does not runWatched) where the form has no
        kernel for it or two watched values share a row. Allocates nothing. */
    bool watchBounds (std::span<const WatchedBounds> bounds) noexcept;

    /** A whole sample of a form that runsWatched, in one pass: begin and complete with no port
        current, every watched pair held to its bounds, then advance (the lamps' light too). False
        (nothing moved on, the rows left as begin and complete leave them) when a value is not
        finite or outside. */
    [[gnu::always_inline]] bool sampleWatched (CircuitStamps& stamps, std::span<const double> inputs,
                                               double& out) noexcept
    {
        double* source = startSample (stamps, inputs);
        const std::size_t nextAt = slotStride - sourceAt;
        if (!watchedRows (sourceColumns.data(), source, sources, value.data(), sourceSlots.data() + nextAt + stateAt,
                          stateAt, capacitorStates, watchedChecks.data()))
            return false;
        // As advance leaves them; with no port both sets of currents stay empty.
        historyAt = nextAt;
        advancedSinceTaken = true;
        advancedCellsHeld = false;
        if (cells > 0)
            stamps.advanceFoldedLights (value.data() + capacitorStates);
        out = value[outputRow];
        return true;
    }

    /** The most inputs sampleAloneRun takes. */
    static constexpr std::size_t runInputs = 4;

    /** sampleAlone over consecutive samples, input k of sample i at inputs[k][i] (inputs.size() at most
        runInputs; the form's inputs past them read 0), its output into outputs[i]. Stops at the first
        sample sampleAlone would refuse (nothing moved on for it) and returns how many it took. */
    std::size_t sampleAloneRun (const CircuitStamps& stamps, std::span<const double* const> inputs, std::size_t samples,
                                const WatchedBounds& bounds, double* outputs) noexcept;

    /** advance after a stepAlone, less what a form that runsAlone never holds: port currents,
        cells, inductors and lamps. Returns the output voltage. */
    [[gnu::always_inline]] double advanceAlone() noexcept
    {
        historyAt = slotStride - sourceAt;
        // Eight states at a time, in whole vectors: the slots and the rows leave room for the spill.
        double* next = sourceSlots.data() + historyAt + stateAt;
        if (capacitorStates <= spill) [[likely]]
            std::memcpy (next, value.data(), spill * sizeof (double));
        else
            for (std::size_t k = 0; k < capacitorStates; k += spill)
                std::memcpy (next + k, value.data() + k, spill * sizeof (double));
        advancedSinceTaken = true;
        return value[outputRow];
    }

    /** Moves the states on to the completed sample and returns its output voltage. */
    double advance (CircuitStamps& stamps) noexcept
    {
        // The next sample's states go into the other set of sources; this sample's stay where they are.
        historyAt = sourceAt == 0 ? slotStride : 0;
        double* next = sourceSlots.data() + historyAt + stateAt;
        std::copy_n (value.data() + ports, capacitorStates, next);
        if (probes > capacitorStates)
            advanceInStamps (stamps, next);
        advancedSinceTaken = true;
        advancedCurrentAt = currentAt;
        advancedCellsHeld = false;
        return value[outputRow];
    }

    /** Writes the capacitors' history this form moved on into the stamps it runs on, so that the
        full solve or another form can read them there. Nothing when the stamps already hold it (no
        sample advanced since it was taken) or were written since. Allocates nothing. */
    void storeHistory (CircuitStamps& stamps) const noexcept;

    /** watchedPairsInside one pair after another, inline: the same answer, for a form of a few op-amps,
        whose call and lanes' gathers cost more than its comparisons. */
    [[gnu::always_inline]] bool fewPairsInside() const noexcept
    {
        for (std::size_t k = 0; k < pairBounds.size(); ++k)
        {
            const auto& b = pairBounds[k];
            if (!(std::abs (b.driveScale * watchedValue (2 * k)) <= b.driveLimit &&
                  std::abs (watchedValue (2 * k + 1)) <= b.innerLimit))
                return false;
        }
        return true;
    }

    /** A watched voltage (in the order prepare was given them) at the last completed sample. */
    double watchedValue (std::size_t index) const noexcept
    {
        const auto& w = watchedRead[index];
        // A capacitor's voltage from its state row: v' = (s' + s) / 2G.
        return w.fromState ? (value[w.row] + sourceSlots[sourceAt + w.column]) * w.scale : value[w.row];
    }

    /** The voltage of an unknown at the last completed sample. */
    double unknownValue (std::size_t unknown) const noexcept;

    /** The last advanced sample's sources and port currents stay beside a later one's; with this
        on, a fold also keeps that sample's cell currents, so that acceptedValue reads the last
        advanced sample after a later one was begun and dropped (and the cells folded again). Off
        after prepare. */
    void keepAdvanced (bool on) noexcept { keeping = on; }

    /** The voltage of an unknown at the last advanced sample (with keepAdvanced on). */
    double acceptedValue (std::size_t unknown) const noexcept;

private:
    friend class LoneJunctionForm; // a drive's whole sample in one pass, on these rows and states
    friend class PortFormSample; // a whole sample of transistors alone in one pass, likewise
    friend class OtaFormSample; // a compressor's linear form and its OTA in one pass, likewise
    friend class PhaserFormSample; // a phaser's linear form and its four OTAs or JFETs in one pass, likewise
    friend class StagedJunctions; // a fuzz's whole sample in one pass, its ports solved in stages
    friend class StagePairSample; // a distortion's op-amp against its rail in one pass, likewise

    /** A sample's products for a number of rows known when compiling (the sums in registers), chosen
        at prepare for the rows and the processor. */
    using Gather = void (*) (const double*, const double*, std::size_t, double*, double*, std::size_t) noexcept;
    using Take = bool (*) (const double*, const double*, const std::size_t*, std::size_t, double*, double*) noexcept;
    using Step = bool (*) (const double*, const double*, std::size_t, double*) noexcept;

    std::size_t unknowns = 0, sources = 0, ports = 0, probes = 0, rows = 0;
    std::size_t inputCount = 0, capacitorStates = 0, inductorStates = 0;
    std::size_t stateAt = 0; // the first capacitor's source
    std::size_t stride = 0; // rows rounded up to a whole number of vector lanes (the padding stays 0)
    Gather gatherRows = nullptr;
    Take takeRows = nullptr;
    Step stepRows = nullptr; // a sample's products and finite check at once, for a form that runsAlone
    CircuitStamps::Index output = -1;
    std::size_t outputRow = 0; // the output's row; without an output, one past the rows, always 0
    // Ports, then probes, then the watched voltages no earlier row gives, then the output. A
    // capacitor's probe row gives its next state: the voltage times 2 G, less its own source.
    std::vector<CircuitStamps::Probe> observed;
    std::vector<double> rowScale;
    std::vector<std::size_t> rowOwnSource; // `sources` for a row without one
    struct WatchedRead
    {
        std::size_t row, column;
        double scale;
        bool fromState;
    };
    std::vector<WatchedRead> watchedRead; // per watched voltage, where it is read
    // The watched pairs four at a time, each group's lanes in one run (see ReducedFormWatch.cpp):
    // where each value is read, and its pair's bounds.
    std::vector<std::uint64_t> pairGroups;
    std::size_t pairGroupCount = 0;
    std::vector<WatchedBounds> pairBounds; // the same bounds pair by pair, for fewPairsInside
    using PairCheck = bool (*) (const std::uint64_t*, std::size_t, const double*, const double*) noexcept;
    PairCheck pairCheck = nullptr;
    void listPairReads (bool wide);
    /** sampleAlone's whole sample for a number of rows and of sources known when compiling, chosen at
        prepare for a small form that runs alone and watches two values. */
    using Sample = bool (*) (const double*, const double*, double*, double*, const WatchedRead*,
                             const WatchedBounds&) noexcept;
    Sample sampleRows = nullptr;
    /** What sampleAloneRun's kernel reads of the form, gathered at prepare. */
    struct RunFrame
    {
        const double* columns = nullptr;
        double* slots = nullptr;
        double* value = nullptr;
        const WatchedRead* watched = nullptr;
        std::size_t slotStride = 0, stateAt = 0, inputCount = 0, outputRow = 0;
    };
    using SampleRun = std::size_t (*) (const RunFrame&, std::size_t&, const double* const*, std::size_t,
                                       const WatchedBounds&, double*) noexcept;
    SampleRun runRows = nullptr;
    RunFrame runFrame;
    std::vector<CircuitStamps::Port> layout;
    std::vector<double> column;
    std::vector<double> bySource; // unknowns x sources: the solution per unit of each source
    std::vector<double> byCurrent; // unknowns x ports: the solution per ampere of each port
    std::vector<std::size_t> active; // the ports whose current enters the circuit (a JFET's gate carries none)
    // Column by column, so that a sample's products run down whole columns: sources x stride,
    // active ports x stride.
    CacheLineVector<double> sourceColumns, currentColumns;
    std::vector<double> gain; // ports x ports
    // The folded photocells: the rows' response to each one's current (cells x stride) and the
    // cells' voltages per unit of each source, active port and cell current, from `refresh`; the
    // matrices as `refresh` left them; the cells' currents per unit of each source and active
    // port current, from the last fold.
    std::size_t cells = 0;
    bool wideFold = true;
    std::vector<CircuitStamps::Probe> cellTerminals;
    std::vector<double> cellColumns, byCell, cellBySource, cellByCurrent, cellByCell;
    std::vector<double> baseSourceColumns, baseCurrentColumns;
    std::vector<double> cellPerSource, cellPerCurrent, foldMatrix, foldSource, foldCurrent;
    // Two sets of sources side by side: the last begun sample's (at sourceAt) and the next one's
    // states (at historyAt); after an advance the other set holds the advanced sample's. Each set
    // is followed by room for a spill: sampleAlone moves the states eight at a time.
    static constexpr std::size_t spill = 8;
    CacheLineVector<double> sourceSlots;
    std::size_t slotStride = 0; // sources, and the room for the spill
    std::size_t sourceAt = 0, historyAt = 0;
    std::uint64_t historySeen = 0; // the stamps' history version the states were taken at
    bool historyTaken = false, advancedSinceTaken = false;
    // The port currents likewise: the last completed sample's (at currentAt) and the last advanced
    // one's (at advancedCurrentAt), the same set until a later sample completes.
    CacheLineVector<double> currentSlots;
    std::size_t currentAt = 0, advancedCurrentAt = 0;
    CacheLineVector<double> value; // the last sample's rows
    bool keeping = false;
    // The folded cells' currents at the last advanced sample, worked out when a fold followed it.
    std::vector<double> advancedCell;
    bool advancedCellsHeld = false;
    const double* advancedSource() const noexcept { return sourceSlots.data() + (historyAt == 0 ? slotStride : 0); }
    const double* advancedCurrent() const noexcept { return currentSlots.data() + advancedCurrentAt; }
    void takeHistory (const CircuitStamps& stamps) noexcept;
    /** Writes a sample's inputs into its sources; missing ones read 0. */
    /** A whole sample's start: the history taken where something else wrote it, this sample's set
        of sources with its inputs. Returns the sources. */
    [[gnu::always_inline]] double* startSample (const CircuitStamps& stamps, std::span<const double> inputs) noexcept
    {
        if (!historyTaken || stamps.historyVersion() != historySeen) [[unlikely]]
            takeHistory (stamps);
        sourceAt = historyAt;
        double* source = sourceSlots.data() + sourceAt;
        takeInputs (source, inputs);
        return source;
    }

    [[gnu::always_inline]] void takeInputs (double* source, std::span<const double> inputs) const noexcept
    {
        if (inputs.size() >= inputCount && inputCount <= 3) [[likely]]
        {
            // A delay path's circuits take three inputs at most: no loop for them.
            if (inputCount > 0)
                source[0] = inputs[0];
            if (inputCount > 1)
                source[1] = inputs[1];
            if (inputCount > 2)
                source[2] = inputs[2];
        }
        else
            for (std::size_t i = 0; i < inputCount; ++i)
                source[i] = i < inputs.size() ? inputs[i] : 0.0;
    }
    // The rare paths of a sample: circuits too large for the kernels, inductors and lamps.
    void gatherInLoop (const double* source, std::span<double> open) noexcept;
    bool takeInLoop (std::span<const double> portCurrents, double* kept) noexcept;
    void advanceInStamps (CircuitStamps& stamps, double* next) noexcept;
    /** A folded cell's current at these sources and port currents, through the last fold. */
    double cellCurrent (std::size_t cell, const double* sourceValues, const double* portCurrents) const noexcept;
    /** sampleWatched's products, checks and states, for a number of rows known when compiling. */
    using Watched = bool (*) (const double*, const double*, std::size_t, double*, double*, std::size_t, std::size_t,
                              const double*) noexcept;
    Watched watchedRows = nullptr;
    // Per row, as watchBounds sets them: the scale its watched value takes, the bound's gain on it and
    // the limit, then whether it is a state's (stride each).
    CacheLineVector<double> watchedChecks;
    bool boundsHeld = false;
    void chooseWatchedKernel (const CircuitStamps& stamps, bool wide);
};

} // namespace nq::dsp::circuit
