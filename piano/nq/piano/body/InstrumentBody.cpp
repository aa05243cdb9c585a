/*
 * Mixes four board zones, the modal board and the direct strings into a stereo block, and keeps
 * the two convolution responses it plays through built in the background. For a block, process
 * writes the zones into delay lines, sums their delayed taps per side, convolves that sum, adds
 * the modal board and direct strings, then applies lid, distance filter, width and room. New
 * settings enter through prepare and updateResponses, which post jobs; a job hands its result to a
 * player while its generation number is still the wanted one. Until prepare has sized the delay
 * lines, process returns without writing.
 */
#include "nq/piano/body/InstrumentBody.h"

#include "nq/piano/board/BoardFile.h"
#include "nq/piano/body/BodyResponse.h"
#include "nq/piano/engine/FiniteSum.h"
#include "nq/dsp/core/LaneMath.h"
#include "nq/piano/engine/ChorusKernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace nq::piano
{
namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
/** out[j] = the sum over the taps of gains[t] * from[t][j], the taps added in their order from zero, eight
    samples at a time with the sums in registers. */
[[gnu::always_inline]] inline void sumTapsBody (float* out, const float* const* from, const float* gains,
                                                std::size_t taps, std::size_t count) noexcept
{
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8)
    {
        dsp::lanes::Lanes sum {};
        for (std::size_t t = 0; t < taps; ++t)
            sum = sum + gains[t] * dsp::lanes::load (from[t] + j);
        dsp::lanes::store (out + j, sum);
    }
    // The rest, fewer than eight samples, adds its taps in the same order: 20 samples take two
    // runs of eight and four single steps.
    for (; j < count; ++j)
    {
        float sum = 0.0f;
        for (std::size_t t = 0; t < taps; ++t)
            sum = sum + gains[t] * from[t][j];
        out[j] = sum;
    }
}

// The shared body is always inlined, so each wrapper compiles its own copy of the loop for its own
// instruction set.
void sumTapsBaseline (float* out, const float* const* from, const float* gains, std::size_t taps,
                      std::size_t count) noexcept
{
    sumTapsBody (out, from, gains, taps, count);
}

// No multiply-add contraction: the paths round alike.
[[gnu::target ("avx2")]] void sumTapsAvx2 (float* out, const float* const* from, const float* gains, std::size_t taps,
                                           std::size_t count) noexcept
{
    sumTapsBody (out, from, gains, taps, count);
}

// The AVX2 copy may run solely on a processor that has those instructions, so callers go through
// this choice.
void sumTaps (float* out, const float* const* from, const float* gains, std::size_t taps, std::size_t count) noexcept
{
    if (currentKernelPath() == KernelPath::avx2)
        sumTapsAvx2 (out, from, gains, taps, count);
    else
        sumTapsBaseline (out, from, gains, taps, count);
}

constexpr double soundSpeed = 343.0;
using std::numbers::pi;

// Gain of a trapezoidal one-pole low-pass. The tangent grows without bound towards half the sample
// rate, so callers cap the cutoff at 0.49 of the rate. 12000 Hz at 48000 Hz gives t = 1 and a gain
// of 0.5.
float onePoleCoefficient (double cutoff, double sampleRate)
{
    const double t = std::tan (pi * cutoff / sampleRate);
    return (float)(t / (1.0 + t));
}
} // namespace

