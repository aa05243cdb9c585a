// The coupled power stage's output transformer and load, its feedback shaping and its level.
#include "nq/dsp/filters/AmpShelf.h"
#include "nq/dsp/nonlinear/CoupledPowerStage.h"
#include "nq/dsp/nonlinear/PowerTubeTransfer.h"
#include "nq/dsp/nonlinear/RootSearch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::nonlinear
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

// One speaker seen from the primary: r1 in series with lv, which r2 bridges, then the parallel
// resonance of rm, lm and cm.
struct LoadValues
{
    double r1, lv, r2, rm, lm, cm;
};

/** Solves m * out = rhs in place for an n x n system with n + 1 right-hand columns (partial pivoting). */
void eliminate (int n, std::vector<double>& m, std::vector<double>& rhs, int columns)
{
    // Each pivot column is cleared above and below the diagonal, so no back substitution is needed
    // and the last loop only divides by the diagonal. m must be invertible and is destroyed; the
    // row swaps act on rhs too, so the results come out in the original order of unknowns.
    for (int col = 0; col < n; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs (m[(size_t)(r * n + col)]) > std::abs (m[(size_t)(pivot * n + col)]))
                pivot = r;
        if (pivot != col)
        {
            for (int c = 0; c < n; ++c)
                std::swap (m[(size_t)(col * n + c)], m[(size_t)(pivot * n + c)]);
            for (int c = 0; c < columns; ++c)
                std::swap (rhs[(size_t)(col * columns + c)], rhs[(size_t)(pivot * columns + c)]);
        }
        const double p = m[(size_t)(col * n + col)];
        for (int r = 0; r < n; ++r)
        {
            if (r == col)
                continue;
            const double f = m[(size_t)(r * n + col)] / p;
            if (f == 0.0)
                continue;
            for (int c = 0; c < n; ++c)
                m[(size_t)(r * n + c)] -= f * m[(size_t)(col * n + c)];
            for (int c = 0; c < columns; ++c)
                rhs[(size_t)(r * columns + c)] -= f * rhs[(size_t)(col * columns + c)];
        }
    }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < columns; ++c)
            rhs[(size_t)(r * columns + c)] /= m[(size_t)(r * n + r)];
}

} // namespace

// Before prepare the loads are only stored. Afterwards the state is reset as well, because the
// number of loads decides how many states there are. The level calibration stays valid, since
// loadOhms and windingOhms derive from the plate load and not from the speakers.
void CoupledPowerStage::setLoads (std::span<const SpeakerLoad> loads)
{
    design.loads.assign (loads.begin(), loads.end());
    if (!prepared)
        return;
    buildOutputNetwork();
    reset();
}

