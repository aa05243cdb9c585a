/*
 * Renders one chunk of the kit, from the instruments to the stereo mix. renderPieces plays the
 * active pieces into close, second and far buffers and sums the far signals into the room stage's
 * feeds. writeRings stores the far signals, and readPaths reads them back at each microphone's
 * delay and gain. The close channels then pass their microphone filters, the room stage gets
 * channels 14 to 17 and the mixer takes all 18. The steps share pieceBuffers, microphones and the
 * silence counters and must keep this order, since a short delay reaches into the chunk just
 * written.
 */
#include "nq/drums/engine/DrumKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nq::drums
{
namespace
{
// The snare follows the toms so its wires can answer them.
constexpr std::array<Piece, pieceCount> renderOrder { Piece::kick,   Piece::tom1,  Piece::tom2,  Piece::tom3,
                                                      Piece::tom4,   Piece::snare, Piece::hihat, Piece::crash1,
                                                      Piece::crash2, Piece::fx,    Piece::ride,  Piece::perc };

/** Whether every sample is finite: x times 0 is 0 unless x is NaN or infinite. Eight sums
    side by side let the check run as vectors. */
bool allFinite (const float* x, int n) noexcept
{
    std::array<float, 8> lanes {};
    int k = 0;
    for (; k + 8 <= n; k += 8)
        for (std::size_t j = 0; j < 8; ++j)
            lanes[j] += x[k + static_cast<int> (j)] * 0.0f;
    float sum = 0.0f;
    for (; k < n; ++k)
        sum += x[k] * 0.0f;
    for (const float lane : lanes)
        sum += lane;
    // A NaN spreads through the sums and compares unequal to 0, so one bad sample gives false.
    // Negative samples add -0, which still equals 0, and an empty block counts as finite.
    return sum == 0.0f;
}

#pragma GCC diagnostic ignored "-Wpsabi"
// 32 bytes, so eight floats to a vector.
typedef float BleedLanes __attribute__ ((vector_size (32)));

/** out[k] += Σ gains[p] · sources[p][k], the pieces added one after another in their order, as
    repeated multiply-adds of whole blocks would add them, but each sample's sum built in a
    register: the microphone's block is read and written once instead of once per piece. */
__attribute__ ((always_inline)) inline void addBleedLanes (float* out, const float* const* sources, const float* gains,
                                                           std::size_t count, int n) noexcept
{
    // A block of 20 takes two rounds of eight and leaves four samples to the plain loop, which
    // adds in the same order.
    int k = 0;
    for (; k + 8 <= n; k += 8)
    {
        BleedLanes sum;
        // memcpy loads without asking for alignment; ring reads start at any sample. Starting from
        // what out holds makes this an addition to the signal already there.
        std::memcpy (&sum, out + k, sizeof (sum));
        for (std::size_t p = 0; p < count; ++p)
        {
            BleedLanes x;
            std::memcpy (&x, sources[p] + k, sizeof (x));
            sum = sum + x * gains[p];
        }
        std::memcpy (out + k, &sum, sizeof (sum));
    }
    for (; k < n; ++k)
    {
        float sum = out[k];
        for (std::size_t p = 0; p < count; ++p)
            sum = sum + sources[p][k] * gains[p];
        out[k] = sum;
    }
}

// The shared body is always inlined, so each wrapper compiles it for its own instruction set: this
// one for the build's default, the next for AVX.
void addBleedBaseline (float* out, const float* const* sources, const float* gains, std::size_t count, int n) noexcept
{
    addBleedLanes (out, sources, gains, count, n);
}

#if defined(__x86_64__) || defined(__i386__)
// AVX without FMA: the products and sums stay unfused, as in the baseline.
__attribute__ ((target ("avx"))) void addBleedAvx (float* out, const float* const* sources, const float* gains,
                                                   std::size_t count, int n) noexcept
{
    addBleedLanes (out, sources, gains, count, n);
}

void addBleed (float* out, const float* const* sources, const float* gains, std::size_t count, int n) noexcept
{
    // The processor is asked once, at the first call; later calls reuse the answer.
    static const bool avx = __builtin_cpu_supports ("avx");
    (avx ? addBleedAvx : addBleedBaseline) (out, sources, gains, count, n);
}
#else
void addBleed (float* out, const float* const* sources, const float* gains, std::size_t count, int n) noexcept
{
    addBleedBaseline (out, sources, gains, count, n);
}
#endif

// A null buffer passes, so callers can list the second signal of pieces that have none.
bool allFinite (std::initializer_list<const float*> buffers, int n) noexcept
{
    return std::all_of (buffers.begin(), buffers.end(),
                        [n] (const float* b) { return b == nullptr || allFinite (b, n); });
}
} // namespace

void DrumKit::render (float* left, float* right, int n) noexcept
{
    n = std::min (n, maximumBlockSize);
    // Before prepare the ring length is 0 and there are no buffers to render into; left and right
    // are then left untouched.
    if (n <= 0 || ringLength == 0)
        return;
    renderPieces (n);
    // Must come before readPaths, because ring delays count back from the end of the last write.
    writeRings (n);

    // readPaths adds into the microphones, so channels 14 to 17 have to start from zero; the close
    // channels are overwritten by the copy below.
    microphones.clear (0, n);
    for (int c = 0; c < closeChannelCount; ++c)
    {
        const auto channel = static_cast<Channel> (c);
        const auto piece = static_cast<int> (*pieceForChannel (channel));
        // Kick and snare have two close microphones each: kickOut and snareBottom take the second
        // signal, the other channels the first.
        const int which = channel == Channel::kickOut || channel == Channel::snareBottom ? 1 : 0;
        microphones.copyFrom (c, 0, pieceBuffers, 3 * piece + which, 0, n);
    }
    // Bleed joins the close signal before the filters, so both are coloured by the same
    // microphone.
    readPaths (n);

    std::array<ChainJob<7>, closeChannelCount> filters;
    for (int c = 0; c < closeChannelCount; ++c)
        filters[static_cast<std::size_t> (c)] =
            closeMics[static_cast<std::size_t> (c)].filterJob (microphones.getWritePointer (c));
    // Runs the filter chains of all close channels in one call; the gain and the channel's own
    // filter then work in place on the result.
    runChains (filters.data(), filters.size(), n);
    for (int c = 0; c < closeChannelCount; ++c)
    {
        float* channel = microphones.getWritePointer (c);
        closeMics[static_cast<std::size_t> (c)].applyGain (channel, n);
        static constexpr std::size_t first = 0;
        channelFilters[static_cast<std::size_t> (c)].process (&first, 1, channel, n);
    }

    const RoomStage::Mix mix { settings.ohAmbience, settings.roomCompression, settings.roomDistance };
    // Channels 14 to 17 already hold the delayed paths from readPaths when the room stage gets
    // them.
    roomStage.process (overheadFeed.getReadPointer (0), roomFeed.getReadPointer (0), microphones.getWritePointer (14),
                       microphones.getWritePointer (15), microphones.getWritePointer (16),
                       microphones.getWritePointer (17), n, mix);

    Mixer::Inputs inputs;
    for (int c = 0; c < 18; ++c)
        inputs.buffers[static_cast<std::size_t> (c)] = microphones.getWritePointer (c);
    mixer.mix (inputs, left, right, n);

    // Every stage recovers from a non-finite value by itself, but the chunk that met one is
    // never passed on: its non-finite samples are silenced.
    for (float* side : { left, right })
        if (!allFinite (side, n))
            for (int k = 0; k < n; ++k)
                side[k] = std::isfinite (side[k]) ? side[k] : 0.0f;
}

void DrumKit::renderPieces (int n) noexcept
{
    // Clears the rows of silent pieces too: their far signal is still written to the rings, where
    // zeros must replace the old sound.
    pieceBuffers.clear (0, n);
    sympathy.clear (0, n);
    overheadFeed.clear (0, n);
    roomFeed.clear (0, n);
    sampledOverheads.clear (0, n);
    bool sympathyWritten = false;

    for (const Piece piece : renderOrder)
    {
        const auto p = index (piece);
        const int base = 3 * static_cast<int> (p);
        float* close = pieceBuffers.getWritePointer (base);
        float* second =
            piece == Piece::kick || piece == Piece::snare ? pieceBuffers.getWritePointer (base + 1) : nullptr;
        float* far = pieceBuffers.getWritePointer (base + 2);
        PieceBuffers buffers { close, second, far, nullptr, nullptr, nullptr };

        bool sympathetic = false;
        if (piece == Piece::snare && sympathyWritten)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (sympathy.getReadPointer (0), n);
            // Toms and kick wake a resting snare only when their summed far signal peaks above
            // 0.0001, or -80 dB. A peak of 0.0002 renders the snare; one of 0.00005 leaves it
            // asleep.
            if (std::max (std::abs (range.getStart()), std::abs (range.getEnd())) > 0.0001f)
            {
                sympathetic = true;
                buffers.sympatheticInput = sympathy.getReadPointer (0);
            }
        }

        KitInstrument& model = *models[p];
        bool sounded = false, rendered = false;
        // Both instruments are asked whether they are active, not which one strokes go to: after
        // the choice flips, the old one can ring out while the new one plays.
        if (model.isActive() || sympathetic)
        {
            model.render (buffers, n);
            sounded = model.isActive();
            rendered = true;
        }
        if (auto& recording = measured[p]; recording != nullptr && recording->isActive())
        {
            recording->render (buffers, n);
            sounded = rendered = true;
        }

        // A piece whose state turned NaN or infinite starts again from rest, and that chunk of it
        // reaches no microphone, bleed or room.
        if (rendered && !allFinite ({ close, second, far }, n))
        {
            silencePiece (p, n);
            // The buffers are zero now, so the calibration below has nothing to work on.
            sounded = false;
        }

        Calibration& cal = calibration[p];
        // The filters and gains run only for a sounding piece that has a body, a gain other than 1
        // or cascades. The far signal gets its own filter and farFactor on top of the common gain.
        if (sounded && (bodyFlags[p] || cal.gain != 1.0f || cal.cascadesOn))
        {
            if (cal.cascadesOn)
            {
                cal.runCascade (0, close, n);
                if (second != nullptr)
                    cal.runCascade (1, second, n);
                cal.runCascade (2, far, n);
            }
            juce::FloatVectorOperations::multiply (close, cal.gain, n);
            if (second != nullptr)
                juce::FloatVectorOperations::multiply (second, cal.gain, n);
            cal.runFarFilter (far, n);
            juce::FloatVectorOperations::multiply (far, cal.gain * cal.farFactor, n);
        }

        if (auto& recorded = sampled[p]; recorded != nullptr && recorded->isActive())
        {
            // The sampled cymbal renders apart and is added after the calibration, so the gain and
            // cascades meant for the other instruments do not touch it. Its far signal has a
            // factor of its own, sampledFarFactor.
            sampledScratch.clear (0, n);
            recorded->render ({ sampledScratch.getWritePointer (0), nullptr, sampledScratch.getWritePointer (1),
                                nullptr, sampledScratch.getWritePointer (2), sampledScratch.getWritePointer (3) },
                              n);
            if (!allFinite ({ sampledScratch.getReadPointer (0), sampledScratch.getReadPointer (1),
                              sampledScratch.getReadPointer (2), sampledScratch.getReadPointer (3) },
                            n))
            {
                // Only the sampled instrument restarts; what the model or the recording put into
                // the piece's buffers is kept.
                recorded->reset();
                sampledScratch.clear (0, n);
            }
            juce::FloatVectorOperations::add (close, sampledScratch.getReadPointer (0), n);
            juce::FloatVectorOperations::addWithMultiply (far, sampledScratch.getReadPointer (1), cal.sampledFarFactor,
                                                          n);
            // Scratch rows 2 and 3 are the recording's left and right overheads. They are gathered
            // over all sampled cymbals and join channels 14 and 15 in readPaths.
            for (int side = 0; side < 2; ++side)
                juce::FloatVectorOperations::add (sampledOverheads.getWritePointer (side),
                                                  sampledScratch.getReadPointer (2 + side), n);
            sounded = true;
        }

        // Collects what the snare wires answer to, after calibration, so the threshold above sees
        // the levels the kit plays with.
        if (piece == Piece::kick || (piece >= Piece::tom1 && piece <= Piece::tom4))
        {
            juce::FloatVectorOperations::add (sympathy.getWritePointer (0), far, n);
            sympathyWritten = true;
        }
        juce::FloatVectorOperations::add (overheadFeed.getWritePointer (0), far, n);
        // The same roomFactor scales the room microphones' gains in setSettings, which keeps a
        // piece's share in feed and paths alike.
        juce::FloatVectorOperations::addWithMultiply (roomFeed.getWritePointer (0), far, cal.roomFactor, n);
        if (sounded)
            silence[p] = 0;
    }
}

