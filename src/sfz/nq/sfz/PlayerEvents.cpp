/*
 * Applies single events to the regions and voices on behalf of render(). Note-ons and controller
 * changes walk the regions, and those that match go to startVoice(), which chokes, enforces the
 * polyphony limits and then asks freeVoice() for a voice. A note-off releases the note's voices
 * and then starts the regions that sound on release. While the sustain pedal is down, voices and
 * trigger=release regions are parked instead, and sustainPedal() lets them go when it lifts.
 */
#include "nq/sfz/Player.h"

#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include "nq/sfz/RegionTrigger.h"

#include <algorithm>
#include <cmath>

namespace nq::sfz
{
void Player::apply (const Event& e) noexcept
{
    switch (e.type)
    {
        case Event::Type::noteOn: noteOn (e.number, e.value); return;
        case Event::Type::noteOff: noteOff (e.number); return;
        case Event::Type::controller: controller (e.number, static_cast<float> (e.value)); return;
        case Event::Type::pitchWheel: state.pitchBend = e.value; return;
        case Event::Type::allSoundOff: allSoundOff(); return;
    }
}

float Player::nextRandom() noexcept
{
    // A fixed seed makes every run choose the same regions.
    randomState = dsp::generators::Xorshift32::advance (randomState);
    return static_cast<float> (dsp::generators::toUnit24 (randomState));
}

void Player::noteOn (int note, int velocity) noexcept
{
    // Counted before this key is marked as down, so the first key of a phrase sees 0.
    int others = 0;
    for (bool down : keyDown)
        others += down ? 1 : 0;
    keyDown[static_cast<std::size_t> (note)] = true;
    noteVelocity[static_cast<std::size_t> (note)] = velocity;
    // The clock moves only at the end of render(), so this is the start of the block, not the
    // exact frame.
    noteOnTime[static_cast<std::size_t> (note)] = clock;
    if (instrument == nullptr)
        return;

    // Done before the regions are tested, so a switch key already selects for its own note.
    if (note >= keyswitchLow && note <= keyswitchHigh)
        lastKeyswitch = note;

    // One random draw serves all regions, so regions that split the range between them judge the
    // same number.
    NoteContext context { note, velocity, nextRandom(), lastKeyswitch, others, &state.controllers };
    const auto& regions = instrument->regions;
    for (std::size_t i = 0; i < regions.size(); ++i)
    {
        const auto& r = regions[i];
        if (r.isReleaseTriggered() || r.isCcTriggered() || !coversNote (r, note, velocity) ||
            !meetsConditions (r, context))
            continue;
        // Counts each matching note, whether or not the region then sounds. With seqLength 3 and
        // seqPosition 2, the counts 0, 1, 2 give positions 1, 2, 3, so the region's turn comes at
        // the second note and every third after it.
        const int seen = roundRobin[i]++;
        if (seen % r.seqLength + 1 != r.seqPosition || !coversRandom (r, context.random))
            continue;
        startVoice (static_cast<int> (i), note, velocity, 1.0f);
    }
}

void Player::noteOff (int note) noexcept
{
    keyDown[static_cast<std::size_t> (note)] = false;
    if (instrument == nullptr)
        return;
    for (auto& v : voices)
    {
        // Voices whose key was released earlier are skipped, such as those already waiting for the
        // pedal from a previous strike.
        if (!v.isActive() || v.getNote() != note || !v.noteIsHeld)
            continue;
        v.noteIsHeld = false;
        if (pedalDown)
            v.heldByPedal = true;
        else
            v.release();
    }
    startReleaseTriggers (note, false);
}

// Runs at the key's release and, for a parked note, again when the pedal lifts. The second pass
// takes trigger=release only, since the other regions had their turn in the first. Needs an
// instrument; the callers check for it.
void Player::startReleaseTriggers (int note, bool pedalReleased) noexcept
{
    const int velocity = noteVelocity[static_cast<std::size_t> (note)];
    const double seconds = static_cast<double> (clock - noteOnTime[static_cast<std::size_t> (note)]) / state.sampleRate;
    NoteContext context { note, velocity, nextRandom(), lastKeyswitch, 0, &state.controllers };
    const auto& regions = instrument->regions;
    for (std::size_t i = 0; i < regions.size(); ++i)
    {
        const auto& r = regions[i];
        if (!r.isReleaseTriggered() || !coversNote (r, note, velocity))
            continue;
        // trigger=release waits for the pedal; release_key sounds at the key's release only.
        if (r.trigger == Trigger::release && pedalDown)
        {
            pendingReleaseTriggers.set (static_cast<std::size_t> (note));
            continue;
        }
        if (pedalReleased && r.trigger != Trigger::release)
            continue;
        context.otherKeysDown = 0;
        if (!meetsConditions (r, context))
            continue;
        const int seen = roundRobin[i]++;
        if (seen % r.seqLength + 1 != r.seqPosition || !coversRandom (r, context.random))
            continue;
        // rtDecay is in dB per second since the note-on: 6 over 2 seconds gives 10^(-12/20), about
        // 0.25.
        const float gain = std::pow (10.0f, -r.rtDecay * static_cast<float> (seconds) / 20.0f);
        startVoice (static_cast<int> (i), note, velocity, gain);
    }
}

void Player::controller (int number, float value) noexcept
{
    if (number < 0 || number >= numControllers)
        return;
    const float old = state.controllers[static_cast<std::size_t> (number)];
    // Stored before any region is tested, so voices started below already read the new value.
    state.controllers[static_cast<std::size_t> (number)] = value;
    if (instrument == nullptr)
        return;

    const auto& regions = instrument->regions;
    for (std::size_t i = 0; i < regions.size(); ++i)
        if (regions[i].isCcTriggered() && entersTriggerRange (regions[i], number, old, value))
            startVoice (static_cast<int> (i), regions[i].pitchKeycenter, 127, 1.0f);

    if (number == 64)
        sustainPedal (value >= 64.0f);
}

void Player::sustainPedal (bool down) noexcept
{
    if (down == pedalDown)
        return;
    // Set before the parked notes are handled, or startReleaseTriggers() would park them again.
    pedalDown = down;
    if (down)
        return;
    for (auto& v : voices)
        if (v.isActive() && v.heldByPedal)
        {
            v.heldByPedal = false;
            v.release();
        }
    for (int note = 0; note < 128; ++note)
        if (pendingReleaseTriggers.test (static_cast<std::size_t> (note)))
        {
            pendingReleaseTriggers.reset (static_cast<std::size_t> (note));
            // A key that is down again gets its release sound from its own note-off.
            if (!keyDown[static_cast<std::size_t> (note)])
                startReleaseTriggers (note, true);
        }
}

// Keys and pedal keep their state, but parked triggers are cleared so that lifting the pedal later
// starts nothing.
void Player::allSoundOff() noexcept
{
    for (auto& v : voices)
        v.fastRelease();
    pendingReleaseTriggers.reset();
}

void Player::startVoice (int regionIndex, int note, int velocity, float gain) noexcept
{
    const auto& r = instrument->regions[static_cast<std::size_t> (regionIndex)];

    // Chokes: voices whose off_by names this region's group.
    if (r.group != 0)
        for (auto& v : voices)
            if (v.isActive() && !v.isFading() && v.getRegion()->offBy == r.group)
                v.choke();

    // Makes room for one more voice by fading the oldest until fewer than maximum remain. A
    // negative maximum means no limit; 0 fades all of the kind and refuses the new voice. The loop
    // ends only because fastRelease() leaves a voice fading or inactive, and so no longer counted.
    const auto limit = [this] (int maximum, auto&& sameKind)
    {
        if (maximum < 0)
            return true;
        for (;;)
        {
            int count = 0;
            Voice* oldest = nullptr;
            for (auto& v : voices)
                if (v.isActive() && !v.isFading() && sameKind (v))
                {
                    ++count;
                    if (oldest == nullptr || v.getAge() < oldest->getAge())
                        oldest = &v;
                }
            if (count < maximum)
                return true;
            if (oldest == nullptr)
                return false;
            oldest->fastRelease();
        }
    };
    // Group 0 means no group: the limit then counts voices of this region alone, while a real
    // group shares it among its regions.
    const bool inGroup = r.group != 0;
    if (!limit (r.polyphony, [&] (const Voice& v)
                { return inGroup ? v.getRegion()->group == r.group : v.getRegionIndex() == regionIndex; }))
        return;
    if (!limit (r.notePolyphony,
                [&] (const Voice& v) { return v.getNote() == note && v.getRegion()->group == r.group; }))
        return;

    if (auto* voice = freeVoice())
        voice->start (r, regionIndex, note, velocity, gain, startCount++, state);
}

// Of 96 voices with a limit of 64, the 65th note fades one live voice and takes an idle spare.
// With no spare left, the oldest fading voice is cut at once.
Voice* Player::freeVoice() noexcept
{
    int live = 0;
    Voice* oldestLive = nullptr;
    Voice* oldestFading = nullptr;
    Voice* idle = nullptr;
    for (auto& v : voices)
    {
        if (!v.isActive())
        {
            idle = idle == nullptr ? &v : idle;
            continue;
        }
        if (v.isFading())
        {
            if (oldestFading == nullptr || v.getAge() < oldestFading->getAge())
                oldestFading = &v;
            continue;
        }
        ++live;
        // Released voices go first, then the oldest.
        if (oldestLive == nullptr || (v.isReleased() && !oldestLive->isReleased()) ||
            (v.isReleased() == oldestLive->isReleased() && v.getAge() < oldestLive->getAge()))
            oldestLive = &v;
    }
    if (live >= maxVoices && oldestLive != nullptr)
    {
        oldestLive->fastRelease();
        // If the voice ended at once instead of fading, it can serve the new note itself.
        if (!oldestLive->isActive())
            idle = idle == nullptr ? oldestLive : idle;
    }
    if (idle == nullptr && oldestFading != nullptr)
    {
        oldestFading->stop();
        idle = oldestFading;
    }
    return idle;
}
} // namespace nq::sfz
