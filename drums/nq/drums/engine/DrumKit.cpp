/*
 * Builds the pieces' instruments, keeps them configured and turns notes, pedal and pressure into
 * strikes, pedal moves and chokes. A piece can hold up to three instruments: a model, a measured
 * recording and a sampled cymbal. strikeZone picks one of them per stroke, while settings, chokes
 * and resets go to each that exists. prepare sizes the buffers and rings, calibrates and marks the
 * routing stale; setSettings has to follow it, since the routing is computed there. The silence
 * counters tell the renderer which rings may still hold sound.
 */
#include "nq/drums/engine/DrumKit.h"

#include "nq/drums/content/BodyLibrary.h"
#include "nq/drums/content/MeasurementLibrary.h"
#include "nq/drums/content/SampleLibrary.h"
#include "nq/drums/model/Cymbal.h"
#include "nq/drums/model/MembraneDrum.h"
#include "nq/drums/model/Percussion.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
double stickSpeed (float velocity, float curve) noexcept
{
    const double v = std::clamp (static_cast<double> (velocity), 0.0, 1.0);
    // Velocity 0 still moves at 0.3 m/s and velocity 1 reaches 10. With curve 1, velocity 0.5
    // gives 0.3 + 9.7 · 0.354, about 3.7 m/s.
    return 0.3 + 9.7 * std::pow (v, 1.5 * static_cast<double> (curve));
}

DrumKit::DrumKit()
{
    models[index (Piece::kick)] = std::make_unique<MembraneDrum> (Family::kick, 0);
    models[index (Piece::snare)] = std::make_unique<MembraneDrum> (Family::snare, 0);
    // Relies on tom1 to tom4 being consecutive in Piece, as does the range check for the toms in
    // renderPieces.
    for (int t = 0; t < 4; ++t)
        models[index (Piece::tom1) + static_cast<std::size_t> (t)] = std::make_unique<MembraneDrum> (Family::tom, t);
    models[index (Piece::hihat)] = std::make_unique<Cymbal> (Piece::hihat, Family::hihat);
    for (const Piece piece : { Piece::crash1, Piece::crash2, Piece::fx, Piece::ride })
        models[index (piece)] = std::make_unique<Cymbal> (piece, Family::cymbal);
    auto perc = std::make_unique<Percussion>();
    perc->seed (0x51ED270Bu);
    models[index (Piece::perc)] = std::move (perc);

    // Recorded samples, when the user installed them, play the hi-hat and the crashes and ride.
    for (const Piece piece : { Piece::hihat, Piece::crash1, Piece::crash2, Piece::ride })
        if (auto samples = SampleLibrary::load (piece))
            sampled[index (piece)] =
                std::make_unique<SampledCymbal> (piece, pieceInfo (piece).family, std::move (samples));

    for (const Piece piece : allPieces)
    {
        const auto p = index (piece);
        bodyFlags[p] = BodyLibrary::load (piece) != nullptr;
        measuredData[p] = MeasurementLibrary::load (piece);
        if (measuredData[p] != nullptr)
            measured[p] = std::make_unique<MeasuredInstrument> (piece, *measuredData[p]);
        // The choice until the first setSettings, which also weighs the user's preference. A body
        // rules the recording out in both places.
        recordingPlays[p].store (measured[p] != nullptr && !bodyFlags[p], std::memory_order_relaxed);
    }
}

DrumKit::~DrumKit() = default;

void DrumKit::setKernelPath (dsp::modal::KernelPath path) noexcept
{
    for (auto& model : models)
        model->setKernelPath (path);
    for (auto& instrument : measured)
        if (instrument != nullptr)
            instrument->setKernelPath (path);
    for (auto& instrument : sampled)
        if (instrument != nullptr)
            instrument->setKernelPath (path);
}

juce::String DrumKit::bodySource (Piece piece) const
{
    // The model's own credit wins; the library's is the fallback when the model names none.
    if (auto source = models[index (piece)]->bodySource(); source.isNotEmpty())
        return source;
    const auto data = BodyLibrary::load (piece);
    return data != nullptr ? data->source : juce::String();
}

