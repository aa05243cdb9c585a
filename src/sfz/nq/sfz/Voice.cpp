#include "nq/sfz/Voice.h"

#include "nq/sfz/Curves.h"
#include "nq/sfz/GatherRuns.h"
#include "nq/sfz/SampleData.h"
#include "nq/sfz/SincTable.h"
#include "nq/sfz/StreamPool.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace nq::sfz
{
namespace
{
constexpr std::int64_t endless = INT64_MAX;

float velocityGain (const Region& r, int velocity) noexcept
{
    const auto curveAt = [&r] (int v)
    {
        if (r.ampVelcurve.empty())
        {
            const float x = static_cast<float> (v) / 127.0f;
            return x * x;
        }
        // The curve's points, with 0 at velocity 0 and 1 at 127 unless given.
        int loKey = 0, hiKey = 127;
        float loValue = 0.0f, hiValue = 1.0f;
        for (const auto& [key, value] : r.ampVelcurve)
        {
            if (key <= v && key >= loKey)
                loKey = key, loValue = value;
            if (key >= v && key <= hiKey)
            {
                hiKey = key, hiValue = value;
                break;
            }
        }
        return hiKey == loKey ? loValue
                              : loValue + (hiValue - loValue) * static_cast<float> (v - loKey) /
                                              static_cast<float> (hiKey - loKey);
    };
    const float track = r.ampVeltrack / 100.0f;
    const int v = std::clamp (velocity, 0, 127);
    // A negative amp_veltrack turns the curve round: soft notes play loudest.
    const float amount = std::abs (track);
    return 1.0f - amount + amount * curveAt (track >= 0.0f ? v : 127 - v);
}

/** The share of a crossfade at x between lo and hi: 0 below, 1 above. */
float fadeIn (float x, float lo, float hi, CrossfadeCurve curve) noexcept
{
    const float t = hi > lo ? std::clamp ((x - lo) / (hi - lo), 0.0f, 1.0f) : (x >= hi ? 1.0f : 0.0f);
    return curve == CrossfadeCurve::power ? std::sqrt (t) : t;
}

float fadeOut (float x, float lo, float hi, CrossfadeCurve curve) noexcept
{
    const float t = hi > lo ? std::clamp ((hi - x) / (hi - lo), 0.0f, 1.0f) : (x <= lo ? 1.0f : 0.0f);
    return curve == CrossfadeCurve::power ? std::sqrt (t) : t;
}

float decibelsToGain (float db) noexcept { return db <= -144.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }

/** Gain and pan from the last chunk's values to this one's, reached at the chunk's end. */
struct Ramp
{
    float fromGain, toGain, fromLeft, toLeft, fromRight, toRight;
    int frames;
};

/** Adds a voice's frames, times gain and pan, to the outputs (either may be null);
    with `scaled`, each frame is first multiplied by its envelope level, as the
    interpolation does. */
template <bool scaled>
void mix (const float* inLeft, const float* inRight, const float* levels, float* left, float* right, int produced,
          const Ramp& ramp) noexcept
{
    const auto frame = [levels] (const float* in, int i) noexcept
    {
        if constexpr (scaled)
            return in[i] * levels[i];
        else
            return in[i];
    };
    if (ramp.fromGain == ramp.toGain && ramp.fromLeft == ramp.toLeft && ramp.fromRight == ramp.toRight)
    {
        // Steady gain and pan, the usual case: a plain multiply-add the compiler runs four at a time.
        if (left != nullptr)
            for (int i = 0; i < produced; ++i)
                left[i] += frame (inLeft, i) * ramp.toGain * ramp.toLeft;
        if (right != nullptr)
            for (int i = 0; i < produced; ++i)
                right[i] += frame (inRight, i) * ramp.toGain * ramp.toRight;
        return;
    }
    const float step = 1.0f / static_cast<float> (ramp.frames);
    for (int i = 0; i < produced; ++i)
    {
        const float t = static_cast<float> (i + 1) * step;
        const float g = ramp.fromGain + (ramp.toGain - ramp.fromGain) * t;
        const float pl = ramp.fromLeft + (ramp.toLeft - ramp.fromLeft) * t;
        const float pr = ramp.fromRight + (ramp.toRight - ramp.fromRight) * t;
        if (left != nullptr)
            left[i] += frame (inLeft, i) * g * pl;
        if (right != nullptr)
            right[i] += frame (inRight, i) * g * pr;
    }
}
} // namespace

void Voice::start (const Region& r, int index, int noteNumber, int vel, float gain, std::int64_t startAge,
                   const PlayState& state) noexcept
{
    const auto& data = *r.data;
    region = &r;
    regionIndex = index;
    note = noteNumber;
    velocity = vel;
    age = startAge;
    released = false;
    heldByPedal = false;
    noteIsHeld = !r.isCcTriggered();
    position = 0.0;

    loopOn = (r.loopMode == LoopMode::continuous || r.loopMode == LoopMode::sustain) && r.offset <= r.loopEnd;
    seqOrigin = 0;
    fileOrigin = r.offset;
    staticEnd = loopOn ? endless : r.end - r.offset + 1;

    const double semitones = (noteNumber - r.pitchKeycenter) * r.pitchKeytrack / 100.0 + r.transpose + r.tune / 100.0;
    baseRatio = std::pow (2.0, semitones / 12.0) * data.sampleRate / state.sampleRate;

    float xfade = 1.0f;
    if (r.xfinLovel < r.xfinHivel)
        xfade *= fadeIn (static_cast<float> (vel), static_cast<float> (r.xfinLovel), static_cast<float> (r.xfinHivel),
                         r.xfVelCurve);
    if (r.xfoutLovel < r.xfoutHivel)
        xfade *= fadeOut (static_cast<float> (vel), static_cast<float> (r.xfoutLovel),
                          static_cast<float> (r.xfoutHivel), r.xfVelCurve);
    baseGain = gain * velocityGain (r, vel) * xfade;

    envelope.start (r, state.sampleRate);
    firstChunk = true;
    lastCutoff = -1.0f;
    for (auto& b : biquads)
        b.reset();
    for (auto& p : onePoles)
        p.reset();

    streaming = !data.whole;
    headUse = 0;
    headSkip = 0;
    if (streaming)
    {
        // Regions at nearby offsets share one head, each starting inside it.
        if (r.offset >= data.headStart && r.offset < data.headStart + data.headLength)
        {
            headSkip = r.offset - data.headStart;
            headUse = std::min (data.headLength - headSkip, loopOn ? r.loopEnd - r.offset + 1 : staticEnd);
        }
        slot.sample.store (&data, std::memory_order_relaxed);
        slot.startFrame.store (fileIndex (headUse), std::memory_order_relaxed);
        slot.loopStart.store (r.loopStart, std::memory_order_relaxed);
        slot.loopEnd.store (r.loopEnd, std::memory_order_relaxed);
        slot.endFrame.store (r.end, std::memory_order_relaxed);
        slot.looping.store (loopOn, std::memory_order_relaxed);
        slot.consumed.store (0, std::memory_order_relaxed);
        streamGen = slot.requestGen.load (std::memory_order_relaxed) + 1;
        slot.requestGen.store (streamGen, std::memory_order_release);
        if (state.pool != nullptr)
            state.pool->wake();
    }
}

void Voice::release() noexcept
{
    if (region == nullptr || released)
        return;
    released = true;
    noteIsHeld = false;
    if (region->loopMode != LoopMode::oneShot)
        enterRelease();
}

void Voice::choke() noexcept
{
    if (region == nullptr)
        return;
    if (region->offFast)
    {
        fastRelease();
        return;
    }
    released = true;
    noteIsHeld = false;
    enterRelease();
}

void Voice::enterRelease() noexcept
{
    envelope.release();
    if (region->loopMode == LoopMode::sustain && loopOn)
    {
        // From here on the sample plays on linearly past the loop to its end.
        const auto here = static_cast<std::int64_t> (position);
        const auto file = fileIndex (here);
        loopOn = false;
        if (streaming)
        {
            slot.looping.store (false, std::memory_order_release);
            staticEnd = endless;
            seqOrigin = here;
            fileOrigin = file;
        }
        else
        {
            seqOrigin = here;
            fileOrigin = file;
            staticEnd = here + (region->end - file + 1);
        }
    }
}

void Voice::fastRelease() noexcept
{
    if (region == nullptr)
        return;
    released = true;
    envelope.fastRelease();
    if (envelope.isDone())
        finish();
}

void Voice::stop() noexcept
{
    if (region != nullptr)
        finish();
}

void Voice::finish() noexcept
{
    if (streaming)
    {
        slot.sample.store (nullptr, std::memory_order_relaxed);
        streamGen = slot.requestGen.load (std::memory_order_relaxed) + 1;
        slot.requestGen.store (streamGen, std::memory_order_release);
    }
    region = nullptr;
    streaming = false;
}

std::int64_t Voice::fileIndex (std::int64_t i) const noexcept
{
    const std::int64_t j = fileOrigin + (i - seqOrigin);
    // A sustain loop's release moves the origin to where the loop had turned: the frames before it
    // (the kernel's reach, the sequence's frame 0) then map before a loop that starts the sample.
    if (j < 0)
        return 0;
    if (!loopOn || j <= region->loopEnd)
        return j;
    const std::int64_t length = region->loopEnd - region->loopStart + 1;
    return region->loopStart + (j - region->loopEnd - 1) % length;
}

std::int64_t Voice::sequenceEnd() const noexcept
{
    if (streaming && slot.servedGen.load (std::memory_order_acquire) == streamGen)
    {
        const auto count = slot.endCount.load (std::memory_order_acquire);
        if (count != endless)
            return std::min (staticEnd, headUse + count);
    }
    return staticEnd;
}

bool Voice::gather (std::int64_t first, int count, PlayState& state, RenderScratch& scratch) noexcept
{
    const auto& data = *region->data;
    const int channels = data.channels;
    std::int64_t end = sequenceEnd();

    // Before its first frame a voice's sample holds that frame: the kernel then sees no step there,
    // which would ring around the start of a sample that begins loud.
    if (!streaming)
    {
        // The held frame before the start, runs of the sample up to the loop's end and from its
        // start, then silence past the end.
        const auto startsAt = static_cast<int> (std::clamp<std::int64_t> (-first, 0, count));
        // A looping voice has no end (end - first would overflow).
        const auto endsAt =
            end >= first + count ? count : static_cast<int> (std::clamp<std::int64_t> (end - first, startsAt, count));
        for (int c = 0; c < channels; ++c)
        {
            const float* head = data.head[static_cast<std::size_t> (c)].data();
            float* out = scratch.gathered[static_cast<std::size_t> (c)].data();
            std::fill_n (out, startsAt, end > 0 ? head[fileIndex (0)] : 0.0f);
            for (int k = startsAt; k < endsAt;)
            {
                const auto from = fileIndex (first + k);
                const auto run = static_cast<int> (
                    loopOn ? std::min<std::int64_t> (endsAt - k, region->loopEnd - from + 1) : endsAt - k);
                std::copy_n (head + from, run, out + k);
                k += run;
            }
            std::fill (out + endsAt, out + count, 0.0f);
        }
        return true;
    }

    // Ring frames this chunk needs, counted from the stream's start.
    const auto needed = std::min (first + count, end) - headUse;
    auto available = slot.available (streamGen);
    bool late = false;
    if (needed > available)
    {
        if (state.freewheeling)
        {
            // Offline renders wait for the data so that exports are complete.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            for (int spins = 0;
                 (available = slot.available (streamGen)) < needed && (end = sequenceEnd()) - headUse > available &&
                 std::chrono::steady_clock::now() < giveUp;
                 ++spins)
            {
                if (spins % 256 == 0)
                    state.pool->wake();
                std::this_thread::yield();
            }
            late = available < std::min (first + count, end) - headUse;
        }
        else
        {
            late = true;
        }
        if (late)
        {
            ++state.underruns;
            envelope.fastRelease();
        }
    }

    // Runs of frames from the head, then the ring, then (late) the last value held, and silence outside the sample.
    const auto runs = GatherRuns::find (first, count, headUse, available, end);
    const int silentUntil = runs.silentUntil, headUntil = runs.headUntil, ringUntil = runs.ringUntil,
              heldUntil = runs.heldUntil;
    for (int c = 0; c < channels; ++c)
    {
        const float* head = data.head[static_cast<std::size_t> (c)].data() + headSkip;
        const float* ring = slot.ring[static_cast<std::size_t> (c)].data();
        float* out = scratch.gathered[static_cast<std::size_t> (c)].data();
        int k = 0;
        for (; k < silentUntil; ++k)
            out[k] = 0.0f;
        for (; k < headUntil; ++k)
            out[k] = head[first + k];
        if (k < ringUntil)
        {
            // Two runs at most: up to the ring's end, then from its start.
            const auto r = (first + k - headUse) % slot.ringFrames;
            const auto firstRun = static_cast<int> (std::min<std::int64_t> (ringUntil - k, slot.ringFrames - r));
            std::copy_n (ring + r, firstRun, out + k);
            std::copy_n (ring, ringUntil - k - firstRun, out + k + firstRun);
            k = ringUntil;
        }
        const float last = k > 0 ? out[k - 1] : 0.0f;
        for (; k < heldUntil; ++k)
            out[k] = last;
        for (; k < count; ++k)
            out[k] = 0.0f;
        if (first < 0 && -first < count)
            std::fill (out, out - first, out[-first]);
    }
    slot.consumed.store (std::max<std::int64_t> (0, first - headUse), std::memory_order_release);
    // Ask as soon as a whole read fits: a worker that a busy machine wakes late still finds frames to spare.
    if (available - (first - headUse) < slot.ringFrames - StreamPool::chunkFrames)
        state.workersWanted = true;
    return !late;
}