// Describes transformer and speakers as linear state equations, then discretises them once for
// each substep level. Needs plateLoad, supplyVolts and fs to be set, and allocates while it works.
void CoupledPowerStage::buildOutputNetwork()
{
    const double raa = plateLoad;
    const double rc = std::max (design.coreLossRatio, 2.0) * raa;
    windingOhms = std::clamp (design.windingResistanceRatio, 0.0, 0.5) * raa;
    // Chosen so that the core loss in parallel with winding plus load equals the plate load again.
    // For 4000 ohms, a loss ratio of 100 and a winding ratio of 0.05, the series branch is 4040
    // ohms, of which 200 are winding and 3840 load. The limits on both ratios keep the result
    // positive.
    loadOhms = 1.0 / (1.0 / raa - 1.0 / rc) - windingOhms;
    // The magnetising reactance equals the plate load at transformerLowHz, which sets the low
    // corner.
    magnetisingHenries = raa / (twoPi * std::max (amp.transformerLowHz, 1.0));
    const double c = design.primaryFarads > 0.0 ? design.primaryFarads : 4e-6 / raa;
    const double ll = design.leakageHenries > 0.0 ? design.leakageHenries : c * loadOhms * loadOhms / 4.0;
    // The peak flux of a sine of 1.8 times the supply at saturationHz, that is voltage over
    // angular frequency. A value of 0 switches saturation off.
    saturationFlux = design.saturationHz > 0.0 ? 1.8 * supplyVolts / (twoPi * design.saturationHz) : 0.0;
    saturationScale = saturationFlux > 0.0 ? magnetisingHenries / saturationFlux : 0.0;

    const auto used = std::min<std::size_t> (design.loads.size(), 2);
    double ratio = 0.0;
    for (std::size_t k = 0; k < used; ++k)
        ratio += 1.0 / std::max (design.loads[k].nominalOhms, 0.5);
    // Scales speaker impedances to the primary so that the nominal ones in parallel make up
    // loadOhms. Two 8 ohm speakers on 3840 ohms give 0.25 * 3840 = 960, so each counts as 7680
    // ohms.
    ratio *= loadOhms;
    LoadValues load[2] {};
    for (std::size_t k = 0; k < used; ++k)
    {
        const auto& s = design.loads[k];
        const double re = s.reOhms;
        double shunt = s.shuntOhms > 0.0 ? s.shuntOhms : 5.0 * re;
        shunt = std::clamp (shunt, 0.1 * re, 1e5 * re);
        const double qm = std::max (s.mechanicalQ, 0.2), qe = std::max (s.electricalQ, 0.05);
        // The height of the resonance peak above re: 6.5 ohms with Q values of 8 and 0.8 gives 65
        // ohms. Inductance and capacitance then follow from the resonance frequency and qm;
        // resistances and inductances are multiplied by ratio, the capacitance is divided by it.
        const double res = re * qm / qe;
        const double w0 = twoPi * std::max (s.resonanceHz, 10.0);
        load[k] = { ratio * re,
                    ratio * std::max (s.leHenry, 1e-5),
                    ratio * shunt,
                    ratio * res,
                    ratio * res / (qm * w0),
                    qm / (w0 * res) / ratio };
    }
    // Three states belong to the transformer (primary voltage, magnetising current, leakage
    // current) and three to each speaker (coil inductance current, resonance voltage, resonance
    // inductor current).
    const int n = 3 + 3 * (int)used;
    stateCount = n;

    // The derivatives and the load voltage of a state (no input current).
    auto equations = [&] (const double* s, double* d) -> double
    {
        const double v = s[0], im = s[1], il = s[2];
        d[0] = (-v / rc - im - il) / c;
        d[1] = v / magnetisingHenries;
        if (used == 0)
        {
            d[2] = (v - (windingOhms + loadOhms) * il) / ll;
            return loadOhms * il;
        }
        // The load voltage u is not a state. It follows from the speaker currents having to add up
        // to the leakage current, each being (u + r2 * ilv - vm) / (r1 + r2).
        double numerator = il, conductance = 0.0;
        for (std::size_t k = 0; k < used; ++k)
        {
            const auto& lv = load[k];
            const double sum = lv.r1 + lv.r2;
            numerator -= (lv.r2 * s[3 + 3 * k] - s[4 + 3 * k]) / sum;
            conductance += 1.0 / sum;
        }
        const double u = numerator / conductance;
        d[2] = (v - windingOhms * il - u) / ll;
        for (std::size_t k = 0; k < used; ++k)
        {
            const auto& lv = load[k];
            const double ilv = s[3 + 3 * k], vm = s[4 + 3 * k], ilm = s[5 + 3 * k];
            const double i = (u + lv.r2 * ilv - vm) / (lv.r1 + lv.r2);
            d[3 + 3 * k] = lv.r2 * (i - ilv) / lv.lv;
            d[4 + 3 * k] = (i - vm / lv.rm - ilm) / lv.cm;
            d[5 + 3 * k] = vm / lv.lm;
        }
        return u;
    };

    std::vector<double> a ((size_t)(n * n), 0.0);
    outputVector.fill (0.0);
    for (int col = 0; col < n; ++col)
    {
        // The equations are linear without a constant term, so feeding in a unit state yields one
        // column of the state matrix and one entry of the output row.
        double unit[maxStates] {}, d[maxStates] {};
        unit[col] = 1.0;
        outputVector[(size_t)col] = equations (unit, d);
        for (int r = 0; r < n; ++r)
            a[(size_t)(r * n + col)] = d[r];
    }

    const int columns = n + 1;
    for (int level = 0; level < levels; ++level)
    {
        auto& set = sets[(size_t)level];
        const double h = 1.0 / (fs * (double)(1 << level));
        std::vector<double> m ((size_t)(n * n)), rhs ((size_t)(n * columns), 0.0);
        // Trapezoidal rule: (I - h/2 A) * next = (I + h/2 A) * current + h/2 * b * (old input +
        // new input). The extra last column of rhs carries the input, which charges only the
        // primary capacitance.
        for (int r = 0; r < n; ++r)
        {
            for (int col = 0; col < n; ++col)
            {
                const double eye = r == col ? 1.0 : 0.0;
                m[(size_t)(r * n + col)] = eye - 0.5 * h * a[(size_t)(r * n + col)];
                rhs[(size_t)(r * columns + col)] = eye + 0.5 * h * a[(size_t)(r * n + col)];
            }
        }
        rhs[(size_t)n] = 0.5 * h / c; // b = (1/C, 0, ...)
        eliminate (n, m, rhs, columns);
        set.h = h;
        // The supply's and the cathode's integration steps, so a substep multiplies instead of dividing.
        const auto& supply = design.supply;
        set.chokeStep = supply.chokeHenries > 0.0 ? h / supply.chokeHenries : 0.0;
        set.reservoirStep = h / supply.reservoirFarads;
        set.screenStep = h / supply.screenFarads;
        set.nodeStep1 = h / supply.nodeFarads1;
        set.nodeStep2 = h / supply.nodeFarads2;
        set.cathodeStep = h / std::max (design.cathodeBypassFarads, 1e-9);
        set.ad.fill (0.0);
        set.bd.fill (0.0);
        double cbd = 0.0;
        for (int r = 0; r < n; ++r)
        {
            // Stored by columns with a stride of maxStates; the unused rows stay 0 from the fill
            // above.
            for (int col = 0; col < n; ++col)
                set.ad[(size_t)(col * maxStates + r)] = rhs[(size_t)(r * columns + col)];
            set.bd[(size_t)r] = rhs[(size_t)(r * columns + n)];
            cbd += outputVector[(size_t)r] * set.bd[(size_t)r];
        }
        set.bd0 = set.bd[0];
        set.cbd = cbd;
        // Load voltage per volt of primary voltage for the part of a step that the new input
        // current causes at once.
        set.transfer = cbd / set.bd0;
        set.bd0Inverse = 1.0 / set.bd0;
    }
    activeIndex = -1;
    useSet (0);
    updateLoopFactors();

    highCutA = highCutB = 0.0;
    if (design.highCutEnabled && amp.transformerHighHz > 0.0)
    {
        const double f = std::min (std::max (amp.transformerHighHz, 500.0), 0.45 * fs);
        // The substep averaging already rolls off the top; the high cut adds only what is missing.
        const double fa = fs / (std::numbers::pi * (design.antialiased ? std::sqrt (3.0) : std::sqrt (2.0)));
        // Squared reciprocal corners add up, so the corner of the averaging is taken out of the
        // wanted one. At 48 kHz without antialiasing fa is about 10.8 kHz; a wanted 8 kHz then
        // needs a filter at about 11.9 kHz. From 0.9 * fa upwards the difference would become tiny
        // or negative, so the filter goes to its upper limit instead.
        const double fc =
            f < 0.9 * fa ? std::min (0.45 * fs, 1.0 / std::sqrt (1.0 / (f * f) - 1.0 / (fa * fa))) : 0.45 * fs;
        const double w = twoPi * fc / fs;
        // One-pole low-pass by the trapezoidal rule; 2 * highCutA = 1 - highCutB keeps its gain at
        // DC at 1.
        highCutA = w / (w + 2.0);
        highCutB = (2.0 - w) / (w + 2.0);
    }
}

