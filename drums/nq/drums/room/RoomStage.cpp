/*
 * Turns room and microphone settings into a text key and passes them to the builder, whose
 * finished convolvers process picks up at the start of a block. From there the two feeds are
 * convolved into four scratch channels, cross-faded with the outgoing convolver if a fade runs,
 * and added to the outputs; the room pair then passes the distance low-pass and the compressor.
 * prepare must come first: it sets the rate that request needs and the scratch size that limits a
 * block.
 */
#include "nq/drums/room/RoomStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace nq::drums
{
namespace
{
// Gain of a one-pole low-pass with trapezoidal integration, as DistanceFilter uses it. The corner
// is held below half the sample rate, where the tangent would run to infinity and then change
// sign. A corner of 12 kHz at 48 kHz gives t = 1 and a gain of 0.5.
float lowPassG (double corner, double sampleRate) noexcept
{
    const double t = std::tan (juce::MathConstants<double>::pi * std::min (corner, 0.49 * sampleRate) / sampleRate);
    return static_cast<float> (t / (1.0 + t));
}

/** Whether the first n samples of every buffer are finite: x times 0 is 0 unless x is NaN or
    infinite. Eight sums side by side let the check run as vectors. */
bool allFinite (const std::array<std::vector<float>, 4>& buffers, int n) noexcept
{
    // A NaN survives every later addition, so one bad sample makes the final comparison false,
    // while the -0 from negative samples still equals 0. This needs strict IEEE arithmetic:
    // fast-math could fold the products away. With n = 20 the lanes take 16 samples and the tail
    // loop 4.
    std::array<float, 8> lanes {};
    float sum = 0.0f;
    for (const auto& buffer : buffers)
    {
        const float* x = buffer.data();
        int k = 0;
        for (; k + 8 <= n; k += 8)
            for (std::size_t j = 0; j < 8; ++j)
                lanes[j] += x[k + static_cast<int> (j)] * 0.0f;
        for (; k < n; ++k)
            sum += x[k] * 0.0f;
    }
    for (const float lane : lanes)
        sum += lane;
    return sum == 0.0f;
}
} // namespace

RoomStage::~RoomStage() { dropConvolvers(); }

void RoomStage::dropConvolvers()
{
    builder.dropAll();
    playedLength.store (0);
}

void RoomStage::prepare (double newSampleRate, int newBlockSize)
{
    dropConvolvers();
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    // The first response fades in from silence unless it came before anything was heard; one
    // arriving during a fade waits for its end.
    builder.setFade (std::max (1, static_cast<int> (0.05 * sampleRate)),
                     { .fadeFromNone = true, .oneFadeAtATime = true, .firstPlaysAtOnce = true, .gainLead = 0 });
    for (auto& buffer : wet)
        buffer.assign (static_cast<std::size_t> (std::max (blockSize, 1)), 0.0f);
    for (auto& buffer : fadingWet)
        buffer.assign (static_cast<std::size_t> (std::max (blockSize, 1)), 0.0f);
    compressor.prepare (sampleRate);
    compressor.setAttackMs (4.0);
    compressor.setReleaseMs (160.0);
    compressor.setKneeDb (6.0f);
    for (auto& filter : distanceFilters)
        filter = { lowPassG (16000.0, sampleRate), 0.0f };
    // Values no setting from 0 up comes near, so the next process computes the filter gain, and
    // the compressor curve once compression is on, for the new rate.
    lastDistance = lastCompression = -1.0f;
}

void RoomStage::reset() noexcept
{
    // During a fade two convolvers hold signal history, and either pointer may be null.
    const auto held = builder.handover().current();
    for (auto* convolver : { held.playing, held.fading })
        if (convolver != nullptr)
            convolver->reset();
    compressor.reset();
    for (auto& filter : distanceFilters)
        filter.state = 0.0f;
}

juce::String RoomStage::keyFor (const RoomShape& room, const MicSetup& setup) const
{
    // The rounding decides what counts as a change: sizes 1.001 and 1.004 both read "1.00" and
    // share a key, as do room distances of 4.02 and 4.04 m.
    return juce::String (room.name) + "|" + juce::String (room.size, 2) + "|" + juce::String (room.damping, 2) + "|" +
           juce::String (setup.pattern) + "|" + juce::String (setup.overheadHeight, 2) + "|" +
           juce::String (setup.overheadSpacing, 2) + "|" + juce::String (setup.roomDistance, 1) + "|" +
           juce::String (juce::roundToInt (sampleRate));
}

void RoomStage::request (const RoomShape& room, const MicSetup& setup)
{
    // The rate is 0 until prepare has run, and no response can be made for it.
    if (sampleRate <= 0.0)
        return;
    // Long rooms take a good part of a second to synthesise and transform: that happens on the
    // builder's thread, and the newest request wins.
    if (builder.request ({ room, setup, sampleRate }, keyFor (room, setup)))
        rebuilds.fetch_add (1);
}

void RoomStage::buildResponsesNow (const RoomShape& room, const MicSetup& setup)
{
    // Calls request directly, since updateResponses asks for nothing in offline mode.
    request (room, setup);
    builder.waitUntilBuilt();
}

void RoomStage::updateResponses (const RoomShape& room, const MicSetup& setup)
{
    // Comes before the mode check, so that convolvers are freed here in offline rendering too.
    builder.freeAcknowledged();
    if (!offlineMode.load())
        request (room, setup);
}

void RoomStage::convolve (const RoomBuilder::Handover::Block& block, const float* overheadFeed, const float* roomFeed,
                          int n) noexcept
{
    // Both convolvers get the same feeds during a fade, so the outgoing room goes on answering new
    // hits until it is silent.
    block.playing->process (overheadFeed, roomFeed, { wet[0].data(), wet[1].data(), wet[2].data(), wet[3].data() }, n);
    if (!block.fades)
        return;
    // A fade from silence has no outgoing convolver. Its buffers must still be zeroed, or samples
    // of an earlier fade would be mixed in.
    if (block.fading != nullptr)
        block.fading->process (overheadFeed, roomFeed,
                               { fadingWet[0].data(), fadingWet[1].data(), fadingWet[2].data(), fadingWet[3].data() },
                               n);
    else
        for (auto& w : fadingWet)
            std::fill (w.begin(), w.begin() + n, 0.0f);
    for (std::size_t c = 0; c < 4; ++c)
        builder.handover().mixFade ({ wet[c].data(), static_cast<std::size_t> (n) },
                                    { fadingWet[c].data(), static_cast<std::size_t> (n) });
}

void RoomStage::process (const float* overheadFeed, const float* roomFeed, float* overheadLeft, float* overheadRight,
                         float* roomLeft, float* roomRight, int n, const Mix& mix) noexcept
{
    // The scratch buffers hold blockSize samples per channel; a longer block leaves the outputs as
    // they came.
    if (n <= 0 || n > blockSize)
        return;
    auto& handover = builder.handover();
    const auto block = handover.beginMixedBlock();
    if (block.changed && block.playing != nullptr)
    {
        // A convolver new to this thread starts without history, and its length is published for
        // currentResponseSize.
        block.playing->reset();
        playedLength.store (block.playing->responseLength());
    }
    float* overheadOut[2] = { overheadLeft, overheadRight };
    float* roomOut[2] = { roomLeft, roomRight };
    if (block.playing != nullptr)
    {
        convolve (block, overheadFeed, roomFeed, n);
        // A NaN fed in would stay in the partitions for the whole response: start them again instead.
        if (!allFinite (wet, n))
        {
            // The outgoing convolver heard the same feeds, so it is restarted too. Zeroing wet
            // keeps the bad block out of the outputs, which then carry just what was in them
            // before.
            block.playing->reset();
            if (block.fading != nullptr)
                block.fading->reset();
            for (auto& w : wet)
                std::fill (w.begin(), w.begin() + n, 0.0f);
        }
        for (std::size_t c = 0; c < 2; ++c)
        {
            juce::FloatVectorOperations::addWithMultiply (overheadOut[c], wet[c].data(), mix.ohAmbience, n);
            juce::FloatVectorOperations::add (roomOut[c], wet[2 + c].data(), n);
        }
    }
    // Reached without a convolver as well, so that each beginMixedBlock has its end.
    handover.endMixedBlock (n);

    if (std::abs (mix.roomDistance - lastDistance) > 0.01f)
    {
        // The corner falls with distance: 20 kHz at 0 m, 10 kHz at 5 m, 5 kHz at 15 m. The gain is
        // recomputed for moves above 1 cm only, which spares a tangent per block.
        const double corner = std::max (20000.0 / (mix.roomDistance / 5.0 + 1.0), 1.0);
        for (auto& filter : distanceFilters)
            filter.g = lowPassG (corner, sampleRate);
        lastDistance = mix.roomDistance;
    }
    // Both sides in one loop on copies held in registers, so their recursions overlap.
    DistanceFilter left = distanceFilters[0], right = distanceFilters[1];
    for (int k = 0; k < n; ++k)
    {
        roomLeft[k] = left.process (roomLeft[k]);
        roomRight[k] = right.process (roomRight[k]);
    }
    distanceFilters[0] = left;
    distanceFilters[1] = right;
    // The state feeds back into itself, so a NaN or infinity left here would spoil every later
    // block.
    for (auto& filter : distanceFilters)
        if (!std::isfinite (filter.state))
            filter.state = 0.0f;

    if (mix.roomCompression > 0.001f)
    {
        const float c = mix.roomCompression;
        if (std::abs (c - lastCompression) > 0.001f)
        {
            // One control drives the whole curve: 0.5 sets a threshold of -26 dB, a ratio of 6 and
            // 7 dB of make-up gain.
            compressor.setThresholdDb (-12.0f - 28.0f * c);
            compressor.setRatio (2.0f + 8.0f * c);
            compressor.setMakeupGainDb (14.0f * c);
            lastCompression = c;
        }
        compressor.process (std::span<float> (roomLeft, static_cast<std::size_t> (n)),
                            std::span<float> (roomRight, static_cast<std::size_t> (n)));
    }
}
} // namespace nq::drums
