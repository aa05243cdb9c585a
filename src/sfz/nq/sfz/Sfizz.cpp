/*
 * Passes each call on to the Player it owns, which does the loading, queueing and rendering. The
 * event methods first bring their arguments into range: a note or controller number outside 0 to
 * 127 drops the event, while values and delays are clamped. What they queue takes effect in a
 * later renderBlock.
 */
#include "nq/sfz/Sfizz.h"

#include "nq/sfz/Player.h"

#include <algorithm>

namespace nq::sfz
{
Sfizz::Sfizz() : player (std::make_unique<Player>()) {}
// Defined here, where Player is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
Sfizz::~Sfizz() = default;

void Sfizz::setNumVoices (int numVoices) { player->setNumVoices (numVoices); }
int Sfizz::getNumVoices() const noexcept { return player->getNumVoices(); }
void Sfizz::setSampleRate (float sampleRate) { player->setSampleRate (sampleRate); }
void Sfizz::setSamplesPerBlock (int samplesPerBlock) { player->setSamplesPerBlock (samplesPerBlock); }
// A null text pointer means "read the file at path". loadSfzString passes a pointer even for an
// empty string, so the two cases stay distinct.
bool Sfizz::loadSfzFile (const std::string& path) { return player->load (path, nullptr); }
bool Sfizz::loadSfzString (const std::string& path, const std::string& text) { return player->load (path, &text); }
int Sfizz::getNumRegions() const noexcept { return player->getNumRegions(); }
int Sfizz::getNumDroppedRegions() const noexcept { return player->getDroppedSamples().regions; }
std::string Sfizz::getFirstDroppedSample() const { return player->getDroppedSamples().firstSample; }
bool Sfizz::isFirstDroppedSampleMissing() const noexcept { return player->getDroppedSamples().firstIsMissing; }
int Sfizz::getNumActiveVoices() const noexcept { return player->getNumActiveVoices(); }
std::int64_t Sfizz::getNumUnderruns() const noexcept { return player->getNumUnderruns(); }
void Sfizz::setFreewheeling (bool freewheeling) noexcept { player->setFreewheeling (freewheeling); }

namespace
{
int clamp7 (int value) noexcept { return std::clamp (value, 0, 127); }
// An event cannot act before the block starts, so a negative delay becomes 0.
int delayOf (int delay) noexcept { return std::max (0, delay); }
} // namespace

void Sfizz::noteOn (int delay, int noteNumber, int velocity) noexcept
{
    if (noteNumber < 0 || noteNumber > 127)
        return;
    // As in MIDI, a note-on with velocity 0 is a note-off. Negative velocities go the same way, so
    // the clamp below only ever lowers values above 127.
    if (velocity <= 0)
        return noteOff (delay, noteNumber, 0);
    player->queue ({ delayOf (delay), Event::Type::noteOn, noteNumber, clamp7 (velocity) });
}

void Sfizz::noteOff (int delay, int noteNumber, int velocity) noexcept
{
    if (noteNumber >= 0 && noteNumber <= 127)
        player->queue ({ delayOf (delay), Event::Type::noteOff, noteNumber, clamp7 (velocity) });
}

void Sfizz::cc (int delay, int ccNumber, int ccValue) noexcept
{
    if (ccNumber >= 0 && ccNumber < 128)
        player->queue ({ delayOf (delay), Event::Type::controller, ccNumber, clamp7 (ccValue) });
}

void Sfizz::pitchWheel (int delay, int value) noexcept
{
    // The wheel has no number, so that field is 0. The range is lopsided: 8192 becomes 8191, while
    // -8192 passes unchanged.
    player->queue ({ delayOf (delay), Event::Type::pitchWheel, 0, std::clamp (value, -8192, 8191) });
}

void Sfizz::channelAftertouch (int delay, int value) noexcept
{
    player->queue ({ delayOf (delay), Event::Type::controller, channelAftertouchCc, clamp7 (value) });
}

void Sfizz::polyAftertouch (int delay, int noteNumber, int value) noexcept
{
    // The note number only decides whether the event is accepted; the queued controller event
    // carries just the pressure value.
    if (noteNumber >= 0 && noteNumber <= 127)
        player->queue ({ delayOf (delay), Event::Type::controller, polyAftertouchCc, clamp7 (value) });
}

void Sfizz::allSoundOff() noexcept { player->queueAllSoundOff(); }

void Sfizz::renderBlock (float** outputs, std::size_t frames, int numOutputs) noexcept
{
    player->render (outputs, frames, numOutputs);
}
} // namespace nq::sfz
