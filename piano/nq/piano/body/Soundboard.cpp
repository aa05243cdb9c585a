/*
 * Simulates a vibrating body as a bank of damped modes, where a mode is one complex number turned
 * and shrunk by its pole at each sample. build turns a board's data into coefficients for one
 * sample rate, prepare does so for three boards and sizes the buffers, and select picks the one in
 * use. process projects the port and knock forces onto the modes, advances them, and reads stereo
 * sound and port motion off the kept states. Two banks share the gains, the scratch and the
 * selected setup, but have their own states. prepare has to run before process can sound, and
 * again when the sample rate changes.
 */
#include "nq/piano/body/Soundboard.h"

#include "nq/piano/engine/FiniteSum.h"

#include "nq/piano/engine/ChorusKernels.h"
#include "nq/piano/engine/PianoChorus.h"
#include "nq/piano/body/SoundboardKernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::piano
{
namespace
{
using namespace boardkernels;

// Rounds up to whole vectors, so loops over modes need no scalar tail: 50 modes become 56 with
// eight lanes. The added modes have zero poles and zero shapes, so they add nothing to a sum.
std::size_t padded (std::size_t modes) noexcept { return (modes + lanes - 1) / lanes * lanes; }

/** The motion of Ports listening ports over the eight samples from j0 + t: the modes' acceleration and the
    direct port-to-port coupling, which runs across the eight samples at once since the forces lie in time
    order. */
template <std::size_t Ports>
[[gnu::always_inline]] inline void portMotionEight (const ProcessView& v, const std::size_t* ports, std::size_t j0,
                                                    std::size_t t) noexcept
{
    constexpr std::size_t portCount = Soundboard::portCount;
    const auto& setup = v.setup;
    const float* acceleration[Ports];
#pragma GCC unroll 3
    for (std::size_t p = 0; p < Ports; ++p)
        acceleration[p] = setup.portAcceleration.data() + ports[p] * v.P;
    // One vector of partial sums per port and sample; foldEight later adds up each vector and
    // lines the eight totals up in time.
    Lanes sums[Ports][lanes];
    // The imaginary part of a state is the mode's displacement, so it alone is needed here:
    // portAcceleration already holds the factor that turns displacement into acceleration.
    motionEightSamples<Ports> (acceleration, v.rotatedIm + t * v.P, v.P, sums);
    // The ports' direct sums advance together, each still adding the forces in their order.
    const float* coupling[Ports];
    Lanes direct[Ports] {};
#pragma GCC unroll 3
    for (std::size_t p = 0; p < Ports; ++p)
        coupling[p] = setup.portCoupling.data() + ports[p] * portCount;
    for (std::size_t i = 0; i < portCount; ++i)
    {
        const Lanes force = load (v.portForces[i].data() + j0 + t);
#pragma GCC unroll 3
        for (std::size_t p = 0; p < Ports; ++p)
            direct[p] += coupling[p][i] * force;
    }
#pragma GCC unroll 3
    for (std::size_t p = 0; p < Ports; ++p)
        store ((*v.portMotion)[ports[p]].data() + j0 + t, foldEight (sums[p]) + direct[p]);
}

/** The inputs that push at all this section, their force columns and mode shapes; knocks counts the knock
    points among them. An input that pushes with nothing all section adds nothing: the sympathetic strings
    often leave ports so. Every other input adds in its order as before. */
[[gnu::always_inline]] inline std::size_t pushingInputs (const ProcessView& v, const float** columns,
                                                         const float** shapes, std::size_t& knocks) noexcept
{
    constexpr std::size_t portCount = Soundboard::portCount, knockPointCount = Soundboard::knockPointCount;
    constexpr std::size_t inputCount = portCount + knockPointCount;
    const auto& setup = v.setup;
    const std::size_t P = v.P, n = v.n;
    const auto& portForces = v.portForces;
    auto* knockForces = v.knockForces;
    std::size_t count = 0;
    knocks = 0;
    // Indices below portCount are ports and the rest are knock points. Without knock buffers the
    // loop ends at the ports, so the null pointer is not followed.
    for (std::size_t i = 0; i < (knockForces != nullptr ? inputCount : portCount); ++i)
    {
        const float* column = i < portCount ? portForces[i].data() : (*knockForces)[i - portCount].data();
        // Eight samples at a time: one at a time, this test cost a tenth of the board.
        using Mask = int __attribute__ ((vector_size (32)));
        // A lane becomes nonzero at the first force found in it and stays so through the or.
        // Negative zero compares equal to zero and counts as silence.
        Mask nonZero {};
        std::size_t j = 0;
        for (; j + lanes <= n; j += lanes)
            nonZero |= load (column + j) != 0.0f;
        bool pushes = false;
        for (std::size_t q = 0; q < lanes; ++q)
            pushes = pushes || nonZero[q] != 0;
        for (; j < n; ++j)
            pushes = pushes || column[j] != 0.0f;
        if (!pushes)
            continue;
        knocks += i >= portCount ? 1 : 0;
        columns[count] = column;
        // Column and shape go to the same position of the packed lists, so the loops that follow
        // need the count alone and not the input's own index.
        shapes[count++] =
            i < portCount ? setup.portInput.data() + i * P : setup.knockInput.data() + (i - portCount) * P;
    }
    return count;
}

/** One body for both builds: compiled inside each target function below. The forces are known for the
    whole section, so each chunk first projects them onto the modes, then runs the recurrence alone, then
    reads the outputs off the kept states: three tight loops instead of one that waits on itself. */
template <bool vector>
[[gnu::always_inline]] inline void processBody (const ProcessView& v) noexcept
{
    const auto& setup = v.setup;
    const std::size_t P = v.P, n = v.n;
    float* re = v.re;
    float* im = v.im;
    const float* pr = setup.poleRe.data();
    const float* pi = setup.poleIm.data();
    const auto& portForces = v.portForces;
    const auto& listening = v.listening;
    auto* portMotion = v.portMotion;
    constexpr std::size_t portCount = Soundboard::portCount, knockPointCount = Soundboard::knockPointCount;
    constexpr std::size_t chunk = Soundboard::processChunk;
    constexpr std::size_t inputCount = portCount + knockPointCount;

    const float* columns[inputCount];
    const float* shapes[inputCount];
    std::size_t knocks = 0;
    const std::size_t count = pushingInputs (v, columns, shapes, knocks);
    // The windowed kernel takes the whole section in place of the chunks below. It needs smoothing
    // switched on, no pushing knock unless knocksRing is set, and a length that is a whole number
    // of windows with room for the head, the tail and at least one window between them.
    if (v.smooth && (knocks == 0 || v.knocksRing) && n % Soundboard::stepWindow == 0 &&
        n >= (headWindows + 1 + tailWindows) * Soundboard::stepWindow)
    {
        // Chosen at compile time, so the baseline build holds no call into the AVX2 kernel.
        if constexpr (vector)
            processWindowsAvx2 (v, columns, shapes, count);
        else
            processWindowsBaseline (v, columns, shapes, count);
        return;
    }

    // re and im hold the states between chunks. The projected inputs and the kept states are
    // overwritten by the next chunk, which is why the scratch needs just processChunk rows of P
    // modes, and why outputs must be read before moving on.
    for (std::size_t j0 = 0; j0 < n; j0 += chunk)
    {
        const std::size_t c = std::min (chunk, n - j0);
        // Four samples at a time, so independent sums hide each other's multiply-add latency.
        std::size_t s = 0;
        for (; s + 4 <= c; s += 4)
        {
            std::size_t m = 0;
            // Wide groups of modes go first and narrower ones take the rest. With P at 56, two
            // groups of 24 leave 8 modes, which the single-vector loop picks up.
            for (; m + 3 * lanes <= P; m += 3 * lanes)
                projectFour<3> (shapes, columns, count, j0, s, m, P, v.input);
            for (; m + 2 * lanes <= P; m += 2 * lanes)
                projectFour<2> (shapes, columns, count, j0, s, m, P, v.input);
            for (; m < P; m += lanes)
                projectFour<1> (shapes, columns, count, j0, s, m, P, v.input);
        }
        // The one to three samples left when the chunk is not a multiple of four. Row s of the
        // input holds sample s for the whole set of modes, as in the loops above.
        for (; s < c; ++s)
            for (std::size_t m = 0; m < P; m += lanes)
            {
                Lanes u {};
                for (std::size_t i = 0; i < count; ++i)
                    u += columns[i][j0 + s] * load (shapes[i] + m);
                store (v.input + s * P + m, u);
            }

        // A state depends on the one a sample earlier, so time cannot be split across lanes here.
        // Modes are independent of one another, so a few vectors of them run through the chunk
        // side by side, leaving their states in rotatedRe and rotatedIm.
        std::size_t m = 0;
        for (; m + 3 * lanes <= P; m += 3 * lanes)
            rotateChunk<3> (re, im, pr, pi, v.input, v.rotatedRe, v.rotatedIm, m, P, c);
        for (; m < P; m += lanes)
            rotateChunk<1> (re, im, pr, pi, v.input, v.rotatedRe, v.rotatedIm, m, P, c);

        // Eight samples at a time, their eight sums folded together in one transpose.
        for (s = 0; s + lanes <= c; s += lanes)
        {
            Lanes l[lanes], r[lanes];
            dot2EightSamples (v.gainLeftRe, v.gainLeftIm, v.rotatedRe + s * P, v.rotatedIm + s * P, P, l);
            dot2EightSamples (v.gainRightRe, v.gainRightIm, v.rotatedRe + s * P, v.rotatedIm + s * P, P, r);
            store (v.left + j0 + s, load (v.left + j0 + s) + foldEight (l));
            store (v.right + j0 + s, load (v.right + j0 + s) + foldEight (r));
        }
        for (; s < c; ++s)
        {
            const float* keptRe = v.rotatedRe + s * P;
            const float* keptIm = v.rotatedIm + s * P;
            // The sums are added to what left and right already hold, so the caller clears them or
            // mixes into them. updateGains has stored the gains so that this plain sum of products
            // is the imaginary part of gain times state.
            v.left[j0 + s] += dot2 (v.gainLeftRe, keptRe, v.gainLeftIm, keptIm, P);
            v.right[j0 + s] += dot2 (v.gainRightRe, keptRe, v.gainRightIm, keptIm, P);
        }

        if (portMotion != nullptr)
        {
            // Packing the listening ports lets them run three at a time: five of them make one
            // triple and two singles. The other ports were already zeroed in process.
            std::size_t heard[portCount];
            std::size_t heardCount = 0;
            for (std::size_t k = 0; k < portCount; ++k)
                if (listening[k])
                    heard[heardCount++] = k;
            std::size_t t = 0;
            for (; t + lanes <= c; t += lanes)
            {
                std::size_t p = 0;
                for (; p + 3 <= heardCount; p += 3)
                    portMotionEight<3> (v, heard + p, j0, t);
                for (; p < heardCount; ++p)
                    portMotionEight<1> (v, heard + p, j0, t);
            }
            // t stands at the first sample not covered in eights, so this runs only for a chunk
            // that is not a multiple of eight. The coupling takes the forces of the ports that do
            // not listen as well, since a push there moves the others too.
            for (std::size_t h = 0; h < heardCount; ++h)
            {
                const std::size_t k = heard[h];
                const float* acceleration = setup.portAcceleration.data() + k * P;
                const float* coupling = setup.portCoupling.data() + k * portCount;
                float* motion = (*portMotion)[k].data() + j0;
                for (std::size_t r = t; r < c; ++r)
                {
                    float d = 0.0f;
                    for (std::size_t i = 0; i < portCount; ++i)
                        d += coupling[i] * portForces[i][j0 + r];
                    motion[r] = dot (acceleration, v.rotatedIm + r * P, P) + d;
                }
            }
        }
    }
}

void processBaseline (const ProcessView& v) noexcept { processBody<false> (v); }

// The shared body is inlined here and so compiled with AVX2 and FMA instructions. It may be called
// only on a processor that has both, hence the test of the kernel path in process.
[[gnu::target ("avx2,fma")]] void processAvx2 (const ProcessView& v) noexcept { processBody<true> (v); }

} // namespace

// Adds a bump centred on 250 Hz and a tilt that pivots at 1000 Hz. b runs from -0.5 to 0.5, so a
// warmth of 0.5 is flat. At warmth 1 and 250 Hz the bump gives 2 dB and the tilt, two octaves
// below its pivot, 3 dB, 5 dB in sum. The floor of 1 Hz keeps the logarithms finite.
double warmthDb (double frequencyHz, double warmth) noexcept
{
    const double b = std::clamp (warmth, 0.0, 1.0) - 0.5;
    const double f = std::max (frequencyHz, 1.0);
    const double octaves = std::log2 (f / 250.0);
    return 4.0 * b * std::exp (-0.5 * octaves * octaves) - 3.0 * b * std::log2 (f / 1000.0);
}

// Works in double and stores floats. The poles come first, because the input shapes divide by the
// damped frequencies found with them and the bridge coupling uses the same decay rates. The setup
// is wiped at the start, so nothing of an earlier build stays behind.
void Soundboard::build (Setup& setup, const BoardData& board, ModelKind model, double sampleRate)
{
    const double T = 1.0 / sampleRate;
    const std::size_t M = board.modeCount;
    const std::size_t P = padded (M);
    setup = Setup {};
    setup.data = &board;
    setup.modeCount = M;
    setup.poleRe.assign (P, 0.0f);
    setup.poleIm.assign (P, 0.0f);
    setup.step.assign (6 * P, 0.0f);
    setup.inverseRe.assign (P, 0.0f);
    setup.inverseIm.assign (P, 0.0f);
    setup.portInput.assign (portCount * P, 0.0f);
    setup.portAcceleration.assign (portCount * P, 0.0f);
    setup.portCoupling.assign (portCount * portCount, 0.0f);
    setup.knockInput.assign (knockPointCount * P, 0.0f);
    setup.farLevelCompensation = (float)board.farLevelCompensation();
    // A board without modes keeps a mode count of zero, which process answers with ports at rest,
    // and an empty bridge coupling table.
    if (M == 0)
        return;

    const auto& design = scaleDesign (model);
    std::array<NoteParameters, keyCount> notes;
    std::array<double, keyCount> impedance {};
    for (std::size_t k = 0; k < keyCount; ++k)
    {
        notes[k] = computeNote (design, (int)k + 21, 440.0);
        // A string's wave impedance: in SI units, a tension of 700 and a density of 0.006 give
        // about 2.05.
        impedance[k] = std::sqrt (notes[k].tension * notes[k].linearDensity);
    }
    // The board's own tables have rows of M modes, while those of the setup have rows of P. Mixing
    // the two strides would read the wrong mode.
    auto keyShape = [&] (std::size_t k, std::size_t m) { return (double)board.keyShape[k * M + m]; };

    // The strings resting on the bridge load every mode they touch.
    std::vector<double> omega (M), sigma (M), omegaD (M);
    for (std::size_t m = 0; m < M; ++m)
    {
        omega[m] = 2.0 * std::numbers::pi * board.frequencyHz[m];
        double load = 0.0;
        for (std::size_t k = 0; k < keyCount; ++k)
            load += notes[k].strings * impedance[k] * keyShape (k, m) * keyShape (k, m);
        // The decay rate is the mode's own loss plus half the load of the strings, which counts by
        // the square of the shape at each key. A mode at 100 Hz with a q of 50 has 628.3 / 100 =
        // 6.28 per second before the load.
        sigma[m] = omega[m] / (2.0 * board.q[m]) + 0.5 * board.stringLoad * load;
        const double d2 = omega[m] * omega[m] - sigma[m] * sigma[m];
        // For an overdamped mode the root would be of a negative number. The fallback of 1 also
        // keeps the later divisions by omegaD finite.
        omegaD[m] = d2 >= 1.0 ? std::sqrt (d2) : 1.0;
        // One sample multiplies the state by r and turns it by omegaD T. A decay rate of 6.28 at
        // 48000 Hz gives an r of about 0.99987.
        const double r = std::exp (-sigma[m] * T);
        setup.poleRe[m] = (float)(r * std::cos (omegaD[m] * T));
        setup.poleIm[m] = (float)(r * std::sin (omegaD[m] * T));
    }
    stepCoefficients (setup);

    for (std::size_t p = 0; p < portCount; ++p)
        for (std::size_t m = 0; m < M; ++m)
        {
            const double shape = board.portShape[p][m];
            // A mode struck by a unit impulse answers with a sine of height 1 / omegaD. A force
            // lasting one sample is an impulse of force times T, hence the T.
            setup.portInput[p * P + m] = (float)(shape * T / omegaD[m]);
            // This is the part of the acceleration that follows from displacement. The part the
            // forces cause at once is added through portCoupling.
            setup.portAcceleration[p * P + m] = (float)(-shape * omega[m] * omega[m]);
        }
    for (std::size_t k = 0; k < knockPointCount; ++k)
        for (std::size_t m = 0; m < M; ++m)
            setup.knockInput[k * P + m] = (float)(board.knockShape[k][m] / omegaD[m]);
    // No T here, unlike the ports: a knock sample enters as an impulse in its own right, so its
    // size does not shrink as the sample rate rises.
    for (std::size_t a = 0; a < portCount; ++a)
        for (std::size_t b = 0; b < portCount; ++b)
        {
            // The acceleration at port a from a unit force at port b within the same sample,
            // summed over the modes. Swapping a and b gives the same sum.
            float sum = 0.0f;
            for (std::size_t m = 0; m < M; ++m)
                sum += board.portShape[a][m] * board.portShape[b][m];
            setup.portCoupling[a * portCount + b] = sum;
        }

    for (std::size_t p = 0; p < portCount; ++p)
    {
        // Averages the keys' high mobility at this port, weighted by how much of a key rests on
        // it. A key with fraction 0.25 counts 0.75 at its lower port and 0.25 at its upper one. A
        // port without keys has no weight and gets zero instead of a division by zero.
        double weighted = 0.0, weights = 0.0;
        for (std::size_t k = 0; k < keyCount; ++k)
        {
            const auto& port = board.keyPorts[k];
            double w = 0.0;
            if ((std::size_t)port.lowerPort == p)
                w = 1.0 - port.fraction;
            else if ((std::size_t)port.upperPort == p)
                w = port.fraction;
            weighted += w * board.keyMobilityHigh[k];
            weights += w;
        }
        setup.portMobilityHigh[p] = weights != 0.0 ? (float)(weighted / weights) : 0.0f;
    }

    // Filled with zeros first, so partials skipped by the break below read as uncoupled.
    setup.bridgeCoupling.assign (keyCount * partialCount, {});
    for (std::size_t k = 0; k < keyCount; ++k)
    {
        const auto& note = notes[k];
        const double f0 = note.frequency, B = note.inharmonicity, Z = impedance[k];
        for (std::size_t n = 1; n <= partialCount; ++n)
        {
            const double nn = (double)n;
            // Stiffness stretches the upper partials, and dividing by 1 + B keeps the first
            // exactly at f0. With f0 at 100 Hz and B at 0.001, the tenth lies near 1048 Hz instead
            // of 1000.
            const double fn = nn * f0 * std::sqrt ((1.0 + B * nn * nn) / (1.0 + B));
            // The partials rise with n, so once one passes half the sample rate the rest would
            // too.
            if (fn > 0.5 * sampleRate)
                break;
            const double Omega = 2.0 * std::numbers::pi * fn;
            // The mobility of the bridge at this key and partial, velocity per force, summed over
            // the modes. When the partial meets a mode's frequency, that mode's term is purely
            // real, s2 / (2 sigma), and drains the string most.
            std::complex<double> Y {};
            for (std::size_t m = 0; m < M; ++m)
            {
                const double s2 = keyShape (k, m) * keyShape (k, m);
                // i Omega s2 / (A + i B) written out: the library's general division checks for overflow
                // at every step and was most of the board's preparation.
                const double re = omega[m] * omega[m] - Omega * Omega, im = 2.0 * sigma[m] * Omega;
                const double scale = Omega * s2 / (re * re + im * im);
                Y += std::complex<double> (im * scale, re * scale);
            }
            // Fades in the key's high mobility where the modes give way to it: zero up to 0.7 of
            // the crossover and one from the crossover on. With a crossover of 1000 Hz, a partial
            // at 850 Hz gets half.
            const double w = std::clamp ((fn - 0.7 * board.crossoverHz) / (0.3 * board.crossoverHz), 0.0, 1.0);
            const double c = PianoChorus::bridgeCoupling (fn);
            // The floor of a thousandth of c keeps the power and the division by re below away
            // from zero when hardly any mode answers.
            const double re = std::max (2.0 * f0 * Z * (w * board.keyMobilityHigh[k] + Y.real()), 0.001 * c);
            const double im = 2.0 * f0 * Z * Y.imag();
            // Blends a smooth curve with this board's own peaks. An individuality of 0 leaves c, 1
            // gives re, and 0.5 with re at twice c gives 1.41 c, each times the calibration.
            const double a = c * board.couplingCalibration (note.note, (int)n) * std::pow (re / c, board.individuality);
            setup.bridgeCoupling[k * partialCount + n - 1] = { (float)a,
                                                               (float)std::clamp (a * im / re, -2.0 * a, 2.0 * a) };
        }
    }
}

// Each setup keeps a pointer to its board, so the array passed in must outlive this object or its
// next prepare. The buffers are sized for the largest of the three boards, which lets select
// change models without allocating.
void Soundboard::prepare (double sampleRate, const std::array<BoardData, 3>& boards)
{
    stride = 0;
    for (std::size_t i = 0; i < setups.size(); ++i)
    {
        build (setups[i], boards[i], static_cast<ModelKind> (i), sampleRate);
        stride = std::max (stride, padded (boards[i].modeCount));
    }
    for (std::size_t b = 0; b < 2; ++b)
    {
        stateRe[b].assign (stride, 0.0f);
        stateIm[b].assign (stride, 0.0f);
    }
    for (auto* g : { &gainLeftRe, &gainLeftIm, &gainRightRe, &gainRightIm })
        g->assign (stride, 0.0f);
    for (auto* scratch : { &input, &inputSlope, &rotatedRe, &rotatedIm })
        scratch->assign (processChunk * stride, 0.0f);
    sectionOut.assign ((2 + portCount) * outStride, 0.0f);
    // A model chosen before an earlier prepare stays chosen.
    if (selected == nullptr)
        selected = &setups[0];
    // Marks the perspective as unset: a distance from 0 to 1 differs enough from -1 to get past
    // the early return in setPerspective. The gains are zero at this point, so left and right
    // receive nothing until setPerspective or select works them out.
    distance = -1.0f;
}

void Soundboard::reset() noexcept
{
    for (std::size_t b = 0; b < 2; ++b)
    {
        std::fill (stateRe[b].begin(), stateRe[b].end(), 0.0f);
        std::fill (stateIm[b].begin(), stateIm[b].end(), 0.0f);
    }
}

void Soundboard::select (ModelKind model) noexcept
{
    // The model is used as an index without a check, so it must be one of the three prepared. The
    // states are cleared because they belong to the other board's modes and would ring on at the
    // wrong frequencies.
    selected = &setups[(std::size_t)model];
    reset();
    updateGains();
}

void Soundboard::setPerspective (float newDistance, float newWarmth) noexcept
{
    // Spares a power per mode when nothing has moved to speak of. The comparison is with the
    // values last applied, so a slow drift still gets through: from 0.5, a distance of 0.501 is
    // ignored and 0.503 is taken.
    if (std::abs (newDistance - distance) < 0.002f && std::abs (newWarmth - warmth) < 0.002f)
        return;
    distance = std::clamp (newDistance, 0.0f, 1.0f);
    warmth = std::clamp (newWarmth, 0.0f, 1.0f);
    updateGains();
}

void Soundboard::updateGains() noexcept
{
    if (selected == nullptr || selected->data == nullptr || gainLeftRe.empty())
        return;
    const auto& board = *selected->data;
    // A linear mix of the close and far radiation: a distance of 0.25 gives 0.75 close and 0.25
    // far, the latter times its level compensation. The unset distance of -1 counts as fully
    // close.
    const double closeWeight = distance < 0.0f ? 1.0 : 1.0 - distance;
    const double farWeight = std::max (distance, 0.0f) * (double)selected->farLevelCompensation;
    // process reads whole vectors, past the last mode, so gains left there by a larger board have
    // to go.
    std::fill (gainLeftRe.begin(), gainLeftRe.end(), 0.0f);
    std::fill (gainLeftIm.begin(), gainLeftIm.end(), 0.0f);
    std::fill (gainRightRe.begin(), gainRightRe.end(), 0.0f);
    std::fill (gainRightIm.begin(), gainRightIm.end(), 0.0f);
    for (std::size_t m = 0; m < selected->modeCount; ++m)
    {
        const double f = board.frequencyHz[m];
        // The corrections add up in decibels and become one factor, about 2 for 6 dB.
        const double level = std::pow (10.0, (warmthDb (f, warmth) + board.radiationCorrectionDb (f)) / 20.0);
        const auto& close = board.radiation[0];
        const auto& far = board.radiation[1];
        // The output is Im(g z): the real part of z takes Im g, the imaginary part Re g.
        gainLeftRe[m] = (float)(level * (closeWeight * close[0].im[m] + farWeight * far[0].im[m]));
        gainLeftIm[m] = (float)(level * (closeWeight * close[0].re[m] + farWeight * far[0].re[m]));
        gainRightRe[m] = (float)(level * (closeWeight * close[1].im[m] + farWeight * far[1].im[m]));
        gainRightIm[m] = (float)(level * (closeWeight * close[1].re[m] + farWeight * far[1].re[m]));
    }
}

// One entry per partial of the key, or an empty span when there is no such key or no modes. The
// span points into the selected setup: prepare invalidates it, and after select it still shows the
// former model.
std::span<const std::complex<float>> Soundboard::bridgeCoupling (int key) const noexcept
{
    if (selected == nullptr || selected->bridgeCoupling.empty() || key < 0 || key >= (int)keyCount)
        return {};
    return std::span (selected->bridgeCoupling).subspan ((std::size_t)key * partialCount, partialCount);
}

float Soundboard::modeLevel (std::size_t mode) const noexcept
{
    if (mode >= stride)
        return 0.0f;
    // The two banks are joined as a root of summed squares, so magnitudes of 3 and 4 give 5. Any
    // opposite phases between them do not cancel.
    const float a = stateRe[0][mode], b = stateRe[1][mode], c = stateIm[0][mode], d = stateIm[1][mode];
    return std::sqrt (a * a + b * b + c * c + d * d);
}

void Soundboard::process (Bank bank, const PortBuffers& portForces, std::size_t n, std::span<float> left,
                          std::span<float> right, PortBuffers* portMotion, const Listening& listening,
                          const KnockBuffers* knockForces, bool knocksRing) noexcept
{
    // The shortest of the buffers sets the length, and samples past it are left as they were.
    n = std::min ({ n, maxBlock, left.size(), right.size() });
    if (portMotion != nullptr)
        for (std::size_t k = 0; k < portCount; ++k)
            if (!listening[k])
                std::fill_n ((*portMotion)[k].begin(), n, 0.0f);
    if (selected == nullptr || selected->modeCount == 0)
    {
        // Without modes the port-to-port coupling is zero too: the ports stand still.
        if (portMotion != nullptr)
            for (auto& port : *portMotion)
                std::fill_n (port.begin(), n, 0.0f);
        return;
    }

    const auto& setup = *selected;
    // Padded from this board's own count, not the stride, so a small board does not pay for the
    // largest one's modes.
    const std::size_t P = padded (setup.modeCount);
    float* re = stateRe[(std::size_t)bank].data();
    float* im = stateIm[(std::size_t)bank].data();

    const ProcessView view { setup,
                             P,
                             re,
                             im,
                             gainLeftRe.data(),
                             gainLeftIm.data(),
                             gainRightRe.data(),
                             gainRightIm.data(),
                             portForces,
                             n,
                             left.data(),
                             right.data(),
                             portMotion,
                             listening,
                             knockForces,
                             input.data(),
                             rotatedRe.data(),
                             rotatedIm.data(),
                             inputSlope.data(),
                             sectionOut.data(),
                             smoothForces,
                             knocksRing };
    if (currentKernelPath() == KernelPath::avx2)
        processAvx2 (view);
    else
        processBaseline (view);

    // A mode gone non-finite would ring on with it: the bank starts again from rest instead.
    FiniteSum sum;
    sum.add (re, P);
    sum.add (im, P);
    if (!sum.isFinite())
    {
        std::fill_n (re, P, 0.0f);
        std::fill_n (im, P, 0.0f);
    }
}
} // namespace nq::piano
