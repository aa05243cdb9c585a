// Writes the seed inputs that the program's own writers make: edit files, settings, plug-in states and
// presets, routings, builder documents, MIDI files, a content package and audio files, each prefixed
// with the selector byte its target reads. The files compiled in as resources are copied by
// make-seeds.sh. Usage: fuzz_make_seeds <corpus folder>
#include "FuzzSupport.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/builders/BuilderFiles.h"
#include "nq/ampsim/builders/PedalCircuit.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/midifile/BoundedMidiFile.h"
#include "nq/plugins/player/MidiSong.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/engine/ExpressionMap.h"
#include "nq/plugins/graph/GraphDocument.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/sfz/Sfizz.h"
#include "nq/plugins/i18n/SharedSettings.h"
#include "nq/services/midi/DrumMapService.h"
#include "nq/services/midi/ExpressionMapService.h"
#include "nq/services/ShortcutService.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/wave/WaveProcessor.h"

#include "BodyFixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
// Set once in main before the first seed is written; each target's folder is made beneath it.
juce::File corpus;

/** A seed its reader refuses tests nothing behind the refusal: the writer stops on one. */
void require (bool reached, const juce::String& seedName, const char* what)
{
    if (reached)
        return;
    std::cerr << "fuzz_make_seeds: the seed " << seedName << " does not reach " << what << "\n";
    // A normal exit still runs the handler that setUp registered, so the private home folder is
    // deleted even when a seed is refused.
    std::exit (1);
}

// Writes one corpus file, target/name. A selector of 0 or more goes in front as one byte; the
// default of -1 leaves the data as it is, for targets that read no selector.
void seed (const juce::String& target, const juce::String& name, const void* data, std::size_t size, int selector = -1)
{
    juce::MemoryBlock bytes;
    // Copies the first byte of the int, which on a little-endian machine holds the whole value for
    // selectors up to 255.
    if (selector >= 0)
        bytes.append (&selector, 1);
    bytes.append (data, size);
    auto file = corpus.getChildFile (target).getChildFile (name);
    file.getParentDirectory().createDirectory();
    // Replaces a file of the same name, so a second run into the same folder refreshes the seeds
    // instead of adding to them.
    if (!file.replaceWithData (bytes.getData(), bytes.getSize()))
        std::abort();
}

void seedText (const juce::String& target, const juce::String& name, const juce::String& text, int selector = -1)
{
    // The byte count leaves out the string's terminator, so no zero byte ends up in the seed.
    seed (target, name, text.toRawUTF8(), text.getNumBytesAsUTF8(), selector);
}

void seedFile (const juce::String& target, const juce::String& name, const juce::File& file, int selector = -1)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        std::abort();
    seed (target, name, bytes.getData(), bytes.getSize(), selector);
}

// Lets an engine be made without opening the machine's audio devices.
struct NoDevices : nq::te::EngineBehaviour
{
    bool autoInitialiseDeviceManager() override { return false; }
};

