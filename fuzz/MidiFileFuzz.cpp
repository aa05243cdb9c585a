// MIDI files: the products' song players (the song built for playing) and the program's import (the
// file's tracks as note lists, its tempo and time signatures).
#include "FuzzSupport.h"
#include "MidiMutations.h"

#include "nq/midifile/BoundedMidiFile.h"
#include "nq/plugins/player/MidiSong.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/te/model/MidiList.h"
#include "nq/te/render/MidiFileReading.h"

extern "C" std::size_t LLVMFuzzerMutate (std::uint8_t* data, std::size_t size, std::size_t maxSize);

// Three changes in four keep the chunks' framing and change one field (a division, a length, an
// event); the fourth is libFuzzer's, which also breaks the framing.
extern "C" std::size_t LLVMFuzzerCustomMutator (std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                                unsigned int seed)
{
    nq::dsp::generators::MinimalStandard random (seed);
    if (random.next() % 4 != 0)
        if (const auto changed = nq::fuzz::changeOneMidiField (data, size, random))
            return changed;
    return LLVMFuzzerMutate (data, size, maxSize);
}

NQ_FUZZ_TARGET
{
    nq::fuzz::setUp();
    // The song players' reader from the bytes (loadMidiSong reads the file into these and goes on
    // the same way); the program's import reads the file, written once and replaced by the next input.
    if (auto read = nq::midifile::readMidiContent (std::span (data, size)); read.has_value())
        if (auto song = nq::plugins::player::makeMidiSong (read->midi, juce::File(), read->format); song.has_value())
            for (const auto& event : (*song)->events)
                event.message.getRawDataSize();
    const auto file = nq::fuzz::writeInput ("song.mid", nq::fuzz::textOf (data, size));

    juce::OwnedArray<nq::te::MidiList> lists;
    juce::Array<double> tempoBeats, bpms;
    juce::Array<int> numerators, denominators;
    double songLength = 0.0;
    nq::te::readSeparateTracksFromFile (file, lists, tempoBeats, bpms, numerators, denominators, songLength, false);
    nq::services::SignatureService::readMidiFileTempo (file);
    return 0;
}