void DrumKit::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    // render cuts every chunk to this size, so it bounds each buffer below and the blocks the
    // rings take.
    maximumBlockSize = std::max (64, blockSize);
    for (auto& model : models)
        model->prepare (sampleRate);
    for (auto& instrument : sampled)
        if (instrument != nullptr)
            instrument->prepare (sampleRate);
    for (auto& instrument : measured)
        if (instrument != nullptr)
            instrument->prepare (sampleRate);
    for (auto& mic : closeMics)
        mic.prepare (sampleRate);

    // Three rows per piece, in the order close, second, far: row 3p + 2 is the far signal of piece
    // p.
    pieceBuffers.setSize (3 * pieceCount, maximumBlockSize);
    microphones.setSize (18, maximumBlockSize);
    sympathy.setSize (1, maximumBlockSize);
    overheadFeed.setSize (1, maximumBlockSize);
    roomFeed.setSize (1, maximumBlockSize);
    sampledScratch.setSize (4, maximumBlockSize);
    sampledOverheads.setSize (2, maximumBlockSize);
    for (auto* buffer :
         { &pieceBuffers, &microphones, &sympathy, &overheadFeed, &roomFeed, &sampledScratch, &sampledOverheads })
        buffer->clear();

    // Room for a full block read up to 50 ms late: at 48 kHz with blocks of 512 that is 2912
    // samples, which the ring rounds up to 4096.
    const int needed = maximumBlockSize + static_cast<int> (0.05 * sampleRate);
    for (auto& ring : rings)
        ring.prepare (needed, maximumBlockSize);
    ringLength = rings[0].length();
    // Full counters mark the rings as empty, so readPaths skips a piece until it first sounds.
    silence.fill (ringLength);

    roomStage.prepare (sampleRate, maximumBlockSize);
    mixer.prepare (sampleRate, maximumBlockSize);
    // Needs the new sample rate, and leaves the routing to be rebuilt by the next setSettings,
    // because the routing depends on both the rate and the calibration.
    calibrateFar();
}

void DrumKit::calibrateFar() noexcept
{
    for (const Piece piece : allPieces)
        calibration[index (piece)] = calibrationFor (piece, bodyFlags[index (piece)], sampleRate);
    for (auto& filter : channelFilters)
    {
        filter.setCoefficients (0, {});
        filter.reset();
    }
    // -1 differs from noKickBody (-2), so the call below does not return early even for a kick
    // without a body, and the filters are set for the new rate.
    matchedKickVariant = -1;
    updateKickMatch();
    routingValid = false;
}

void DrumKit::updateKickMatch() noexcept
{
    // The kick bodies were recorded through microphones of their own; the first one's is matched here.
    const bool body = bodyFlags[index (Piece::kick)];
    const int variant = body ? models[index (Piece::kick)]->bodyVariant() : noKickBody;
    // setSettings calls this every time; the match is worked out again only when the variant
    // differs.
    if (variant == matchedKickVariant)
        return;
    matchedKickVariant = variant;
    const auto match = body ? kickMatchFor (variant, sampleRate) : KickMatch {};
    channelFilters[static_cast<std::size_t> (Channel::kickIn)].setCoefficients (0, match.kickIn);
    channelFilters[static_cast<std::size_t> (Channel::kickOut)].setCoefficients (0, match.kickOut);
}

void DrumKit::setSettings (const KitSettings& next) noexcept
{
    settings = next;
    // Instruments not chosen now are configured too, so a later flip of the choice finds them up
    // to date and one still ringing follows the settings.
    for (std::size_t p = 0; p < pieceCount; ++p)
    {
        // The recording plays when the user prefers it and there is one; every instrument stays configured.
        const bool recording = measured[p] != nullptr && settings.pieces[p].preferMeasured && !bodyFlags[p];
        // Relaxed order is enough: the flag publishes no other data, and both instruments exist
        // whichever way it reads.
        recordingPlays[p].store (recording, std::memory_order_relaxed);
        if (measured[p] != nullptr)
            measured[p]->configure (settings.pieces[p]);
        models[p]->setReference (settings.references[p]);
        models[p]->configure (settings.pieces[p]);
        if (sampled[p] != nullptr)
        {
            sampled[p]->setReference (settings.references[p]);
            sampled[p]->configure (settings.pieces[p]);
        }
    }
    // Comes after the loop above, so the body variant is asked of a kick model that already has
    // the new settings.
    updateKickMatch();
    for (int c = 0; c < closeChannelCount; ++c)
    {
        const auto i = static_cast<std::size_t> (c);
        // The type arrives as a plain integer; clamping keeps the cast within 0 to 4.
        const auto type = static_cast<MicType> (std::clamp (settings.closeMicTypes[i], 0, 4));
        // A body was recorded through a microphone of its own: only the difference to it colours the channel.
        if (bodyFlags[index (*pieceForChannel (static_cast<Channel> (c)))])
            closeMics[i].configureRecorded (type, settings.mics.closeDistances[i], settings.referenceMicDistances[i],
                                            static_cast<MicType> (std::clamp (settings.referenceMicTypes[i], 0, 4)));
        else
            closeMics[i].configure (type, settings.mics.closeDistances[i], settings.referenceMicDistances[i]);
    }
    // Computed only when the microphone setup changed or prepare invalidated it; the other
    // settings do not touch the routing.
    if (!routingValid || !(settings.mics == routedSetup))
    {
        routing = computeRouting (settings.mics, sampleRate);
        // Multiplies in place, which is right only on gains fresh from computeRouting. Run again
        // on the same routing, it would apply roomFactor twice.
        for (auto& room : routing.roomMics)
            for (std::size_t p = 0; p < pieceCount; ++p)
                room.gains[p] *= calibration[p].roomFactor;
        routedSetup = settings.mics;
        routingValid = true;
    }
    for (int c = 0; c < channelCount; ++c)
        mixer.setChannel (static_cast<Channel> (c), settings.channels[static_cast<std::size_t> (c)]);
    for (std::size_t s = 0; s < settings.effects.size(); ++s)
        mixer.setEffects (s, settings.effects[s]);
    mixer.setMasterDb (settings.masterVolume);
}