ZoneArrival zoneArrivals (const BoardData& board, std::size_t zone, BoardData::Side side, double micDistance, double fs)
{
    const double d = std::clamp (micDistance, 0.0, 1.0);
    // Close and far pairs are blended by weight: at distance 0 the far gains are zero, at 1 the
    // close ones, and process skips taps of zero gain.
    const double weights[2] { 1.0 - d, d * board.farLevelCompensation() };
    const double m = 2.0 * pi * board.surfaceDizo;
    // Keeps each delay shorter than the lines that prepare allocates: 959 samples at 48000 Hz,
    // against 961 plus a block.
    const int longest = (int)(0.02 * fs) - 1;
    const auto& z = board.zones[std::min<std::size_t> (zone, 3)];

    ZoneArrival a;
    for (std::size_t perspective = 0; perspective < 2; ++perspective)
    {
        // The earliest path of the pair arrives without delay.
        double nearest = 1.0e9;
        // The minimum runs over all zones and both sides of this pair, so time differences between
        // zones and between left and right survive. Each pair has its own zero.
        for (const auto& other : board.zones)
            for (const auto& path : other.paths[perspective])
                nearest = std::min (nearest, (double)path.distance);
        const auto delayOf = [&] (double length)
        {
            // Extra length becomes whole samples, rounded to nearest: a path 0.343 longer than the
            // nearest takes 1 ms, or 48 samples at 48000 Hz. A shorter one is held at 0.
            const double samples = (length - nearest) / soundSpeed * fs;
            return samples > 0.0 ? std::min (longest, (int)std::floor (samples + 0.5)) : 0;
        };
        const auto& path = z.paths[perspective][(std::size_t)side];
        const double D = path.distance, L = path.lidDistance;
        const int directDelay = delayOf (D);
        // Level falls with the inverse of distance; a distance of zero gives a silent path instead
        // of a division by zero.
        const auto directGain = D > 0.0 ? (float)(weights[perspective] * 1.2 / (m * D)) : 0.0f;
        const int lidDelay = L > 0.0 ? delayOf (L) : 0;
        const auto lidGain = L > 0.0 ? (float)(path.lidReflection * weights[perspective] * 1.2 / (L * m)) : 0.0f;
        // The first pass fills the close fields and carries the far ones over at their zero
        // defaults; the second pass fills those.
        if (perspective == 0)
            a = { directDelay,      directGain,      lidDelay,      lidGain,
                  a.farDirectDelay, a.farDirectGain, a.farLidDelay, a.farLidGain };
        else
        {
            a.farDirectDelay = directDelay;
            a.farDirectGain = directGain;
            a.farLidDelay = lidDelay;
            a.farLidGain = lidGain;
        }
    }
    return a;
}

InstrumentBody::InstrumentBody (std::unique_ptr<ResponseJobs> jobRunner) : jobs (std::move (jobRunner)) {}

InstrumentBody::~InstrumentBody()
{
    // The builds are told to give up first, so the runner has less to wait for. It is then
    // destroyed here, while the players and the mutex its jobs use still exist.
    cancelBuilds();
    jobs.reset();
}

// Under the lock a build has either been offered already or will fail its last check, so once this
// returns no earlier build can land. prepare relies on that before it empties the players.
void InstrumentBody::cancelBuilds()
{
    const std::scoped_lock lock (delivery);
    ++plateKind.wanted;
    ++roomKind.wanted;
}

void InstrumentBody::discard (std::unique_ptr<BuiltConvolution> response)
{
    if (response == nullptr)
        return;
    // Freeing a convolution stops its loading thread: that waits, so it happens with the builds.
    std::shared_ptr<BuiltConvolution> held (std::move (response));
    // The shared pointer keeps the job copyable, which a captured unique pointer would not.
    jobs->post ([held]() mutable { held.reset(); });
}

// The raised number becomes this build's generation, which makes older builds of the same kind out
// of date. The job refers to the body and the kind, so both must outlive it; the destructor sees
// to that.
void InstrumentBody::requestBuild (Kind& kind, int headSize, std::function<StereoResponse()> synthesise)
{
    const auto generation = ++kind.wanted;
    // Counted before posting, so waitForBuilds cannot see zero while this job is still queued.
    ++buildsUnderWay;
    // Rate and block size are copied into the job, because a later prepare may change the members
    // while it waits.
    jobs->post (
        [this, &kind, headSize, generation, synthesise = std::move (synthesise), rate = sampleRate,
         block = maximumBlockSize]
        {
            build (kind, headSize, generation, synthesise, rate, block);
            // Reached after build's early returns too, so an overtaken build also leaves the
            // count.
            --buildsUnderWay;
            buildsUnderWay.notify_all();
        });
}

