#include "nq/products/player/MidiSong.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <filesystem>

namespace nq::plugins::player
{
namespace
{
constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
/** More events than any song holds; the reader's memory and time stay bounded below it. */
constexpr std::size_t maxFileEvents = 500000;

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

std::uint32_t bigEndian (const std::uint8_t* d) noexcept
{
    return (std::uint32_t { d[0] } << 24) | (std::uint32_t { d[1] } << 16) | (std::uint32_t { d[2] } << 8) | d[3];
}

/** Counts the events of a file's track chunks without building them, giving up past limit, so
    that a file of millions of tiny events is refused before the framework allocates each one.
    A damaged track counts up to where it breaks; the framework's reader judges the rest. */
std::size_t countEvents (const std::uint8_t* data, std::size_t size, std::size_t limit) noexcept
{
    std::size_t count = 0, at = 0;
    while (at + 8 <= size && count <= limit)
    {
        const std::uint32_t length = bigEndian (data + at + 4);
        const bool track = std::memcmp (data + at, "MTrk", 4) == 0;
        at += 8;
        const std::size_t end = length > size - at ? size : at + length;
        const auto readLength = [&] (std::size_t& p)
        {
            std::size_t value = 0;
            for (int k = 0; k < 4 && p < end; ++k)
            {
                const std::uint8_t b = data[p++];
                value = (value << 7) | (b & 0x7fu);
                if (b < 0x80)
                    break;
            }
            return value;
        };
        std::uint8_t running = 0;
        for (std::size_t p = at; track && p < end && count <= limit; ++count)
        {
            readLength (p);
            if (p >= end)
                break;
            std::uint8_t status = data[p];
            if (status >= 0x80)
                ++p;
            else if (running == 0)
                break;
            else
                status = running;
            if (status == 0xff)
            {
                ++p;
                p += readLength (p);
            }
            else if (status == 0xf0 || status == 0xf7)
            {
                p += readLength (p);
            }
            else
            {
                running = status;
                p += (status & 0xe0) == 0xc0 ? 1 : 2;
            }
        }
        at = end;
    }
    return count;
}

/** The file's tracks with a note-off added before every note-on that strikes a key still
    sounding, as the framework's matching does, but in one pass instead of a search per note. */
juce::MidiFile withMatchedNoteOffs (const juce::MidiFile& read)
{
    juce::MidiFile result;
    if (const short format = read.getTimeFormat(); format < 0)
        result.setSmpteTimeFormat (-static_cast<int> (static_cast<signed char> ((format >> 8) & 0xff)), format & 0xff);
    else
        result.setTicksPerQuarterNote (format);
    for (int t = 0; t < read.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track;
        std::array<std::bitset<128>, 16> sounding {};
        for (const auto* holder : *read.getTrack (t))
        {
            const auto& message = holder->message;
            if (message.isNoteOn() || message.isNoteOff())
            {
                // A data byte past 127 is no key: such a note is left out, as no instrument has it.
                const auto key = static_cast<std::size_t> (message.getNoteNumber());
                if (key > 127)
                    continue;
                auto& keys = sounding[static_cast<std::size_t> (message.getChannel() - 1) & 15];
                if (message.isNoteOn() && keys[key])
                    track.addEvent (juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber()), message.getTimeStamp());
                keys[key] = message.isNoteOn();
            }
            track.addEvent (message);
        }
        result.addTrack (track);
    }
    return result;
}

/** Every meta event of one kind from all tracks, ordered by tick; equal ticks keep track order. */
std::vector<const juce::MidiMessage*> collect (const juce::MidiFile& midi, bool (juce::MidiMessage::*kind)() const noexcept)
{
    std::vector<const juce::MidiMessage*> found;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
            if ((holder->message.*kind)())
                found.push_back (&holder->message);
    std::stable_sort (found.begin(), found.end(), [] (const juce::MidiMessage* a, const juce::MidiMessage* b)
                      { return a->getTimeStamp() < b->getTimeStamp(); });
    return found;
}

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
        for (const auto* tempo : collect (midi, &juce::MidiMessage::isTempoMetaEvent))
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

    double toSeconds (double tick) const noexcept
    {
        if (secondsPerTick > 0.0)
            return tick * secondsPerTick;
        // The last entry at or before the tick, else the first; the map is in tick order.
        auto after = std::upper_bound (map.begin(), map.end(), tick, [] (double t, const TempoEntry& e)
                                       { return t < e.tick; });
        const TempoEntry& entry = after == map.begin() ? map.front() : *std::prev (after);
        return entry.seconds + (tick - entry.tick) * entry.secondsPerQuarter / ticksPerQuarter;
    }

    double bpm() const noexcept { return secondsPerTick > 0.0 ? 120.0 : 60.0 / map.front().secondsPerQuarter; }
    double quarterTicks() const noexcept { return ticksPerQuarter; }

private:
    double secondsPerTick = 0.0; // frame-based timing only
    double ticksPerQuarter = 480.0;
    bool valid = true;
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
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes) || bytes.getSize() > static_cast<std::size_t> (maxFileBytes))
        return unreadable();
    if (countEvents (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), maxFileEvents) > maxFileEvents)
        return core::fail (core::ErrorCode::invalidRequest, juce::translate ("This MIDI file holds too many events").toStdString());
    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile midi;
    // The missing note-offs are added afterwards, in one pass.
    if (!midi.readFrom (stream, false))
        return unreadable();
    return makeMidiSong (withMatchedNoteOffs (midi), file);
}

core::Result<SongPointer> makeMidiSong (const juce::MidiFile& midi, const juce::File& file)
{
    auto song = std::make_shared<MidiSong>();
    song->file = file;
    song->title = file.getFileNameWithoutExtension();
    const TimeBase time (midi);
    if (!time.isValid())
        return core::fail (core::ErrorCode::invalidRequest, juce::translate ("This MIDI file sets a tempo of zero").toStdString());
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
    for (const auto* signature : collect (midi, &juce::MidiMessage::isTimeSignatureMetaEvent))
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
    } while (beat <= latestTick);

    return SongPointer (std::move (song));
}
} // namespace nq::plugins::player