// The engine comes first and outlives the edits made with it. Each file is written by the
// program's own saver into the scratch folder and copied into the corpus from there.
void editAndSettings (const juce::File& scratch)
{
    nq::te::Engine engine ("NqFuzzSeeds", nullptr, std::make_unique<NoDevices>());
    const auto editFile = scratch.getChildFile ("Song.tracktionedit");
    auto edit = nq::te::createEmptyEdit (engine, editFile);
    auto tracks = nq::te::getAudioTracks (*edit);
    // Eight notes, 60 to 67, start at 0, 0.5 and so on to 3.5. An edit without tracks is passed
    // over here and stopped by the check after reading back.
    if (!tracks.isEmpty())
        if (auto* clip = tracks[0]->insertMIDIClip ("Notes", { 0.0, 4.0 }, nullptr))
            for (int i = 0; i < 8; ++i)
                clip->getSequence().addNote (60 + i, 0.5 * i, 0.5, 100, 0, nullptr);
    // Brings the edit's state up to date before it is written, as the edit target does before it
    // makes its XML.
    edit->flushState();
    nq::te::writeStateToFileAtomically (edit->state, editFile);
    {
        auto read = nq::te::readEditFile (engine, editFile);
        require (read.has_value() && !nq::te::getAudioTracks (**read).isEmpty(), "song.tracktionedit",
                 "the edit's tracks");
    }
    seedFile ("edit_file", "song.tracktionedit", editFile);

    const auto settingsFile = scratch.getChildFile ("Settings.xml");
    {
        // The storage is flushed inside this scope and gone after it, so the file is complete on
        // disk when it is copied into the corpus.
        nq::te::PropertyStorage storage (settingsFile, scratch.getChildFile ("prefs"));
        storage.setPropertyItem (nq::te::SettingID::recentProjects, "nqEdits",
                                 editFile.getFullPathName() + "\n/tmp/Other.tracktionedit");
        nq::services::ShortcutService shortcuts (storage);
        // One override with two keys and one with none, so both shapes of the stored list occur in
        // the seed.
        shortcuts.setOverride ("play", { "space", "ctrl + P" });
        shortcuts.setOverride ("record", {});
        storage.flushSettingsToDisk();
    }
    // The selectors of the settings target: 0 for the engine's settings, 1 for the shared
    // settings, 2 for a drum map and 3 for an expression map.
    seedFile ("settings", "engine-settings.xml", settingsFile, 0);

    const nq::plugins::i18n::SharedSettings shared (scratch.getChildFile ("common.json"));
    shared.setValue ("language", "de");
    shared.setValue ("theme", "dark");
    seedFile ("settings", "common.json", shared.getFile(), 1);
    seedText ("settings", "drum-map-gm.json",
              nq::services::DrumMapService::toJson (nq::services::DrumMapService::gmMap()), 2);
    seedText ("settings", "drum-map-kettavo.json",
              nq::services::DrumMapService::toJson (nq::services::DrumMapService::kettavoMap()), 2);
    seedText ("settings", "expression-strings.json", nq::services::ExpressionMapService::orchestraStrings().toJson(),
              3);
    seedText ("settings", "expression-keyswitches.json",
              nq::services::ExpressionMapService::genericKeyswitches().toJson(), 3);
}

/** The product's default state and the state after each factory preset; its presets' texts. */
void productSeeds (nq::products::ProductProcessor& processor, nq::plugins::presets::PresetManager& presets,
                   const juce::String& stateTarget, int presetSelector)
{
    processor.prepareToPlay (48000.0, 64);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    seed (stateTarget, "default.state", state.getData(), state.getSize());
    const auto list = presets.getPresets();
    int made = 0;
    // Takes at most twelve factory presets. The counter moves only for those, so user presets in
    // between leave no gap in the numbering.
    for (std::size_t i = 0; i < list.size() && made < 12; ++i)
    {
        if (!list[i].factory)
            continue;
        // The number ties two seeds together: with selector 1, "1-preset-3.nqpreset" holds the
        // text of the preset whose loaded state is "preset-3.state".
        const auto name = "preset-" + juce::String (made++);
        seedText ("presets", juce::String (presetSelector) + "-" + name + ".nqpreset", list[i].xml, presetSelector);
        // load is given the position in the full list, not the running number. The presets go one
        // after another into the same processor, so each state is saved right after its own load.
        presets.load (static_cast<int> (i));
        processor.getStateInformation (state);
        seed (stateTarget, name + ".state", state.getData(), state.getSize());
    }
}