// Combines the immediate gain k0 of the feedback filter with the output level and the network's
// transfer. It must run again whenever one of these or feedbackCoefficient changes, which is why
// the network, the filter update and the calibration each end up calling it.
void CoupledPowerStage::updateLoopFactors() noexcept
{
    for (std::size_t level = 0; level < sets.size(); ++level)
    {
        const auto& set = sets[level];
        loopOutputFactors[level] = set.k0 * levelScale;
        loopChainFactors[level] = -feedbackCoefficient * set.k0 * levelScale * set.transfer;
    }
}

void CoupledPowerStage::setPresence (float position) noexcept
{
    presence = std::clamp (position, 0.0f, 1.0f);
    // std::clamp lets not a number through; only that value differs from itself, and it becomes 0.
    if (!(presence == presence))
        presence = 0.0f;
    if (prepared)
        updateFeedbackFilter();
}

void CoupledPowerStage::setResonance (float position) noexcept
{
    resonance = std::clamp (position, 0.0f, 1.0f);
    if (!(resonance == resonance))
        resonance = 0.0f;
    if (prepared)
        updateFeedbackFilter();
}

// Gets presence and resonance by weakening the feedback at high and low frequencies, as a real amp
// does. The loop can give back no more than feedbackDb, so the rest goes to the shelves after it.
void CoupledPowerStage::updateFeedbackFilter() noexcept
{
    const double fb = std::max (amp.feedbackDb, 0.0), gain = std::pow (10.0, fb / 20.0);
    const double wantPresence = presence * amp.presenceMaxDb, wantResonance = resonance * amp.resonanceMaxDb;
    double inPresence = 0.0, inResonance = 0.0;
    keepHigh = keepLow = 1.0;
    if (gain > 1.0)
    {
        inPresence = std::clamp (wantPresence, 0.0, fb);
        inResonance = std::clamp (wantResonance, 0.0, fb);
        // The share of the feedback left at the top. With 6 dB of feedback, a boost of 4 dB leaves
        // about 0.26 of it; a wish for 9 dB leaves 0 and sends 3 dB to the shelf. Without feedback
        // gain - 1 would be 0, hence the guard above.
        keepHigh = (gain / std::pow (10.0, inPresence / 20.0) - 1.0) / (gain - 1.0);
        keepLow = (gain / std::pow (10.0, inResonance / 20.0) - 1.0) / (gain - 1.0);
    }
    loopPresenceDb = inPresence;
    shelfPresenceDb = wantPresence - inPresence;

    // The corners shift by the square root of the boost made in the loop, presence downwards and
    // resonance upwards. At 4 dB that is a factor of 1.26.
    const double fp =
        std::min (0.45 * fs, std::max (amp.presenceHz / std::sqrt (std::pow (10.0, inPresence / 20.0)), 5.0));
    const double fr =
        std::min (0.45 * fs, std::max (amp.resonanceHz * std::sqrt (std::pow (10.0, inResonance / 20.0)), 5.0));
    for (auto& set : sets)
    {
        const double wp = twoPi * fp * set.h, wr = twoPi * fr * set.h;
        set.ap = wp / (wp + 2.0);
        set.bp = (2.0 - wp) / (wp + 2.0);
        set.ar = wr / (wr + 2.0);
        set.br = (2.0 - wr) / (wr + 2.0);
        // The part of the filter's output that depends on the current sample at once. It is 1 when
        // neither control takes feedback away.
        set.k0 = 1.0 - (1.0 - set.ap) * (1.0 - keepHigh) - (1.0 - keepLow) * set.ar;
    }
    leakHigh = 1.0 - keepHigh;
    leakLow = 1.0 - keepLow;
    updateLoopFactors();

    presenceShelf.setCoefficients (filters::ampShelf (true, amp.presenceHz, fs, wantPresence - inPresence));
    resonanceShelf.setCoefficients (filters::ampShelf (false, amp.resonanceHz, fs, wantResonance - inResonance));
    // A shelf whose numerator equals its denominator gives out its input exactly and keeps a state of 0,
    // so from a reset until it first runs it is skipped (the feedback loop mostly takes the whole boost).
    auto passes = [] (const filters::BiquadCoefficients<float>& c)
    { return c.b0 == 1.0f && c.b1 == c.a1 && c.b2 == c.a2; };
    presencePasses = passes (presenceShelf.getCoefficients());
    resonancePasses = passes (resonanceShelf.getCoefficients());
}