void InstrumentBody::build (Kind& kind, int headSize, std::uint64_t generation,
                            const std::function<StereoResponse()>& synthesise, double, int block)
{
    // Each step first asks whether a newer setting has overtaken this build.
    const auto wanted = [&] { return kind.wanted.load() == generation; };
    if (!wanted())
        return;
    const auto response = synthesise();
    if (!wanted())
        return;
    // The slow work is done before the lock is taken, so a cancellation does not wait for it.
    auto built = std::make_unique<BuiltConvolution> (response.left, response.right, block, headSize);
    // Declared before the lock, like the new response, and therefore destroyed after it is
    // released: freeing a convolution does not hold up cancelBuilds.
    std::unique_ptr<BuiltConvolution> overtaken;
    const std::scoped_lock lock (delivery);
    // Checked again under the lock, since a cancellation may have come in during the construction
    // above.
    if (!wanted())
        return;
    overtaken = kind.player.offer (std::move (built));
    ++finishedBuilds;
}

void InstrumentBody::waitForBuilds() const noexcept
{
    // A wake-up means the count changed, not that it is zero, so it is read again: with two builds
    // it may go 2, 1, 0.
    for (int underWay = buildsUnderWay.load(); underWay != 0; underWay = buildsUnderWay.load())
        buildsUnderWay.wait (underWay);
}

void InstrumentBody::prepare (double rate, int maximumBlock, ModelKind model, double warmth, double roomSize)
{
    sampleRate = rate;
    // Buffers, lines and responses are sized from this value, and process cuts longer blocks to
    // it.
    maximumBlockSize = std::clamp (maximumBlock, 1, 256);
    if (sampleRate != builtSampleRate || maximumBlockSize != builtBlockSize)
    {
        // Responses for another rate or block size cannot play here: they go, and new ones are built.
        cancelBuilds();
        for (auto* player : { &plate, &room })
            for (auto& response : player->release())
                discard (std::move (response));
    }
    plate.prepare (rate, maximumBlockSize);
    room.prepare (rate, maximumBlockSize);
    updateResponses (model, warmth, roomSize);

    work1.setSize (2, 2 * maximumBlockSize);
    work2.setSize (2, 2 * maximumBlockSize);
    // Past its end a line repeats its first block, so that every path reads one run whatever the wrap.
    lineLength = (std::size_t) (0.02 * rate) + 1 + (std::size_t)maximumBlockSize;
    for (auto& line : delayLines)
        line.assign (lineLength + (std::size_t)maximumBlockSize, 0.0f);
    writeIndex = 0;
    // Forgetting the board forces updateArrivals to work the delays out anew, as they are counted
    // in samples of the old rate.
    arrivalBoard = nullptr;

    for (auto& filter : distanceFilter)
    {
        filter.sampleRate = rate;
        filter.s = 0.0f;
        filter.g = onePoleCoefficient (std::min (0.49 * rate, 12000.0), rate);
    }
}

void InstrumentBody::updateResponses (ModelKind model, double warmth, double roomSize)
{
    // Responses the players have finished with are collected on each call, even when no setting
    // changed.
    for (auto* player : { &plate, &room })
        for (auto& response : player->collect())
            discard (std::move (response));
    if (sampleRate <= 0.0)
        return;
    const bool newFormat = sampleRate != builtSampleRate || maximumBlockSize != builtBlockSize;
    constexpr double step = 0.01 + 1e-9; // a change of exactly 0.01 (as the slider writes it) is not one
    // The comparison is with the value last asked for, so small moves add up: from 0.50, 0.51
    // builds nothing, but a further move to 0.52 does.
    if (newFormat || (int)model != builtModel || std::abs (warmth - builtWarmth) > step)
    {
        // The job keeps the board's address, so the board data must stay alive until the job has
        // run.
        requestBuild (plateKind, 0,
                      [board = &boardData (model), warmth, rate = sampleRate]
                      { return synthesisePlate (*board, warmth, rate, 1931); });
        // Recorded when the build is posted, not when it lands, so repeating the same settings
        // does not post it twice.
        builtModel = (int)model;
        builtWarmth = warmth;
        ++plateBuilds;
    }
    // The room depends on neither model nor warmth, so changing those leaves it alone.
    if (newFormat || std::abs (roomSize - builtRoomSize) > step)
    {
        requestBuild (roomKind, 2048,
                      [roomSize, rate = sampleRate] { return synthesiseRoom (roomShapeFor (roomSize), rate, 2718); });
        builtRoomSize = roomSize;
        ++roomBuilds;
    }
    builtSampleRate = sampleRate;
    builtBlockSize = maximumBlockSize;
}