// Each processor lives in its own scope and is destroyed before the next one is made. The last
// argument is the selector its presets carry in the shared presets folder.
void products()
{
    {
        nq::ampsim::AmpSimProcessor brasko;
        // Held by reference because it is written twice: first as the new processor has it, then
        // after productSeeds has left the last preset loaded.
        auto& routing = brasko.getChain()->getRoutingDocument();
        seedText ("brasko_routing", "default.json", routing.toJson());
        productSeeds (brasko, *brasko.getPresetManager(), "brasko_state", 0);
        seedText ("brasko_routing", "last-preset.json", routing.toJson());
    }
    {
        nq::wave::WaveProcessor ondrel;
        productSeeds (ondrel, ondrel.getPresetManager(), "ondrel_state", 1);
        // Selector 4 follows the four products' presets and marks a plain list of names, one to a
        // line.
        seedText ("presets", "favourites.txt", "Init\nGlass Pad\n", 4);
    }
    {
        nq::drums::DrumsProcessor kettavo;
        productSeeds (kettavo, kettavo.getPresetManager(), "kettavo_state", 2);
    }
    {
        nq::piano::PianoProcessor sostavo;
        productSeeds (sostavo, sostavo.getPresetManager(), "sostavo_state", 3);
    }
}

// Saves each document, opens it again in a fresh one and only then keeps the file as a seed. A
// document that cannot be saved is skipped, while one that saves but does not open stops the
// program.
void builderDocuments (const juce::File& scratch)
{
    juce::UndoManager undo;
    for (int index = 0; index < 10; ++index)
    {
        nq::plugins::graph::GraphDocument pedal ("nq.pedal-circuit", nq::ampsim::pedal::catalog(), &undo);
        nq::ampsim::pedal::buildTemplate (pedal, index);
        // The name carries no extension here; the saved file is looked for under the one that
        // belongs to its kind.
        const auto chosen = scratch.getChildFile ("pedal-" + juce::String (index));
        if (nq::ampsim::builders::saveBuilderFile (pedal, chosen))
        {
            // A second, empty document, so that the check rests on what the file holds and not on
            // the nodes already built.
            nq::plugins::graph::GraphDocument again ("nq.pedal-circuit", nq::ampsim::pedal::catalog(), &undo);
            require (nq::ampsim::builders::openBuilderFile (again, chosen.withFileExtension (".nqpedal")).has_value(),
                     "pedal-" + juce::String (index), "the pedal's nodes");
            // The target takes an odd first byte as a pedal and an even one as an amp, hence 1
            // here and 0 for the amps below.
            seedFile ("builder_document", "pedal-" + juce::String (index) + ".nqpedal",
                      chosen.withFileExtension (".nqpedal"), 1);
        }
    }
    const auto amps = nq::ampsim::AmpModel::loadBundled();
    for (std::size_t i = 0; i < amps.size() && i < 6; ++i)
    {
        nq::plugins::graph::GraphDocument amp ("nq.amp-circuit", nq::ampsim::circuit::catalog(), &undo);
        nq::ampsim::circuit::buildFromModel (amp, amps[i], 0);
        const auto chosen = scratch.getChildFile ("amp-" + juce::String ((int)i));
        if (nq::ampsim::builders::saveBuilderFile (amp, chosen))
        {
            nq::plugins::graph::GraphDocument again ("nq.amp-circuit", nq::ampsim::circuit::catalog(), &undo);
            require (nq::ampsim::builders::openBuilderFile (again, chosen.withFileExtension (".nqamp")).has_value(),
                     "amp-" + juce::String ((int)i), "the amp's nodes");
            seedFile ("builder_document", "amp-" + juce::String ((int)i) + ".nqamp",
                      chosen.withFileExtension (".nqamp"), 0);
        }
    }
}