// The difference of the two sides' plate currents at drive a and bias vr, with fixed supplies. It
// is the reference against which calibrateLevel sets the stage.
double CoupledPowerStage::referenceCurrent (double a, double vr) const noexcept
{
    const auto& stage = amp.powerStage;
    const double g = stage.gridLimitVolts;
    auto limit = [&] (double v) { return v > 0.0 && g > 0.0 ? g * std::tanh (v / g) : v; };
    const double gridA = limit (a - vr), gridB = limit (-a - vr);
    auto residual = [&] (double i)
    {
        double sum = 0.0;
        for (int t = 0; t < tubesPerSide; ++t)
        {
            // Each side sees a quarter of the plate-to-plate load for the difference current, so
            // one plate falls as far as the other rises.
            sum += PowerTubeTransfer::plateCurrent (gridA, stage.plateVolts - plateLoad / 4.0 * i, stage.screenVolts,
                                                    stage.tube, deviation (0, t));
            sum -= PowerTubeTransfer::plateCurrent (gridB, stage.plateVolts + plateLoad / 4.0 * i, stage.screenVolts,
                                                    stage.tube, deviation (1, t));
        }
        return sum - i;
    };
    // At this current one plate would have reached 0 V: 400 V and 4000 ohms give 0.4 A.
    const double top = 4.0 * stage.plateVolts / plateLoad;
    return solveBracketed (residual, -top, top, 1e-12);
}

