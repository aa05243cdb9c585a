/*
 * Turns a song into MIDI messages and metronome clicks, one audio block at a time. The control
 * methods only write atomics or publish a song; process picks these up at the start of a block,
 * first a new song, then a seek, then the play state, and adds the events that fall inside the
 * block. The playhead is a position in song seconds plus the indexes of the next event and beat,
 * which locate sets together. process also gathers the block's click offsets, so renderMetronome
 * has to run after it for the same block.
 */
#include "nq/plugins/player/MidiPlayer.h"

#include <algorithm>
#include <cmath>

namespace nq::plugins::player
{
namespace
{
// A message without a channel reports 0; the clamp keeps the index within 0 to 15 for the
// per-channel arrays.
std::size_t channelIndex (const juce::MidiMessage& message) noexcept
{
    return static_cast<std::size_t> (juce::jlimit (1, 16, message.getChannel()) - 1);
}
} // namespace

MidiPlayer::~MidiPlayer() = default;

void MidiPlayer::prepare (double rate) noexcept
{
    sampleRate = rate;
    // Per-sample factor that lets a click fall to 1/e in 12 ms: at 48000 Hz that is 576 samples
    // and a factor of about 0.99827. A click drops below the 0.0001 cut-off after about 110 ms.
    clickDecay = static_cast<float> (std::exp (-1.0 / (sampleRate * 0.012)));
    clickLevel = 0.0f;
}

void MidiPlayer::setSong (SongPointer song)
{
    songs.freeAcknowledged();
    // Copied first, because the argument is moved into the holder below.
    currentSong = song;
    // A song the audio thread never took comes back and goes here, on the message thread.
    songs.publish (std::make_unique<const HeldSong> (HeldSong { std::move (song) }));
    // Drops a seek still waiting from the song before, which process would otherwise apply to the
    // new one.
    seekRequest = -1.0;
    publishedPosition = 0.0;
    finished = false;
}

SongPointer MidiPlayer::getSong() const { return currentSong; }

void MidiPlayer::play() noexcept
{
    finished = false;
    playing = true;
}

void MidiPlayer::stop() noexcept
{
    playing = false;
    // Unlike a pause, this rewinds. The next process call does the actual move; the published
    // position is set at once so that a display need not wait for that block.
    seekRequest = 0.0;
    publishedPosition = 0.0;
}

void MidiPlayer::seek (double seconds) noexcept
{
    // Negative values become 0, since a negative request means no seek is waiting. Written this
    // way round, the test also turns a NaN into 0.
    const double t = seconds > 0.0 ? seconds : 0.0;
    seekRequest = t;
    publishedPosition = t;
}

void MidiPlayer::releaseHeld (juce::MidiBuffer& buffer, int sample) noexcept
{
    if (heldNotes.any())
    {
        // One bit per channel and note: channel 2, note 60 is bit 128 + 60 = 188.
        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                if (heldNotes.test (static_cast<std::size_t> ((channel - 1) * 128 + note)))
                    buffer.addEvent (juce::MidiMessage::noteOff (channel, note, static_cast<juce::uint8> (0)), sample);
        heldNotes.reset();
    }
    for (int channel = 1; channel <= 16; ++channel)
    {
        auto& used = pedalUsed[static_cast<std::size_t> (channel - 1)];
        if (!used)
            continue;
        for (int controller : { 64, 66, 67 })
            buffer.addEvent (juce::MidiMessage::controllerEvent (channel, controller, 0), sample);
        used = false;
    }
}

// Sends nothing itself, so callers release held notes first. The lower bound keeps events exactly
// at the target: with events at 1, 2, 2 and 3 seconds, locating 2 makes index 1 the next event.
void MidiPlayer::locate (double seconds) noexcept
{
    position = seconds;
    nextEvent = nextBeat = 0;
    if (playingSong == nullptr)
        return;
    const auto& events = playingSong->events;
    nextEvent =
        static_cast<std::size_t> (std::lower_bound (events.begin(), events.end(), seconds,
                                                    [] (const MidiSong::Event& e, double t) { return e.seconds < t; }) -
                                  events.begin());
    const auto& beats = playingSong->beats;
    nextBeat =
        static_cast<std::size_t> (std::lower_bound (beats.begin(), beats.end(), seconds,
                                                    [] (const MidiSong::Beat& b, double t) { return b.seconds < t; }) -
                                  beats.begin());
}

// Maps song time to a sample of the block, where position is the song time at chunkStart and step
// the song seconds per sample. At 48000 Hz, position 2.0 and chunkStart 0, an event at 2.0051 lies
// 244.8 samples on and lands on 244; at double speed it lands on 122. The inner clamp keeps the
// cast to int in range, the outer one keeps the result in the block.
int MidiPlayer::sampleOf (double seconds, int chunkStart, double step, int numSamples) const noexcept
{
    const double offset = std::trunc ((seconds - position) / step);
    return juce::jlimit (0, std::max (numSamples - 1, 0),
                         chunkStart + static_cast<int> (juce::jlimit (-1.0e9, 1.0e9, offset)));
}

void MidiPlayer::process (juce::MidiBuffer& buffer, int n) noexcept
{
    clickCount = 0;
    if (const auto live = songs.read(); live.version != playingVersion)
    {
        playingVersion = live.version;
        playingSong = live.object != nullptr ? live.object->song.get() : nullptr;
        releaseHeld (buffer, 0);
        locate (0.0);
    }
    // Nothing older than the song just taken is looked at again.
    songs.acknowledge (playingVersion);

    // Takes the request and clears it in one step, so it is applied once; of several seeks between
    // two blocks the latest wins.
    const double jump = seekRequest.exchange (-1.0);
    if (jump >= 0.0)
    {
        releaseHeld (buffer, 0);
        locate (playingSong != nullptr ? std::min (jump, playingSong->lengthSeconds) : 0.0);
    }

    if (!playing || playingSong == nullptr)
    {
        // Releases once, in the first block after playback stops. The position stays, so play
        // resumes there after a pause.
        if (sounding)
            releaseHeld (buffer, 0);
        sounding = false;
        publishedPosition = position;
        return;
    }

    sounding = true;
    const MidiSong& song = *playingSong;
    const double step = static_cast<double> (speed.load()) / sampleRate;
    int chunkStart = 0;
    for (;;)
    {
        const double end = position + step * (n - chunkStart);
        while (nextEvent < song.events.size() && song.events[nextEvent].seconds < end)
        {
            const auto& event = song.events[nextEvent++];
            const auto& message = event.message;
            const std::size_t channel = channelIndex (message);
            // A note-on with velocity 0 counts as a note-off here, so its bit is cleared rather
            // than set.
            if (message.isNoteOn (false))
                heldNotes.set (channel * 128 + static_cast<std::size_t> (message.getNoteNumber()));
            else if (message.isNoteOff (true))
                heldNotes.reset (channel * 128 + static_cast<std::size_t> (message.getNoteNumber()));
            else if (message.isController())
            {
                const int number = message.getControllerNumber();
                if (number == 64 || number == 66 || number == 67)
                    pedalUsed[channel] = true;
            }
            buffer.addEvent (message, sampleOf (event.seconds, chunkStart, step, n));
        }
        while (nextBeat < song.beats.size() && song.beats[nextBeat].seconds < end)
        {
            const auto& beat = song.beats[nextBeat++];
            // Clicks beyond the array's 16 are dropped, but the beat index still moves on.
            if (clickCount < static_cast<int> (clicks.size()))
                clicks[static_cast<std::size_t> (clickCount++)] = { sampleOf (beat.seconds, chunkStart, step, n),
                                                                    beat.barStart };
        }
        if (song.lengthSeconds > end || nextEvent < song.events.size())
        {
            position = end;
            publishedPosition = position;
            return;
        }

        // Worked out before locate resets the position that sampleOf measures from.
        const int endSample = sampleOf (song.lengthSeconds, chunkStart, step, n);
        releaseHeld (buffer, endSample);
        locate (0.0);
        if (looping && song.lengthSeconds > 0.0)
        {
            // The next pass fills the rest of the block: a song ending at sample 300 of 512 starts
            // again at 300. Moving on by at least one sample makes the loop end even for a very
            // short song.
            chunkStart = std::max (endSample, chunkStart + 1);
            if (chunkStart < n)
                continue;
            publishedPosition = position;
            return;
        }
        playing = false;
        finished = true;
        sounding = false;
        publishedPosition = position;
        return;
    }
}

void MidiPlayer::renderMetronome (juce::AudioBuffer<float>& output, int n) noexcept
{
    const bool on = metronomeOn;
    if ((!on || clickCount == 0) && clickLevel < 0.0001f)
    {
        clickLevel = 0.0f;
        return;
    }
    const float level = metronomeLevel;
    // The level is squared: 1.0 gives a gain of 0.5, and 0.5 gives 0.125.
    const float gain = 0.5f * level * level;
    const int channels = std::min (output.getNumChannels(), 2);
    int j = 0;
    for (int k = 0; k < n; ++k)
    {
        float value = 0.0f;
        // With the metronome switched off no new click starts, but one already sounding fades out.
        // A new click replaces one still fading.
        if (on && j < clickCount && clicks[static_cast<std::size_t> (j)].sampleOffset <= k)
        {
            const double frequency = clicks[static_cast<std::size_t> (j)].barStart ? 1568.0 : 1046.5;
            clickStep = static_cast<float> (juce::MathConstants<double>::twoPi * frequency / sampleRate);
            ++j;
            // The starting sample is the sine's zero, so value stays 0 and the state is set for
            // the sample after it.
            clickLevel = clickDecay;
            clickPhase = clickStep;
        }
        else if (clickLevel >= 0.0001f)
        {
            value = clickLevel * gain * std::sin (clickPhase);
            clickLevel *= clickDecay;
            clickPhase += clickStep;
        }
        else
        {
            continue;
        }
        for (int c = 0; c < channels; ++c)
            output.addSample (c, k, value);
    }
    // The offsets belong to this block only and must not sound again.
    clickCount = 0;
}
} // namespace nq::plugins::player