// Writes the same song twice, as a type 0 file with everything in one track and as a type 1 file
// with tempo and metre in a track of their own.
void midiFiles()
{
    for (int format = 0; format < 2; ++format)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        juce::MidiMessageSequence meta, notes;
        // Tempo is in microseconds per quarter note: 500000 is 120 beats a minute, and 400000 is
        // 150 from tick 384, four quarters of 96 ticks later.
        meta.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
        meta.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0);
        meta.addEvent (juce::MidiMessage::tempoMetaEvent (400000), 384);
        for (int i = 0; i < 12; ++i)
        {
            // Notes start every 48 ticks, an eighth, and last 40, so the last of the twelve ends
            // at 11 x 48 + 40 = 568. They use channel 1 in type 0 and channel 2 in type 1.
            notes.addEvent (juce::MidiMessage::noteOn (1 + format, 48 + i, (juce::uint8) (60 + i)), 48 * i);
            notes.addEvent (juce::MidiMessage::noteOff (1 + format, 48 + i), 48 * i + 40);
        }
        // The sustain pedal pressed down, and a pitch wheel a little above its centre of 8192.
        notes.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 10);
        notes.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 20);
        notes.updateMatchedPairs();
        // Format 0 holds one track: a header naming more is refused before any event is read.
        if (format == 0)
        {
            meta.addSequence (notes, 0.0);
            // addSequence copies the messages without their links, so note-ons and note-offs are
            // matched again in the merged track.
            meta.updateMatchedPairs();
            file.addTrack (meta);
        }
        else
        {
            file.addTrack (meta);
            file.addTrack (notes);
        }
        juce::MemoryOutputStream out;
        file.writeTo (out, format);
        const auto name = "song-type" + juce::String (format) + ".mid";
        // Read back from memory by the program's own bounded reader and made into a song, so a
        // file that parses but gives no song is stopped too.
        const auto read = nq::midifile::readMidiFile (
            std::span (static_cast<const std::uint8_t*> (out.getData()), out.getDataSize()));
        require (read.has_value() && nq::plugins::player::makeMidiSong (*read, juce::File()).has_value(), name,
                 "the song's events");
        seed ("midi_file", name, out.getData(), out.getDataSize());
    }
}

/** Kettavo's content files as the drum tests build them; the first byte is 3 x piece + kind. */
void kettavoContent()
{
    using namespace nq::drums::test;
    // Positions in allPieces, which the target indexes with the first byte divided by 3. For the
    // crash's sample set, 3 x 7 + 2 = 23 is split again into piece 7 and kind 2. A new order of
    // the pieces needs new numbers here.
    const int snare = 1, crash1 = 7;
    seedText ("kettavo_content", "body_snare.json", textOf (smallBody()), 3 * snare + 0);
    // The tables must agree in size: "bands" has one row for each of the two band centres, and
    // each row has one level for each of the three times.
    const auto signal = jsonObject (
        { { "peak", 0.5 },
          { "modes", jsonArray ({ jsonObject ({ { "frequency", 200.0 }, { "t60", 0.5 }, { "amplitude", 0.25 } }) }) },
          { "bandCentres", numbers ({ 100, 1000 }) },
          { "times", numbers ({ 0, 0.1, 0.2 }) },
          { "bands", jsonArray ({ numbers ({ -30, -40, -50 }), numbers ({ -35, -45, -55 }) }) } });
    // The smallest useful nesting: one zone on note 38 with one hit, whose "close" signal is the
    // one above.
    const auto measured = jsonObject (
        { { "source", "Fixture" },
          { "tune", 0.0 },
          { "zones",
            jsonArray ({ jsonObject (
                { { "note", 38 },
                  { "hits", jsonArray ({ jsonObject ({ { "velocity", 0.5 }, { "close", signal } }) }) } }) }) } });
    seedText ("kettavo_content", "measured_snare.json", textOf (measured), 3 * snare + 1);
    // The file name, the rate and the two channels match the "hit.flac" that the target writes
    // beside this text.
    seedText (
        "kettavo_content", "samples_crash1.json",
        R"({"source": "Fixture", "sampleRate": 48000, "channels": [1, 2], "zones": [{"notes": [49], "hits": [{"file": "hit.flac", "power": 1, "peak": 0.5}]}]})",
        3 * crash1 + 2);
}