// The stage's own voltage at a constant drive. Each pass solves the plate voltage for fixed screen
// voltages, then corrects each screen voltage by one step, because the two depend on each other.
double CoupledPowerStage::staticVoltage (double a) const noexcept
{
    auto vsg = idleScreenGrid;
    double v = 0.0;
    for (int pass = 0; pass < 40; ++pass)
    {
        double at[2] { (a - biasVolts) / vsg[0], (-a - biasVolts) / vsg[1] };
        double f[2];
        for (std::size_t s = 0; s < 2; ++s)
            f[s] = plateTables[s].lookup (at[s]) * screenPower.lookup (vsg[s] / screenNominal);
        auto residual = [&] (double trial)
        {
            double d0 = 0.0, d1 = 0.0;
            const double i0 = plateCurrent (0, f[0], supplyVolts - trial / 2.0, d0, d1);
            const double i1 = plateCurrent (1, f[1], supplyVolts + trial / 2.0, d0, d1);
            return plateLoad / 2.0 * (i0 - i1) - trial;
        };
        v = solveBracketed (residual, -4.0 * supplyVolts, 4.0 * supplyVolts, 1e-10);
        for (std::size_t s = 0; s < 2; ++s)
        {
            const double vp = supplyVolts + (s == 0 ? -v : v) / 2.0;
            const double is = screenTables[s].lookup (at[s]) * screenPower.lookup (vsg[s] / screenNominal) +
                              f[s] * kneeComplement.lookup (vp);
            // A Newton step on the screen resistor's equation, treating the screen current as
            // proportional to vsg to the power ex. The clamp keeps vsg positive, as the next pass
            // divides by it.
            vsg[s] -= (screenSeriesOhms * is + vsg[s] - idleScreenSupply) / (screenSeriesOhms * ex * is / vsg[s] + 1.0);
            vsg[s] = std::clamp (vsg[s], 0.05 * screenNominal, std::max (idleScreenSupply, 0.05 * screenNominal));
        }
    }
    return v;
}

// Makes the stage's small-signal gain equal that of the normalised reference. Reads loadOhms,
// windingOhms and inverterGain, so the network and the inverter must have been built.
void CoupledPowerStage::calibrateLevel()
{
    const auto& stage = amp.powerStage;
    double vr = stage.biasVolts;
    if (stage.idleAmps > 0.0)
    {
        // Bisects the bias that draws idleAmps per tube; too much current calls for a deeper bias.
        // Forty halvings narrow 199 V to about 2e-10 V, and a target out of reach ends at 1 V or
        // 200 V.
        double lo = 1.0, hi = 200.0;
        for (int step = 0; step < 40; ++step)
        {
            const double m = 0.5 * (lo + hi);
            const double current =
                PowerTubeTransfer::plateCurrent (-m, stage.plateVolts, stage.screenVolts, stage.tube, {}) +
                PowerTubeTransfer::screenCurrent (-m, stage.screenVolts, stage.tube, {});
            if (current > stage.idleAmps)
                lo = m;
            else
                hi = m;
        }
        vr = 0.5 * (lo + hi);
    }
    double probe = 0.0;
    if (vr < 1.0)
    {
        vr = 1.0;
        probe = 4.0 / 1023.0;
    }
    else
    {
        // The probe is small enough to stay near the idle slope: a bias of 35 V gives about 0.137
        // V.
        probe = (double)(4.0f * (float)vr) / 1023.0;
    }
    const double full = std::max (std::abs (referenceCurrent (vr, vr)), 1e-6);
    // Dividing by the current at a drive equal to the bias makes the reference output 1 at that
    // drive.
    const double referenceSlope = (referenceCurrent (probe, vr) - referenceCurrent (-probe, vr)) / (2.0 * probe * full);
    // The winding resistance takes its share of the voltage, so only the load's part counts.
    const double stageSlope =
        (staticVoltage (probe) - staticVoltage (-probe)) / (2.0 * probe) * loadOhms / (loadOhms + windingOhms);
    levelScale = referenceSlope / std::max (stageSlope, 1e-9);
    // Feedback of F dB needs a loop gain of 10^(F/20) - 1, about 0.995 at 6 dB. Multiplying by vr
    // turns the normalised output into grid volts and dividing by inverterGain refers them to the
    // inverter's input: 35 V and a gain of 30 give 1.16. At 0 dB or less the loop is off.
    feedbackCoefficient = (std::pow (10.0, std::max (amp.feedbackDb, 0.0) / 20.0) - 1.0) * vr / inverterGain;
    updateLoopFactors();
}
} // namespace nq::dsp::nonlinear