void DrumKit::noteOn (int note, float velocity) noexcept
{
    // A note without a zone is ignored.
    if (const auto zone = zoneForNote (note))
        strikeZone (*zone, velocity);
}

void DrumKit::strikeZone (const Zone& zone, float v) noexcept
{
    // A choke is no stroke: it leaves the silence counter and the hit display value alone.
    if (zone.articulation == Articulation::choke)
    {
        chokePiece (zone.piece);
        return;
    }
    const float curve = settings.velocityCurve;
    // The curve bends level and speed separately, and stickSpeed takes the raw velocity because it
    // applies the curve itself. Velocity 0.5 with curve 2 gives level 0.25 and speed 0.3 + 9.7 ·
    // 0.125, about 1.5 m/s.
    const float level = curve == 1.0f ? v : std::pow (std::clamp (v, 0.0f, 1.0f), curve);
    Strike strike;
    strike.level = level;
    strike.speed = stickSpeed (v, curve);
    strike.articulation = zone.articulation;
    strike.position = zone.position;
    strike.openness = zone.openness;
    strike.note = zone.note;
    // Samples take every stroke of their piece; a recording takes the notes it has, the model the rest.
    const auto p = index (zone.piece);
    const bool recorded = playsRecording (p) && measuredData[p]->zoneFor (zone.note) != nullptr;
    if (sampled[p] != nullptr)
        sampled[p]->strike (strike);
    else if (recorded)
        measured[p]->strike (strike);
    else
        models[p]->strike (strike);
    // Marks the piece as sounding, so readPaths does not skip its ring.
    silence[index (zone.piece)] = 0;
    auto& hit = hits[index (zone.piece)];
    float stored = hit.load();
    // An atomic maximum against readHit on another thread. A failed exchange reloads stored, so if
    // readHit has just cleared the value to 0 the loop tries again and this stroke is not lost.
    while (stored < v && !hit.compare_exchange_weak (stored, v))
    {
    }
}

void DrumKit::chokePiece (Piece piece) noexcept
{
    // All of the piece's instruments are choked, not just the one strokes go to now: another may
    // still ring from before the choice changed.
    models[index (piece)]->choke();
    if (auto& recorded = measured[index (piece)])
        recorded->choke();
    if (auto& recorded = sampled[index (piece)])
        recorded->choke();
}

void DrumKit::controller (int number, int value) noexcept
{
    if (number != 4)
        return;
    // Maps 0..127 to 0..1. Each hi-hat instrument gets the position, so whichever is struck next
    // has the current pedal.
    const float position = static_cast<float> (value) / 127.0f;
    models[index (Piece::hihat)]->setPedal (position);
    if (auto& recorded = measured[index (Piece::hihat)])
        recorded->setPedal (position);
    if (auto& recorded = sampled[index (Piece::hihat)])
        recorded->setPedal (position);
}

void DrumKit::aftertouch (int note, int value) noexcept
{
    if (value <= 63)
        return;
    if (const auto zone = zoneForNote (note))
        chokePiece (zone->piece);
}

void DrumKit::allNotesOff() noexcept
{
    for (const Piece piece : { Piece::crash1, Piece::crash2, Piece::fx, Piece::ride, Piece::hihat })
        chokePiece (piece);
}

void DrumKit::reset() noexcept
{
    // Returns all that sounds or remembers sound to rest; settings, routing and the choice of
    // instruments stay, so no new prepare is needed.
    for (auto& model : models)
        model->reset();
    for (auto& instrument : sampled)
        if (instrument != nullptr)
            instrument->reset();
    for (auto& instrument : measured)
        if (instrument != nullptr)
            instrument->reset();
    for (auto& mic : closeMics)
        mic.reset();
    for (auto& filter : channelFilters)
        filter.reset();
    for (auto& piece : calibration)
    {
        piece.farFilter.reset();
        for (auto& cascade : piece.cascades)
            cascade.reset();
    }
    roomStage.reset();
    for (auto& ring : rings)
        ring.clear();
    // The rings now hold only zeros, and full counters let readPaths pass over them.
    silence.fill (ringLength);
}

void DrumKit::updateRoom (const RoomShape& room, const MicSetup& setup) { roomStage.updateResponses (room, setup); }
} // namespace nq::drums