void contentZip()
{
    juce::ZipFile::Builder builder;
    // The streams refer to these blocks without copying them, and the builder reads them only in
    // writeToStream, so the blocks must live until then. Holding them by pointer keeps them in
    // place while the vector grows.
    std::vector<std::unique_ptr<juce::MemoryBlock>> keep;
    const auto add = [&] (const juce::String& path, const juce::String& text)
    {
        keep.push_back (std::make_unique<juce::MemoryBlock> (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        // The builder takes over the stream. A fixed time stamp stops the clock from changing the
        // archive's bytes between runs.
        builder.addEntry (new juce::MemoryInputStream (*keep.back(), false), 9, path, juce::Time (2026, 0, 1, 0, 0));
    };
    // The manifest lists only the body, and the measured piece has a zone without hits, so the
    // archive also holds an unlisted entry and an empty list.
    add ("package.json", R"({"id":"demo","name":"Demo","version":"1.0.0","files":["bodies/body_snare.json"]})");
    add ("bodies/body_snare.json", nq::drums::test::textOf (nq::drums::test::smallBody()));
    add ("measured/measured_snare.json", R"({"source":"demo","zones":[{"note":38,"hits":[]}]})");
    add ("readme.txt", "A small package.");
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    seed ("content_zip", "package.zip", out.getData(), out.getDataSize());
}

/** The sampler's texts as its tests start from them; zero bytes separate the main file from the files it
    includes ("inc.sfz", "sub/inc.sfz"), as the target splits them. Each must load regions. */
void sfzTexts (const juce::File& scratch)
{
    const std::vector<std::pair<const char*, std::vector<const char*>>> texts {
        { "groups.sfz", { R"(<control> default_path=s/ set_cc1=64
<global> amp_veltrack=50
<group> lokey=c3 hikey=c5 seq_length=2
<region> sample=b.wav seq_position=1 loop_mode=loop_continuous loop_start=10 loop_end=900
<region> sample=b.wav seq_position=2 trigger=release rt_decay=3 offset=100 end=50
)" } },
        { "defines.sfz", { R"(#define $X 60
<curve> curve_index=7 v000=0 v127=1
<region> sample=a.wav key=$X volume_oncc1=-6 volume_curvecc1=7 xfin_locc1=0 xfin_hicc1=127 fil_type=bpf_2p cutoff=300 cutoff_oncc1=1200 resonance=12
)" } },
        { "includes.sfz",
          { R"(#include "inc.sfz"
<master> polyphony=2 <region> sample=s/b.wav on_locc64=64 on_hicc64=127 off_by=1 group=2 sw_lokey=20 sw_hikey=21 sw_last=20 pan=-30 tune=50 transpose=-3 ampeg_attack=0.001 ampeg_release=0.01
)",
            R"(<region> sample=a.wav key=61
#include "sub/inc.sfz"
)",
            R"(#define $K 62
<region> sample=../a.wav key=$K
#include "../inc.sfz"
)" } },
    };
    // Names by position: a text's first part is the main file, the second and third the files it
    // includes. A text with more than three parts needs more names here.
    const char* names[] = { "main.sfz", "inc.sfz", "sub/inc.sfz" };
    for (const auto& [name, parts] : texts)
    {
        // A folder for each text, such as "groups" for "groups.sfz", so that one text's includes
        // are not found by another.
        const auto folder = scratch.getChildFile (juce::String (name).upToFirstOccurrenceOf (".", false, false));
        juce::MemoryBlock joined;
        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            // A separator goes before every part but the first, so three parts have two of them
            // and the last part runs to the end of the seed.
            if (i > 0)
                joined.append ("", 1);
            joined.append (parts[i], std::strlen (parts[i]));
            const auto file = folder.getChildFile (names[i]);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (parts[i]);
        }
        // Both samples are made for every text, one mono and one stereo. They are silent; 2000
        // frames are enough for the loop that ends at 900.
        for (const auto& [sample, channels] : { std::pair { "a.wav", 1 }, std::pair { "s/b.wav", 2 } })
        {
            juce::AudioBuffer<float> ramp (channels, 2000);
            ramp.clear();
            const auto file = folder.getChildFile (sample);
            file.getParentDirectory().createDirectory();
            // The writer is destroyed at the end of each pass, which completes the WAV header
            // before the sampler opens the file. The output stream would add to an existing file,
            // so this relies on the scratch folder starting empty.
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                new juce::FileOutputStream (file), 48000.0, (unsigned)channels, 16, {}, 0));
            require (writer != nullptr && writer->writeFromAudioSampleBuffer (ramp, 0, ramp.getNumSamples()), name,
                     "its samples");
        }
        nq::sfz::Sfizz player;
        player.setSampleRate (48000.0f);
        // Loading alone is not enough: a text may load and still give no region, and such a seed
        // would exercise little of the sampler.
        require (player.loadSfzFile (folder.getChildFile ("main.sfz").getFullPathName().toStdString()) &&
                     player.getNumRegions() > 0,
                 name, "the sampler's regions");
        seed ("sfz", name, joined.getData(), joined.getSize());
    }
}

