#include "nq/plugins/player/MidiSong.h"

#include "nq/midifile/BoundedMidiFile.h"
#include "nq/midifile/FrameTiming.h"

#include <algorithm>

namespace nq::plugins::player
{
namespace
{
struct TempoEntry
{
    double tick, secondsPerQuarter, seconds;
};

struct Signature
{
    double tick;
    int numerator, denominator;
};

/** Converts ticks to seconds for either time base. */
class TimeBase
{
public:
    explicit TimeBase (const juce::MidiFile& midi)
    {
        const short format = midi.getTimeFormat();
        if (midifile::isFrameTiming (format))
        {
            // Seconds, not beats: the beat grid runs at 120 per minute.
            const auto ticksPerSecond = midifile::frameTicksPerSecond (format);
            framesKnown = ticksPerSecond.has_value();
            secondsPerTick = 1.0 / ticksPerSecond.value_or (1000.0);
            ticksPerQuarter = 0.5 / secondsPerTick;
            return;
        }
        ticksPerQuarter = std::max (1, static_cast<int> (format));
        for (const auto* tempo : midifile::eventsOfKind (midi, &juce::MidiMessage::isTempoMetaEvent))
        {
            const double t = tempo->getTimeStamp();
            const double secondsPerQuarter = tempo->getTempoSecondsPerQuarterNote();
            // A tempo of zero would stop time: every later event at one instant, the tempo infinite.
            valid = valid && secondsPerQuarter > 0.0;
            const double seconds = toSeconds (t);
            if (t <= 0.0)
                map.clear();
            map.push_back ({ t, secondsPerQuarter, seconds });
        }
    }

    /** False when the file sets a tempo of zero. */
    bool isValid() const noexcept { return valid; }
    /** False for a frame timing the standard does not know (a rate not 24, 25, 29.97 or 30, or no ticks per frame). */
    bool hasKnownFrames() const noexcept { return framesKnown; }

    double toSeconds (double tick) const noexcept
    {
        if (secondsPerTick > 0.0)
            return tick * secondsPerTick;
        // The last entry at or before the tick, else the first; the map is in tick order.
        auto after =
            std::upper_bound (map.begin(), map.end(), tick, [] (double t, const TempoEntry& e) { return t < e.tick; });
        const TempoEntry& entry = after == map.begin() ? map.front() : *std::prev (after);
        return entry.seconds + (tick - entry.tick) * entry.secondsPerQuarter / ticksPerQuarter;
    }

    double bpm() const noexcept { return secondsPerTick > 0.0 ? 120.0 : 60.0 / map.front().secondsPerQuarter; }
    double quarterTicks() const noexcept { return ticksPerQuarter; }

private:
    double secondsPerTick = 0.0; // frame-based timing only
    double ticksPerQuarter = 480.0;
    bool valid = true;
    bool framesKnown = true;
    std::vector<TempoEntry> map { { 0.0, 0.5, 0.0 } };
};
} // namespace

core::Result<SongPointer> loadMidiSong (const juce::File& file)
{
    auto read = midifile::readMidiContent (file);
    if (!read)
        return std::unexpected (read.error());
    return makeMidiSong (read->midi, file, read->format);
}

core::Result<SongPointer> makeMidiSong (const juce::MidiFile& midi, const juce::File& file, int format)
{
    auto song = std::make_shared<MidiSong>();
    song->file = file;
    song->title = file.getFileNameWithoutExtension();

    // One time base for the file, or one per pattern of a format-2 file (a pattern's tempo is its own).
    std::vector<juce::MidiFile> patterns;
    if (format == 2)
        for (int t = 0; t < midi.getNumTracks(); ++t)
        {
            patterns.emplace_back().setTicksPerQuarterNote (midi.getTimeFormat());
            patterns.back().addTrack (*midi.getTrack (t));
        }
    const juce::MidiFile& timing = patterns.empty() ? midi : patterns.front();
    std::vector<TimeBase> times;
    for (const auto& pattern : patterns)
        times.emplace_back (pattern);
    if (times.empty())
        times.emplace_back (midi);
    for (const auto& time : times)
    {
        if (!time.isValid())
            return core::fail (core::ErrorCode::invalidRequest,
                               juce::translate ("This MIDI file sets a tempo of zero").toStdString());
        if (!time.hasKnownFrames())
            return core::fail (
                core::ErrorCode::invalidRequest,
                juce::translate ("This MIDI file counts time in frames at a rate no MIDI file can").toStdString());
    }
    const TimeBase& time = times.front();
    song->bpm = time.bpm();

    bool anyNote = false;
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto& trackTime = times[std::min (static_cast<std::size_t> (t), times.size() - 1)];
        for (const auto* holder : *midi.getTrack (t))
        {
            const auto& message = holder->message;
            if (!(message.isNoteOnOrOff() || message.isController()))
                continue;
            anyNote = anyNote || message.isNoteOn (false);
            const double seconds = trackTime.toSeconds (message.getTimeStamp());
            song->lengthSeconds = std::max (song->lengthSeconds, seconds);
            song->events.push_back ({ seconds, message });
        }
    }
    if (!anyNote)
        return core::fail (core::ErrorCode::invalidRequest,
                           juce::translate ("This MIDI file contains no notes").toStdString());

    // Each track is in playing order already (a key let go and struck again at one instant, or struck
    // and let go at one instant, as the reader found it); tracks meeting at an instant keep file order.
    std::stable_sort (song->events.begin(), song->events.end(),
                      [] (const MidiSong::Event& a, const MidiSong::Event& b) { return a.seconds < b.seconds; });

    std::vector<Signature> signatures { { 0.0, 4, 4 } };
    for (const auto* signature : midifile::eventsOfKind (timing, &juce::MidiMessage::isTimeSignatureMetaEvent))
    {
        // The file gives the denominator as a power of two; past 2^5 (a 32nd) the shift would overflow
        // or make a grid of no width, so such a signature counts as absent.
        if (signature->getMetaEventLength() < 2 || signature->getMetaEventData()[1] > 5)
            continue;
        int numerator = 0, denominator = 0;
        signature->getTimeSignatureInfo (numerator, denominator);
        if (numerator < 1 || denominator < 1)
            continue;
        const double tick = signature->getTimeStamp();
        if (tick <= 0.0)
            signatures.clear();
        signatures.push_back ({ tick, numerator, denominator });
    }

    double beat = 0.0;
    std::size_t s = 0;
    int counter = 0;
    do
    {
        if (song->beats.size() >= MidiSong::maxBeats)
            break;
        while (s + 1 < signatures.size() && signatures[s + 1].tick <= beat + 0.5)
        {
            ++s;
            counter = 0;
        }
        song->beats.push_back ({ time.toSeconds (beat), counter == 0 });
        counter = (counter + 1) % signatures[s].numerator;
        beat += 4.0 * time.quarterTicks() / signatures[s].denominator;
    } while (time.toSeconds (beat) <= song->lengthSeconds);

    return SongPointer (std::move (song));
}
} // namespace nq::plugins::player
