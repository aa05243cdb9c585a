/*
 * Rewrites each block sample by sample: note-ons and note-offs only change the list of held keys,
 * other events pass through, and a new step index on the beat grid starts the next note. The
 * pattern is rebuilt from the held keys at each step, so a key change is heard at the next step.
 * At most one note sounds at a time; the gate countdown, the next step or a reset ends it. prepare
 * has to run before process, as it sets the rate and the buffer room.
 */
#include "nq/plugins/midi/Arpeggiator.h"

#include "nq/dsp/generators/RandomUnit.h"

#include <algorithm>
#include <cmath>

namespace nq::plugins::midi
{

Arpeggiator::Arpeggiator()
{
    held.reserve (heldRoom);
    // the longest pattern: every held key in four octaves, up and back down
    stepPattern.reserve (heldRoom * 4 * 2);
}

juce::StringArray Arpeggiator::modeNames()
{
    return { juce::translate ("Up"), juce::translate ("Down"), juce::translate ("Up and down"),
             juce::translate ("Random"), juce::translate ("As played") };
}

void Arpeggiator::prepare (double newSampleRate, int reservedBytes)
{
    sampleRate = newSampleRate;
    block.reserve (reservedBytes);
    reset();
}

void Arpeggiator::reset() noexcept
{
    // Queued before soundingNote is cleared below; afterwards nothing would know which note to
    // end.
    if (soundingNote >= 0)
        pendingOffs.add (soundingChannel, soundingNote);

    held.clear();
    position = 0.0;
    // Differs from the step index at any position from 0 up, so the first sample there starts a
    // step.
    lastStep = -1;
    stepCounter = 0;
    soundingNote = -1;
    gateRemaining = 0;
}

std::vector<int> Arpeggiator::pattern (const Settings& settings) const
{
    std::vector<int> result;
    buildPattern (settings, result);
    return result;
}

void Arpeggiator::buildPattern (const Settings& settings, std::vector<int>& out) const
{
    out.clear();
    for (const auto& h : held)
        out.push_back (h.note);

    if (settings.mode != 4)
        std::sort (out.begin(), out.end());

    // Taken before the loop appends, so each layer copies the original keys: 60 and 64 over two
    // octaves give 60, 64, 72, 76. Copies above 127 are left out.
    const auto baseCount = out.size();
    const auto layers = std::max (1, settings.octaves);
    for (int j = 1; j < layers; ++j)
        for (size_t i = 0; i < baseCount; ++i)
            if (const auto note = out[i] + 12 * j; note <= 127)
                out.push_back (note);

    if (settings.mode == 1)
    {
        std::reverse (out.begin(), out.end());
    }
    else if (settings.mode == 2 && out.size() >= 3)
    {
        // Both ends are skipped on the way back so they do not repeat: 60, 64, 67 becomes 60, 64,
        // 67, 64. The size check keeps the unsigned start index from wrapping.
        for (auto i = out.size() - 2; i >= 1; --i)
            out.push_back (out[i]);
    }
}

int Arpeggiator::velocityFor (int note) const noexcept
{
    // Searches from the newest press back for a key whole octaves at or below the note, so an
    // octave copy gets the velocity of a key it can stem from.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        if (const auto below = note - it->note; below >= 0 && below % 12 == 0)
            return it->velocity;

    return held.front().velocity;
}

void Arpeggiator::startStep (juce::MidiBuffer& out, const Settings& settings, int sample, double samplesPerStep)
{
    buildPattern (settings, stepPattern);

    if (stepPattern.empty())
    {
        // A step with no key held rewinds the pattern, so the next keys begin at its first note.
        stepCounter = 0;
        return;
    }

    const auto size = stepPattern.size();
    int q;
    if (settings.mode == 3)
        q = stepPattern[(size_t)(dsp::generators::toUnit24 (random.next()) * (double)size)];
    else
        q = stepPattern[(size_t)(stepCounter++ % size)];

    writeNoteOn (out, channel, q, juce::jlimit (1, 127, velocityFor (q)), sample);
    soundingNote = q;
    // Kept apart from channel, which a later note-on may change before this note ends.
    soundingChannel = channel;

    const auto g = juce::jlimit (0.05, 1.0, settings.gate);
    // At 120 bpm, 48000 Hz and a quarter-beat step, 6000 samples per step and gate 0.5 give 3000.
    gateRemaining = std::max (1, juce::roundToInt (samplesPerStep * g));
}

void Arpeggiator::process (juce::MidiBuffer& midi, int numSamples, double bpm, std::optional<double> ppq,
                           const Settings& settings)
{
    auto& out = block.out();
    pendingOffs.flushInto (out);

    const auto s = std::max (settings.stepBeats, 0.03125);
    const auto b = (std::max (bpm, 1.0) / 60.0) / sampleRate;
    const auto samplesPerStep = s / b;
    auto x = ppq.value_or (position);

    auto event = midi.cbegin();
    const auto end = midi.cend();

    for (int i = 0; i < numSamples; ++i)
    {
        for (; event != end && (*event).samplePosition <= i; ++event)
        {
            const auto meta = *event;
            const auto message = meta.getMessage();

            if (isNoteOn (message))
            {
                held.push_back ({ message.getNoteNumber(), message.getVelocity() });
                channel = message.getChannel();
            }
            else if (isNoteOff (message))
            {
                const auto n = message.getNoteNumber();
                held.erase (std::remove_if (held.begin(), held.end(), [n] (const HeldNote& h) { return h.note == n; }),
                            held.end());
            }
            else
            {
                out.addEvent (meta.data, meta.numBytes, i);
            }
        }

        if (soundingNote >= 0 && --gateRemaining <= 0)
        {
            writeNoteOff (out, soundingChannel, soundingNote, i);
            soundingNote = -1;
        }

        // The small offset keeps rounding error from delaying a step: 2.9999999999 already counts
        // as step 3.
        const auto k = (juce::int64)std::floor (x / s + 1.0e-9);
        // Tests for a difference, not an increase, so a jump backwards by the host also starts a
        // step.
        if (k != lastStep)
        {
            lastStep = k;
            if (soundingNote >= 0)
            {
                writeNoteOff (out, soundingChannel, soundingNote, i);
                soundingNote = -1;
            }
            startStep (out, settings, i, samplesPerStep);
        }

        x += b;
    }

    position = numSamples > 0 ? x : ppq.value_or (position);
    block.swapInto (midi);
}

} // namespace nq::plugins::midi