void Voice::updateModulation (const PlayState& state, float& gain, float& panLeft, float& panRight) noexcept
{
    const auto& r = *region;
    const auto& curves = *state.curves;
    const auto cc = [&state] (int number) { return state.controllers[static_cast<std::size_t> (number)]; };

    float volume = r.volume;
    for (const auto& m : r.volumeCc)
        volume += m.amount * curves.get (m.curve).at (cc (m.cc));
    float amplitude = r.amplitude;
    for (const auto& m : r.amplitudeCc)
        amplitude += m.amount * curves.get (m.curve).at (cc (m.cc));
    float xfade = 1.0f;
    for (const auto& x : r.xfinCc)
        xfade *= fadeIn (cc (x.cc), x.lo, x.hi, r.xfCcCurve);
    for (const auto& x : r.xfoutCc)
        xfade *= fadeOut (cc (x.cc), x.lo, x.hi, r.xfCcCurve);
    float pan = r.pan;
    for (const auto& m : r.panCc)
        pan += m.amount * curves.get (m.curve).at (cc (m.cc));
    pan = std::clamp (pan, -100.0f, 100.0f);

    gain = decibelsToGain (volume) * std::max (0.0f, amplitude) / 100.0f * xfade * baseGain;
    panLeft = std::min (1.0f, 1.0f - pan / 100.0f);
    panRight = std::min (1.0f, 1.0f + pan / 100.0f);
}

