#include "nq/products/player/MidiSong.h"

#include <algorithm>
#include <filesystem>

namespace nq::plugins::player
{
namespace
{
constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

struct TempoEntry
{
    double tick, secondsPerQuarter, seconds;
};

struct Signature
{
    double tick;
    int numerator, denominator;
};

bool isNoteOff (const juce::MidiMessage& m) noexcept { return m.isNoteOff (true); }

/** Converts ticks to seconds for either time base. */
class TimeBase
{
public:
    explicit TimeBase (const juce::MidiFile& midi)
    {
        const short format = midi.getTimeFormat();
        if (format < 0)
        {
            const int framesPerSecond = -static_cast<int> (static_cast<signed char> ((format >> 8) & 0xff));
            const int ticksPerFrame = format & 0xff;
            secondsPerTick = 1.0 / (std::max (1, framesPerSecond) * std::max (1, ticksPerFrame));
            ticksPerQuarter = 0.5 / secondsPerTick;
            return;
        }
        ticksPerQuarter = std::max (1, static_cast<int> (format));
        juce::MidiMessageSequence tempos;
        midi.findAllTempoEvents (tempos);
        for (const auto* holder : tempos)
        {
            const double t = holder->message.getTimeStamp();
            const double seconds = toSeconds (t);
            if (t <= 0.0)
                map.clear();
            map.push_back ({ t, holder->message.getTempoSecondsPerQuarterNote(), seconds });
        }
    }

    double toSeconds (double tick) const noexcept
    {
        if (secondsPerTick > 0.0)
            return tick * secondsPerTick;
        const TempoEntry* entry = &map.front();
        for (const auto& candidate : map)
            if (candidate.tick <= tick)
                entry = &candidate;
        return entry->seconds + (tick - entry->tick) * entry->secondsPerQuarter / ticksPerQuarter;
    }

    double bpm() const noexcept { return secondsPerTick > 0.0 ? 120.0 : 60.0 / map.front().secondsPerQuarter; }
    double quarterTicks() const noexcept { return ticksPerQuarter; }

private:
    double secondsPerTick = 0.0; // frame-based timing only
    double ticksPerQuarter = 480.0;
    std::vector<TempoEntry> map { { 0.0, 0.5, 0.0 } };
};
} // namespace

core::Result<SongPointer> loadMidiSong (const juce::File& file)
{
    const auto unreadable = []
    { return core::fail (core::ErrorCode::fileAccess, juce::translate ("Cannot read this MIDI file").toStdString()); };
    // A named pipe or a device would block or never end; a huge file is not a song.
    std::error_code error;
    if (!std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error) || file.getSize() > maxFileBytes)
        return unreadable();
    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    if (!stream.openedOk() || !midi.readFrom (stream, true))
        return unreadable();
    return makeMidiSong (midi, file);
}

core::Result<SongPointer> makeMidiSong (const juce::MidiFile& midi, const juce::File& file)
{
    auto song = std::make_shared<MidiSong>();
    song->file = file;
    song->title = file.getFileNameWithoutExtension();
    const TimeBase time (midi);
    song->bpm = time.bpm();

    bool anyNote = false;
    double latestTick = 0.0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        for (const auto* holder : *midi.getTrack (t))
        {
            const auto& message = holder->message;
            if (!(message.isNoteOnOrOff() || message.isController()))
                continue;
            anyNote = anyNote || message.isNoteOn (false);
            latestTick = std::max (latestTick, message.getTimeStamp());
            song->events.push_back ({ time.toSeconds (message.getTimeStamp()), message });
        }
    }
    if (!anyNote)
        return core::fail (core::ErrorCode::invalidRequest, juce::translate ("This MIDI file contains no notes").toStdString());

    std::stable_sort (song->events.begin(), song->events.end(), [] (const MidiSong::Event& a, const MidiSong::Event& b)
                      {
        if (a.seconds != b.seconds)
            return a.seconds < b.seconds;
        return isNoteOff (a.message) && !isNoteOff (b.message); });
    song->lengthSeconds = time.toSeconds (latestTick);

    std::vector<Signature> signatures { { 0.0, 4, 4 } };
    juce::MidiMessageSequence signatureEvents;
    midi.findAllTimeSigEvents (signatureEvents);
    for (const auto* holder : signatureEvents)
    {
        int numerator = 0, denominator = 0;
        holder->message.getTimeSignatureInfo (numerator, denominator);
        if (numerator < 1 || denominator < 1)
            continue;
        const double tick = holder->message.getTimeStamp();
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
    } while (beat <= latestTick);

    return SongPointer (std::move (song));
}
} // namespace nq::plugins::player