void InstrumentBody::updateArrivals (const BoardData& board, float micDistance) noexcept
{
    // The stored distance moves along with a recalculation and not otherwise, so a slow drift is
    // still picked up once it totals 0.002.
    if (&board == arrivalBoard && std::abs (micDistance - arrivalDistance) < 0.002f)
        return;
    for (std::size_t z = 0; z < 4; ++z)
        for (std::size_t side = 0; side < 2; ++side)
            arrivals[z][side] = zoneArrivals (board, z, (BoardData::Side)side, micDistance, sampleRate);
    arrivalBoard = &board;
    arrivalDistance = micDistance;
}

void InstrumentBody::updateLid (float target, int n) noexcept
{
    // Full travel takes 0.3 s whatever the block size: 256 samples at 48000 Hz move the lid by
    // about 0.018. The min and max stop it at the target.
    const auto step = (float)(n / (0.3 * sampleRate));
    lid = lid < target ? std::min (target, lid + step) : std::max (target, lid - step);
    // Filters are redesigned once the lid has moved 0.004 since the last design; the starting
    // value of -1 makes the first call design them.
    if (std::abs (lid - lastLid) < 0.004f)
        return;
    lastLid = lid;
    // How far the lid is closed. At 0 the decibel gains below are all 0, which makes the three
    // filters flat.
    const double c = 1.0 - lid;

    // High shelf: unity at low frequencies, gainDb at the top, divided through by a0. alpha uses
    // sin / q rather than the textbook sin / 2Q, so a q of 1.2 here is a Q of 0.6 there.
    const auto shelf = [this] (double f, double q, double gainDb)
    {
        const double A = std::pow (10.0, gainDb / 40.0), w0 = 2.0 * pi * f / sampleRate, cw = std::cos (w0),
                     alpha = std::sin (w0) / q;
        const double root = 2.0 * std::sqrt (A) * alpha;
        const double a0 = (A + 1.0) - (A - 1.0) * cw + root;
        return dsp::filters::BiquadCoefficients<float> { (float)(A * ((A + 1.0) + (A - 1.0) * cw + root) / a0),
                                                         (float)(-2.0 * A * ((A - 1.0) + (A + 1.0) * cw) / a0),
                                                         (float)(A * ((A + 1.0) + (A - 1.0) * cw - root) / a0),
                                                         (float)(2.0 * ((A - 1.0) - (A + 1.0) * cw) / a0),
                                                         (float)(((A + 1.0) - (A - 1.0) * cw - root) / a0) };
    };
    // Bell that reaches gainDb at f and returns to unity on both sides, with the same meaning of
    // q.
    const auto peak = [this] (double f, double q, double gainDb)
    {
        const double A = std::pow (10.0, gainDb / 40.0), w0 = 2.0 * pi * f / sampleRate, cw = std::cos (w0),
                     alpha = std::sin (w0) / q;
        const double a0 = 1.0 + alpha / A;
        return dsp::filters::BiquadCoefficients<float> { (float)((1.0 + alpha * A) / a0), (float)(-2.0 * cw / a0),
                                                         (float)((1.0 - alpha * A) / a0), (float)(-2.0 * cw / a0),
                                                         (float)((1.0 - alpha / A) / a0) };
    };
    // A closed lid darkens above 1.6 and 5 kHz, boxes up 280 Hz and is quieter and narrower.
    const dsp::filters::BiquadCoefficients<float> designs[3] { shelf (1600.0, 1.2, -7.0 * c),
                                                               shelf (5000.0, 1.4, -5.0 * c),
                                                               peak (280.0, 2.2, 4.5 * c) };
    // Even slots are left and odd ones right; process chains side, 2 + side and 4 + side in that
    // order.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t side = 0; side < 2; ++side)
            lidFilter[2 * i + side].setCoefficients (designs[i]);
    // Fully closed, this gives a gain of about 0.71 and a width of 0.7.
    lidGain = (float)std::pow (10.0, -3.0 * c / 20.0);
    lidWidth = (float)(1.0 - 0.3 * c);
}