void Voice::updateFilter (const PlayState& state) noexcept
{
    const auto& r = *region;
    if (r.cutoff < 0.0f)
        return;
    float cents = r.filKeytrack * static_cast<float> (note - r.filKeycenter) +
                  r.filVeltrack * static_cast<float> (velocity) / 127.0f;
    for (const auto& m : r.cutoffCc)
        cents += m.amount * state.controllers[static_cast<std::size_t> (m.cc)] / 127.0f;
    const float cutoff =
        std::clamp (r.cutoff * std::exp2 (cents / 1200.0f), 10.0f, static_cast<float> (0.45 * state.sampleRate));
    if (std::abs (cutoff - lastCutoff) <= 0.001f * cutoff)
        return;
    lastCutoff = cutoff;

    using dsp::filters::FilterType;
    switch (r.filter)
    {
        case FilterKind::lowPass1:
        case FilterKind::highPass1:
            for (auto& p : onePoles)
            {
                p.sampleRate = state.sampleRate;
                p.mode =
                    r.filter == FilterKind::lowPass1 ? dsp::filters::OnePole::lowPass : dsp::filters::OnePole::highPass;
                p.setCutoff (cutoff);
            }
            return;
        default:
        {
            const auto type = r.filter == FilterKind::highPass2   ? FilterType::highPass
                              : r.filter == FilterKind::bandPass2 ? FilterType::bandPass
                                                                  : FilterType::lowPass;
            const double q = 0.7071 * std::pow (10.0, r.resonance / 20.0);
            const auto c = dsp::filters::toFloat (dsp::filters::designBiquad (type, state.sampleRate, cutoff, q));
            for (auto& b : biquads)
                b.setCoefficients (c);
            return;
        }
    }
}