void audioFiles()
{
    juce::AudioBuffer<float> sound (2, 3000);
    // The second channel runs at twice the first one's frequency, about 458 and 229 Hz at 48 kHz,
    // so the channels differ.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < sound.getNumSamples(); ++i)
            sound.setSample (c, i, 0.5f * std::sin (0.03f * (float)(i * (c + 1))));
    // Encodes the sound in memory, reads it back with the same format and keeps it only if all
    // 3000 frames are declared. The format is passed as a temporary and serves both steps.
    const auto write = [&] (juce::AudioFormat&& format, const juce::String& name, int selector, int bits, int quality)
    {
        // The inner scope ends the writer before the bytes are read, since the encoders finish
        // their headers and last blocks only when they are destroyed.
        juce::MemoryBlock bytes;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, 2, bits, {}, quality));
            if (writer == nullptr)
                std::abort();
            writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
        }
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
        require (reader != nullptr && reader->lengthInSamples == sound.getNumSamples(), name, "the samples");
        seed ("audio_header", name, bytes.getData(), bytes.getSize(), selector);
    };
    // The selector is the position in the target's list of extensions: 0 for .wav, 1 for .aif, 2
    // for .flac, 3 for .ogg and 5 for .freeze. Position 4, .mp3, gets no seed here.
    write (juce::WavAudioFormat(), "pcm16.wav", 0, 16, 0);
    write (juce::WavAudioFormat(), "pcm24.wav", 0, 24, 0);
    write (juce::WavAudioFormat(), "float.wav", 0, 32, 0);
    write (juce::AiffAudioFormat(), "pcm16.aif", 1, 16, 0);
    write (juce::FlacAudioFormat(), "sound.flac", 2, 16, 0);
    write (juce::OggVorbisAudioFormat(), "sound.ogg", 3, 16, 2);
    // A freeze file is written as a 32-bit WAV; only the selector, and so the extension, sets it
    // apart from "float.wav".
    write (juce::WavAudioFormat(), "freeze.freeze", 5, 32, 0);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "Usage: fuzz_make_seeds <corpus folder>\n";
        return 2;
    }
    // Must come before anything else of the program is made: it points the home and configuration
    // folders at a private place and starts the framework the engine and processors need.
    nq::fuzz::setUp();
    // A relative argument is resolved against the current directory, while an absolute path is
    // taken as it is.
    corpus = juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // Asked for once and handed on, because each call empties the folder and would remove files
    // the earlier steps still use.
    const auto scratch = nq::fuzz::scratchFolder();
    editAndSettings (scratch);
    products();
    builderDocuments (scratch);
    midiFiles();
    kettavoContent();
    contentZip();
    sfzTexts (scratch);
    audioFiles();
    return 0;
}
