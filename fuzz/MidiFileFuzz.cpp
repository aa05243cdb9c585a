// MIDI files: the products' song players (the song built for playing) and the program's import (the
// file's tracks as note lists, its tempo and time signatures).
#include "FuzzSupport.h"

#include "nq/plugins/player/MidiSong.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/te/model/MidiList.h"

NQ_FUZZ_TARGET
{
    nq::fuzz::setUp();
    nq::fuzz::scratchFolder();
    const auto file = nq::fuzz::writeInput ("song.mid", nq::fuzz::textOf (data, size));

    if (auto song = nq::plugins::player::loadMidiSong (file); song.has_value())
        for (const auto& event : (*song)->events)
            event.message.getRawDataSize();

    juce::OwnedArray<nq::te::MidiList> lists;
    juce::Array<double> tempoBeats, bpms;
    juce::Array<int> numerators, denominators;
    double songLength = 0.0;
    nq::te::MidiList::readSeparateTracksFromFile (file, lists, tempoBeats, bpms, numerators, denominators, songLength, false);
    nq::services::SignatureService::readMidiFileTempo (file);
    return 0;
}