void InstrumentBody::process (juce::AudioBuffer<float>& buffer, int start, int n, const PianoEngine::Section& section,
                              const BoardData& board, const Perspective& p) noexcept
{
    n = std::min (n, maximumBlockSize);
    if (n <= 0 || delayLines[0].empty())
        return;
    updateArrivals (board, p.micDistance);

    // The zones reach the microphones along their paths. The block goes into the lines first (and into
    // the copy of their start past the end); each path then reads one run of the line, and the paths' taps
    // add up in registers across the block. The lines hold a block more than the longest path, so the block
    // never overwrites what a path still reads.
    const std::size_t length = lineLength;
    const auto count = (std::size_t)n;
    const std::size_t block = (std::size_t)maximumBlockSize;
    for (std::size_t k = 0; k < 4; ++k)
    {
        auto& line = delayLines[k];
        // A block that crosses the end is written in two parts. With a line of 1217 samples and
        // the index at 1100, 256 samples split into 117 and 139.
        const std::size_t first = std::min (count, length - writeIndex);
        std::copy_n (section.zones[k].data(), first, line.begin() + (std::ptrdiff_t)writeIndex);
        std::copy_n (section.zones[k].data() + first, count - first, line.begin());
        // Writes that fall in the line's first block are repeated past its end, or a read running
        // over the end would meet old samples.
        if (writeIndex < block)
            std::copy_n (line.begin() + (std::ptrdiff_t)writeIndex, std::min (first, block - writeIndex),
                         line.begin() + (std::ptrdiff_t) (length + writeIndex));
        if (count > first)
            std::copy_n (line.begin(), std::min (count - first, block), line.begin() + (std::ptrdiff_t)length);
    }
    float* w1[2] { work1.getWritePointer (0), work1.getWritePointer (1) };
    for (std::size_t side = 0; side < 2; ++side)
    {
        // Room for four zones with four paths each.
        const float* from[16];
        float gains[16];
        std::size_t taps = 0;
        for (std::size_t k = 0; k < 4; ++k)
        {
            const auto& a = arrivals[k][side];
            const std::pair<float, std::int32_t> paths[4] { { a.closeDirectGain, a.closeDirectDelay },
                                                            { a.closeLidGain, a.closeLidDelay },
                                                            { a.farDirectGain, a.farDirectDelay },
                                                            { a.farLidGain, a.farLidDelay } };
            for (const auto& [gain, delay] : paths)
            {
                if (gain == 0.0f)
                    continue;
                // Adding the length first keeps the unsigned subtraction from going below zero:
                // index 10 with a delay of 48 in a line of 1217 starts at 1179, and the run
                // continues into the copy past the end.
                std::size_t first = writeIndex + length - std::min ((std::size_t)std::max (delay, 0), length - count);
                if (first >= length)
                    first -= length;
                from[taps] = delayLines[k].data() + first;
                gains[taps++] = gain;
            }
        }
        sumTaps (w1[side], from, gains, taps, count);
    }
    // Moved on after both sides have read, since their taps are located from the start of this
    // block.
    writeIndex = (writeIndex + count) % length;
    plate.process (work1.getArrayOfWritePointers(), n);

    float* out[2] { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };
    const float* modal[2] { section.boardLeft.data(), section.boardRight.data() };
    for (std::size_t c = 0; c < 2; ++c)
    {
        std::size_t j = 0;
        for (; j + 4 <= count; j += 4)
            quarters::store (out[c] + j, quarters::load (modal[c] + j) + quarters::load (w1[c] + j));
        for (; j < count; ++j)
            out[c][j] = modal[c][j] + w1[c][j];
    }

    updateLid (std::clamp (p.lid, 0.0f, 1.0f), n);
    // The cutoff halves over the microphones' travel, from 18000 Hz at 0 to 9000 Hz at 1, and is
    // kept below half the sample rate for the tangent.
    const double cutoff = std::min (std::max (18000.0 * std::pow (0.5, (double)p.micDistance), 1.0), 0.49 * sampleRate);
    for (auto& filter : distanceFilter)
        filter.g = onePoleCoefficient (cutoff, sampleRate);

    const bool lidOpen = lid >= 0.998f;
    // A width of 0.7 under an open lid gives a scale of 1, which leaves the stereo image as it is;
    // 0 gives mono.
    const float sideScale = p.width / 0.7f * lidWidth;
    // With soundboard at 1 the direct strings are silent; at 0 they play at 0.35 and the board is
    // silent.
    const float direct = 0.35f * (1.0f - p.soundboard);
    for (int j = 0; j < n; ++j)
    {
        float v[2] { p.soundboard * out[0][j] + direct * section.directLeft[(std::size_t)j],
                     p.soundboard * out[1][j] + direct * section.directRight[(std::size_t)j] };
        for (std::size_t side = 0; side < 2; ++side)
        {
            if (!lidOpen)
                v[side] = lidFilter[4 + side].processSample (
                              lidFilter[2 + side].processSample (lidFilter[side].processSample (v[side]))) *
                          lidGain;
            auto& f = distanceFilter[side];
            // The state moves by twice the step that the output takes. Both lines need the
            // unfiltered sample and the old state, so v is replaced last.
            const float y = f.s + f.g * (v[side] - f.s);
            f.s = y + f.g * (v[side] - f.s);
            v[side] = y;
        }
        const float mid = (v[0] + v[1]) * 0.5f, side = (v[0] - v[1]) * 0.5f * sideScale;
        out[0][j] = mid + side;
        out[1][j] = mid - side;
    }

    // The room, more of it the farther the microphones.
    for (int c = 0; c < 2; ++c)
        work2.copyFrom (c, 0, buffer, c, start, n);
    room.process (work2.getArrayOfWritePointers(), n);
    // At full distance and full room the dry part falls to 0.4 and the wet part reaches 1; with no
    // room the sound passes unchanged.
    const float dry = 1.0f - 0.6f * p.micDistance * p.roomAmount;
    const float wet = p.roomAmount * (0.3f + 0.7f * p.micDistance);
    for (int c = 0; c < 2; ++c)
    {
        const float* r = work2.getReadPointer (c);
        std::size_t j = 0;
        for (; j + 4 <= count; j += 4)
            quarters::store (out[c] + j, quarters::load (out[c] + j) * dry + quarters::load (r + j) * wet);
        for (; j < count; ++j)
            out[c][j] = out[c][j] * dry + r[j] * wet;
    }

    // One sum sees any non-finite sample: then every memory starts again from silence rather than
    // carrying it round its filters, lines and responses.
    FiniteSum sum;
    for (int c = 0; c < 2; ++c)
        sum.add (out[c], count);
    if (!sum.isFinite())
    {
        // The block just written is silenced as well, since the bad samples are already in it.
        reset();
        for (int c = 0; c < 2; ++c)
            std::fill_n (out[c], n, 0.0f);
    }
}

// The lid position, arrivals and write index are kept: in lines full of zeros it does not matter
// where writing resumes.
void InstrumentBody::reset() noexcept
{
    for (auto& f : lidFilter)
        f.reset();
    plate.reset();
    room.reset();
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);
    for (auto& f : distanceFilter)
        f.s = 0.0f;
}
} // namespace nq::piano