void Voice::render (float* left, float* right, int frames, PlayState& state, RenderScratch& scratch) noexcept
{
    int done = 0;
    while (done < frames && region != nullptr)
    {
        const int n = std::min (RenderScratch::chunkFrames, frames - done);
        const auto& r = *region;
        const int channels = r.data->channels;

        const int bend = state.pitchBend;
        const double bendCents = bend >= 0 ? bend / 8191.0 * r.bendUp : -bend / 8192.0 * r.bendDown;
        const double ratio = std::clamp (baseRatio * std::exp2 (bendCents / 1200.0), 1.0e-6, RenderScratch::maxRatio);

        float gain = 0.0f, panLeft = 1.0f, panRight = 1.0f;
        updateModulation (state, gain, panLeft, panRight);
        updateFilter (state);
        if (firstChunk)
        {
            lastGain = gain;
            lastPanLeft = panLeft;
            lastPanRight = panRight;
            firstChunk = false;
        }

        // The kernel's band is laid over the sample's rate while what the sample holds, sped up,
        // folds back above 20 kHz at most; faster, it is stretched over the output's rate.
        const double foldsAbove20k = (state.sampleRate - 20000.0) / (0.5 * r.data->sampleRate);
        const bool stretched = ratio > std::max (1.0, foldsAbove20k);
        // Slower, the images of what lies just below half the sample's rate land below 20 kHz.
        const bool imagesHeard = !stretched && 0.5 * ratio * state.sampleRate < 20000.0;
        const auto& sinc = stretched ? SincTable::forSpeed (state.sampleRate, ratio)
                                     : SincTable::forRate (r.data->sampleRate, imagesHeard);
        const int reach = sinc.halfWidth;
        // Rows run in whole fours, up to three frames past the reach.
        const auto first = static_cast<std::int64_t> (std::floor (position)) - reach;
        const auto last = static_cast<std::int64_t> (std::floor (position + (n - 1) * ratio)) + reach + 4;
        gather (first, static_cast<int> (last - first + 1), state, scratch);
        const auto end = sequenceEnd();

        // The envelope runs a chunk at a time; a voice that ends inside the chunk is finished below anyway.
        const int live = envelope.render (scratch.levels.data(), n);
        // Unfiltered at the sample's own pitch, the frames need no interpolation and no
        // pass of their own: they are scaled by the envelope while they are mixed.
        const bool direct =
            r.cutoff < 0.0f && ratio == 1.0 && position == static_cast<double> (static_cast<std::int64_t> (position));
        int produced = 0;
        const float* inLeft = scratch.voiceOut[0].data();
        const float* inRight = channels > 1 ? scratch.voiceOut[1].data() : inLeft;
        if (direct)
        {
            const auto at = static_cast<std::int64_t> (position);
            produced = static_cast<int> (std::clamp<std::int64_t> (end - at, 0, live));
            const auto base = static_cast<std::size_t> (at - first);
            inLeft = scratch.gathered[0].data() + base;
            inRight = channels > 1 ? scratch.gathered[1].data() + base : inLeft;
            position += produced;
        }
        else
        {
            produced = channels > 1 ? interpolate<2> (live, first, end, ratio, sinc, scratch)
                                    : interpolate<1> (live, first, end, ratio, sinc, scratch);
            if (r.cutoff >= 0.0f)
                for (int c = 0; c < channels; ++c)
                {
                    auto* x = scratch.voiceOut[static_cast<std::size_t> (c)].data();
                    if (r.filter == FilterKind::lowPass1 || r.filter == FilterKind::highPass1)
                        for (int i = 0; i < produced; ++i)
                            x[i] = onePoles[c].processSample (x[i]);
                    else
                        biquads[c].process (std::span<float> (x, static_cast<std::size_t> (produced)));
                }
        }

        const Ramp ramp { lastGain, gain, lastPanLeft, panLeft, lastPanRight, panRight, n };
        if (direct)
            mix<true> (inLeft, inRight, scratch.levels.data(), left + (left != nullptr ? done : 0),
                       right + (right != nullptr ? done : 0), produced, ramp);
        else
            mix<false> (inLeft, inRight, nullptr, left + (left != nullptr ? done : 0),
                        right + (right != nullptr ? done : 0), produced, ramp);
        lastGain = gain;
        lastPanLeft = panLeft;
        lastPanRight = panRight;

        done += n;
        if (produced < n || envelope.isDone())
            finish();
    }
}
} // namespace nq::sfz