// Leaves a sampled cymbal alone: it has its own check in renderPieces.
void DrumKit::silencePiece (std::size_t p, int n) noexcept
{
    models[p]->reset();
    if (measured[p] != nullptr)
        measured[p]->reset();
    for (int which = 0; which < 3; ++which)
        pieceBuffers.clear (3 * static_cast<int> (p) + which, 0, n);
}

void DrumKit::writeRings (int n) noexcept
{
    for (std::size_t p = 0; p < pieceCount; ++p)
    {
        const float* far = pieceBuffers.getReadPointer (3 * static_cast<int> (p) + 2);
        rings[p].write (far, n);
        // With a ring of 4096 and chunks of 512, the chunk in which a piece last sounds ends at
        // 512, and seven silent chunks later the count is 4096. The cap keeps it from growing
        // without end.
        silence[p] = std::min (ringLength, silence[p] + n);
    }
}

void DrumKit::readPaths (int n) noexcept
{
    // Gathers the pieces that can be heard on this path, packed to the front of both arrays, then
    // adds them in one pass. A piece is left out when its count is full or its gain is 0.
    auto readInto = [this, n] (float* out, const MicPaths& paths, bool skipSampled)
    {
        std::array<const float*, pieceCount> sources {};
        std::array<float, pieceCount> gains {};
        std::size_t count = 0;
        for (std::size_t p = 0; p < pieceCount; ++p)
        {
            const float gain = paths.gains[p];
            // A sampled cymbal's overheads are its own stereo recording.
            if (silence[p] >= ringLength || gain == 0.0f || (skipSampled && sampled[p] != nullptr))
                continue;
            // The ring returns one unbroken stretch, so the pointer can go straight to addBleed
            // without a copy.
            sources[count] = rings[p].read (paths.delays[p], n);
            gains[count++] = gain;
        }
        addBleed (out, sources.data(), gains.data(), count, n);
    };
    for (int c = 0; c < closeChannelCount; ++c)
        readInto (microphones.getWritePointer (c), routing.closeMics[static_cast<std::size_t> (c)], false);
    for (int side = 0; side < 2; ++side)
    {
        // The overheads leave out the rings of sampled cymbals, which would otherwise be heard
        // twice; close and room microphones still take them.
        readInto (microphones.getWritePointer (14 + side), routing.overheads[static_cast<std::size_t> (side)], true);
        juce::FloatVectorOperations::add (microphones.getWritePointer (14 + side),
                                          sampledOverheads.getReadPointer (side), n);
        readInto (microphones.getWritePointer (16 + side), routing.roomMics[static_cast<std::size_t> (side)], false);
    }
}
} // namespace nq::drums
