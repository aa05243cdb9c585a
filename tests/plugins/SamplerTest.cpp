/*
 * Drives SamplerProcessor with real SFZ and WAV files and judges it by status text, saved state
 * and the peak of rendered blocks. Kit writes the files, prepared() gives an instance ready to
 * play, and render() runs one block. Voices live on between blocks, so many tests strike a note in
 * one block and measure the next one, which has no MIDI. A load prepares a new player, but the
 * audio side takes it over in processBlock, and freeReplacedPlayers disposes of the old one after
 * that. The file path travels in the parameter state under sfzFileProperty, and restoring a state
 * loads from it.
 */
#include "nq/plugins/instruments/SamplerProcessor.h"

#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Translator.h"
#include "nq/test/AllocationCounter.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include <sys/stat.h>

using nq::plugins::SamplerProcessor;

namespace
{
/** A folder of its own inside the test program's private home, with a one-region kit. */
struct Kit
{
    Kit()
    {
        // One second at 48 kHz holds 440 whole cycles, so the looped tone joins its own start
        // without a jump.
        juce::AudioBuffer<float> tone (1, 48000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i,
                            0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float)i / 48000.0f));
        auto stream = folder.getChildFile ("tone.wav").createOutputStream();
        juce::WavAudioFormat wav;
        // On success the writer takes over the released stream and deletes it along with itself.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), 48000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        // Destroying the writer completes the WAV header and closes the file. The sampler could
        // not rely on the file before that.
        writer.reset();

        tone.clear();
        // A constant 0.5 turns the output into a direct picture of the gain, which the fade and
        // ramp test reads sample by sample.
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f);
        std::unique_ptr<juce::AudioFormatWriter> dcWriter (
            wav.createWriterFor (folder.getChildFile ("dc.wav").createOutputStream().release(), 48000.0, 1, 24, {}, 0));
        dcWriter->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        dcWriter.reset();

        sfz = folder.getChildFile ("kit.sfz");
        // The continuous loop keeps a struck note sounding in later blocks, so silence there means
        // that something stopped it and not that the sample ran out.
        sfz.replaceWithText ("<region> sample=tone.wav loop_mode=loop_continuous\n");
        dc = folder.getChildFile ("dc.sfz");
        dc.replaceWithText ("<region> sample=dc.wav loop_mode=loop_continuous\n");
        broken = folder.getChildFile ("broken.sfz");
        // The SFZ file itself exists and parses. Only its sample is absent, which is a different
        // failure from a missing SFZ file.
        broken.replaceWithText ("<region> sample=missing.wav\n");
    }

    // Must stay declared before folder: members are initialised in declaration order, and folder
    // reads from scratch.
    const nq::test::ScratchFolder scratch { "plendra" };
    const juce::File folder = scratch.get();
    juce::File sfz, dc, broken;
};

// The block size given here has to cover the blocks rendered later. The default matches that of
// render(), and the tests with 2048-sample blocks pass their own size.
std::unique_ptr<SamplerProcessor> prepared (int block = 512)
{
    auto sampler = std::make_unique<SamplerProcessor>();
    // offline, the player waits for streamed sample data, so no block depends on the disk thread's timing
    sampler->setNonRealtime (true);
    sampler->setRateAndBufferSizeDetails (48000.0, block);
    sampler->prepareToPlay (48000.0, block);
    return sampler;
}

// The MIDI buffer is taken by value because processBlock receives it by reference and may change
// it. The new audio buffer has undefined contents, so the tests for exact silence also require
// processBlock to write the channels it leaves unused.
juce::AudioBuffer<float> render (SamplerProcessor& sampler, juce::MidiBuffer midi, int samples = 512, int channels = 2)
{
    juce::AudioBuffer<float> out (channels, samples);
    sampler.processBlock (out, midi);
    return out;
}

// Strikes at sample 0 with full velocity and sends no note-off, so the note is held until a test
// ends it.
juce::MidiBuffer note (int number = 69)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, number, (juce::uint8)127), 0);
    return midi;
}

float peak (const juce::AudioBuffer<float>& b, int channel) { return b.getMagnitude (channel, 0, b.getNumSamples()); }
} // namespace

TEST (Sampler, LoadsReportsAndUnloadsWithExactStatusTexts)
{
    Kit kit;
    auto sampler = prepared();
    EXPECT_EQ (sampler->getStatusText(), "No SFZ file loaded. Load... chooses a file.");

    ASSERT_TRUE (sampler->loadSfz (kit.sfz).has_value());
    EXPECT_EQ (sampler->getNumRegions(), 1);
    EXPECT_EQ (sampler->getSfzFile(), kit.sfz);
    EXPECT_EQ (sampler->getStatusText(), "kit.sfz  |  1 region  |  0 voices");

    // The first block starts the voice. The second, without MIDI, shows that it goes on sounding,
    // which the later checks after failed loads depend on.
    render (*sampler, note());
    EXPECT_GT (peak (render (*sampler, {}), 0), 0.1f);

    // a missing file: code 2 with the full path, the old instrument plays on
    const auto missing = kit.folder.getChildFile ("gone.sfz");
    const auto notFound = sampler->loadSfz (missing);
    ASSERT_FALSE (notFound.has_value());
    EXPECT_EQ (notFound.error().code, nq::core::ErrorCode::notFound);
    EXPECT_NE (notFound.error().message.find (missing.getFullPathName().toStdString()), std::string::npos);
    EXPECT_EQ (sampler->getNumRegions(), 1);
    EXPECT_GT (peak (render (*sampler, {}), 0), 0.1f);

    // an unplayable file: code 1 with the name only (what stays is shown below)
    const auto unplayable = sampler->loadSfz (kit.broken);
    ASSERT_FALSE (unplayable.has_value());
    EXPECT_EQ (unplayable.error().code, nq::core::ErrorCode::invalidRequest);
    EXPECT_EQ (unplayable.error().message, "SFZ file contains no playable regions: broken.sfz");

    ASSERT_TRUE (sampler->loadSfz (kit.sfz).has_value());
    sampler->unload();
    EXPECT_EQ (sampler->getNumRegions(), 0);
    // The property has to be gone and not merely empty, so that a state saved from here on names
    // no file.
    EXPECT_FALSE (sampler->getParameterState().state.hasProperty (SamplerProcessor::sfzFileProperty));
    EXPECT_EQ (sampler->getStatusText(), "No SFZ file loaded. Load... chooses a file.");
}

// A kit converted with some samples left behind plays what it has and says what it lost.
TEST (Sampler, StatusNamesTheRegionsDroppedAndTheFirstMissingSample)
{
    Kit kit;
    auto sampler = prepared();
    const auto partial = kit.folder.getChildFile ("partial.sfz");
    kit.folder.getChildFile ("cut.wav").replaceWithText ("RIFF\x10\0\0\0WAVEjunk");
    struct Case
    {
        const char* text;
        const char* english;
        const char* german;
    };
    // The drop count is per region, not per file: in the first case two regions share
    // hats/open.wav and cut.wav adds a third. The text names the first loss in file order and its
    // kind: hats/open.wav does not exist, while cut.wav exists but cannot be read. The last case,
    // loaded into the same sampler, shows that a complete load clears the earlier report.
    const Case cases[] {
        { "<region> sample=tone.wav key=60\n<region> sample=hats/open.wav "
          "key=46\n<region> sample=hats/open.wav key=47\n<region> sample=cut.wav "
          "key=48\n",
          "partial.sfz  |  1 region  |  0 voices  |  3 regions dropped (first missing: hats/open.wav)",
          "partial.sfz  |  1 Region  |  0 Stimmen  |  3 Regionen ausgelassen (zuerst fehlt: hats/open.wav)" },
        { "<region> sample=cut.wav key=48\n<region> sample=tone.wav key=60\n<region> sample=tone.wav key=61\n",
          "partial.sfz  |  2 regions  |  0 voices  |  1 region dropped (first unreadable: cut.wav)",
          "partial.sfz  |  2 Regionen  |  0 Stimmen  |  1 Region ausgelassen (zuerst unlesbar: cut.wav)" },
        { "<region> sample=tone.wav key=60\n", "partial.sfz  |  1 region  |  0 voices",
          "partial.sfz  |  1 Region  |  0 Stimmen" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ASSERT_TRUE (partial.replaceWithText (c.text));
        ASSERT_TRUE (sampler->loadSfz (partial).has_value());
        EXPECT_EQ (sampler->getStatusText(), c.english);
        // The language changes after the load, and the same sampler must answer in German without
        // loading again, so the text has to follow the current language.
        nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::German,
                                              nq::plugins::i18n::foundationTranslations());
        EXPECT_EQ (sampler->getStatusText(), juce::String::fromUTF8 (c.german));
        // The language is set globally and would otherwise carry over into the next case, which
        // expects English first.
        nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::English, {});
    }

    sampler->unload();
    EXPECT_EQ (sampler->getStatusText(), "No SFZ file loaded. Load... chooses a file.");
}

// A load that finds nothing to play never leaves the status, the sound and the saved state apart:
// another file leaves the instrument that plays and is stored, the stored file itself plays nothing.
TEST (Sampler, AFailedLoadKeepsStatusSoundAndStateInStep)
{
    Kit kit;
    const auto missing = kit.folder.getChildFile ("missing.sfz");
    struct Case
    {
        const char* what;
        bool loadKitFirst;
        juce::File failing; // loaded after the kit; the kit itself is emptied of samples where it is named
        bool emptiesKit;
        const char* status;
        bool sounds;
        juce::File stored;
    };
    // The first case has nothing to fall back on, so no file is stored. In the second the old kit
    // plays on and the status names both files. In the third the failing file is the stored one,
    // so it stays stored but plays nothing.
    const Case cases[] {
        { "a first load of a kit whose samples are missing",
          false,
          kit.broken,
          false,
          "broken.sfz not loaded: 1 region dropped (first missing: missing.wav)",
          false,
          {} },
        { "a kit whose samples are missing after one that plays", true, kit.broken, false,
          "kit.sfz  |  1 region  |  0 voices  |  broken.sfz not loaded: 1 region dropped (first missing: missing.wav)",
          true, kit.sfz },
        { "the playing kit reloaded once its samples are gone", true, kit.sfz, true,
          "kit.sfz  |  0 regions  |  0 voices  |  1 region dropped (first missing: missing.wav)", false, kit.sfz },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The third case overwrites this file with a broken region, so the playable version is
        // written again for each case before a sampler loads it.
        ASSERT_TRUE (kit.sfz.replaceWithText ("<region> sample=tone.wav loop_mode=loop_continuous\n"));
        auto sampler = prepared();
        if (c.loadKitFirst)
        {
            ASSERT_TRUE (sampler->loadSfz (kit.sfz).has_value());
        }
        if (c.emptiesKit)
        {
            ASSERT_TRUE (kit.sfz.replaceWithText ("<region> sample=missing.wav\n"));
        }
        ASSERT_FALSE (sampler->loadSfz (c.failing).has_value());

        EXPECT_EQ (sampler->getStatusText(), c.status);
        render (*sampler, note());
        // A voice of the old kit may still be sounding, so this asks whether anything is heard
        // after the failed load, not which kit is heard.
        EXPECT_EQ (peak (render (*sampler, {}), 0) > 0.1f, c.sounds);
        EXPECT_EQ (sampler->getSfzFile(), c.stored);

        // the project reopened: what it plays is what was heard
        juce::MemoryBlock state;
        sampler->getStateInformation (state);
        auto reopened = prepared();
        // Restoring runs the load again from the stored path. In the third case that path now
        // leads to a region without its sample, so the reopened sampler has 0 regions, like the
        // original.
        reopened->setStateInformation (state.getData(), (int)state.getSize());
        render (*reopened, note());
        EXPECT_EQ (peak (render (*reopened, {}), 0) > 0.1f, c.sounds);
        EXPECT_EQ (reopened->getNumRegions(), sampler->getNumRegions());
    }

    // A restored path whose file is gone silences the instrument that played before it.
    auto sampler = prepared();
    ASSERT_TRUE (sampler->loadSfz (kit.dc).has_value());
    auto named = prepared();
    // The path is written straight into the state because a failed loadSfz would not store it:
    // after a missing file the sampler keeps its previous instrument.
    named->getParameterState().state.setProperty (SamplerProcessor::sfzFileProperty, missing.getFullPathName(),
                                                  nullptr);
    juce::MemoryBlock state;
    named->getStateInformation (state);
    sampler->setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_EQ (sampler->getNumRegions(), 0);
    EXPECT_EQ (sampler->getStatusText(), "missing.sfz  |  0 regions  |  0 voices");
    // The constant sample from dc.sfz would give a clear level here, so an exact 0 proves that the
    // earlier instrument is gone.
    EXPECT_EQ (peak (render (*sampler, note()), 0), 0.0f);
}

TEST (Sampler, AReplacedPlayerIsFreedOnlyOnceTheAudioThreadHasTakenTheNewOne)
{
    Kit kit;
    auto sampler = prepared();
    ASSERT_TRUE (sampler->loadSfz (kit.sfz).has_value());
    EXPECT_GT (peak (render (*sampler, note()), 0), 0.0f);
    // freeReplacedPlayers returns true while a replaced player still has to wait. The block just
    // rendered took over the loaded one, so nothing is waiting.
    EXPECT_FALSE (sampler->freeReplacedPlayers());

    // The old player still sounds until a block takes the new one, and may not go before that.
    ASSERT_TRUE (sampler->loadSfz (kit.dc).has_value());
    EXPECT_TRUE (sampler->freeReplacedPlayers());
    EXPECT_TRUE (sampler->freeReplacedPlayers()) << "nothing changes without an audio block";
    // This block makes the audio side switch to the new player, after which the old one can be
    // freed and the answer turns to false.
    render (*sampler, note());
    EXPECT_FALSE (sampler->freeReplacedPlayers());

    // Loads the audio thread never saw replace each other at once.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (sampler->loadSfz (i % 2 == 0 ? kit.sfz : kit.dc).has_value());
    sampler->unload();
    // Three loads and an unload have passed without a block. One block is enough to catch up with
    // the last of them, and nothing may remain to be freed.
    render (*sampler, note());
    EXPECT_FALSE (sampler->freeReplacedPlayers());
    EXPECT_EQ (peak (render (*sampler, note()), 0), 0.0f) << "unloaded: nothing plays";
}

// Loads and unloads race an audio thread that strikes a note in every block: no block falls
// silent while an instrument is loaded, since the audio thread never waits on a load.
TEST (Sampler, LoadsRacingTheAudioThreadNeverSilenceABlock)
{
    Kit kit;
    auto sampler = prepared (256);
    // An instrument has to be in place before the thread starts, or its first blocks would count
    // as silent.
    ASSERT_TRUE (sampler->loadSfz (kit.dc).has_value());
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, silent { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> out (2, 256);
            while (running.load())
            {
                auto midi = note();
                sampler->processBlock (out, midi);
                // Checks for exactly 0, not for a low level: a block that fades in or starts on
                // the sine's zero crossing still has a peak above 0.
                if (peak (out, 0) == 0.0f)
                    ++silent;
                ++blocks;
            }
        });
    // Runs until there have been at least 200 loads and at least 200 blocks, so a slow audio
    // thread cannot reduce the race to a few blocks.
    for (int i = 0; i < 200 || blocks.load() < 200; ++i)
    {
        ASSERT_TRUE (sampler->loadSfz (i % 2 == 0 ? kit.sfz : kit.dc).has_value());
        // Frees on the loading thread while blocks are running. Players that are still waiting are
        // left for a later round, so the result is not checked here.
        sampler->freeReplacedPlayers();
        std::this_thread::yield();
    }
    running = false;
    // The join comes before the final count is read and before the sampler is destroyed, since the
    // thread uses both.
    audio.join();
    EXPECT_EQ (silent.load(), 0);
    sampler->freeReplacedPlayers();
}

TEST (Sampler, StereoPairsFollowTheChannelCount)
{
    Kit kit;
    struct Case
    {
        int channels;
        int sounding; // channels from this one on stay silent
    };
    // Output goes to whole stereo pairs and to 16 channels at most: 1 channel makes no pair and
    // stays silent, 5 make two pairs with the last channel silent, and 18 leave channels 16 and 17
    // silent.
    for (const auto c : { Case { 1, 0 }, Case { 5, 4 }, Case { 18, 16 } })
    {
        auto sampler = prepared();
        ASSERT_TRUE (sampler->loadSfz (kit.sfz).has_value());
        render (*sampler, note(), 512, c.channels);
        const auto out = render (*sampler, {}, 512, c.channels);
        for (int ch = 0; ch < c.channels; ++ch)
            if (ch < c.sounding && ch < 2)
            {
                EXPECT_GT (peak (out, ch), 0.1f) << c.channels << " channels, channel " << ch;
            }
            else if (ch >= c.sounding)
            {
                EXPECT_EQ (peak (out, ch), 0.0f) << c.channels << " channels, channel " << ch;
            }
    }
}

TEST (Sampler, OutputGainFadesInOnceAndRampsLinearlyOver960Samples)
{
    Kit kit;
    auto sampler = prepared (2048);
    ASSERT_TRUE (sampler->loadSfz (kit.dc).has_value());

    // the constant sample makes every output sample the gain times one level
    const auto first = render (*sampler, note(), 2048);
    // Sample 2000 lies well past the 960-sample fade, so it gives the full level that the later
    // readings are divided by.
    const auto level = first.getSample (0, 2000);
    ASSERT_GT (level, 0.1f);
    // 20 ms at 48 kHz are 960 samples. Index 479 is the 480th step, so the gain has reached
    // 480/960, or one half.
    EXPECT_NEAR (first.getSample (0, 479) / level, 0.5f, 0.01f) << "fade-in from silence over 20 ms";
    EXPECT_NEAR (first.getSample (0, 1000) / level, 1.0f, 1.0e-5f);

    sampler->prepareToPlay (48000.0, 2048);
    // No new note is sent, so this also shows that the held voice survives a second prepareToPlay.
    EXPECT_NEAR (render (*sampler, {}, 2048).getSample (0, 0) / level, 1.0f, 1.0e-5f)
        << "a second prepare starts no fade";

    auto* volume = sampler->getParameterState().getParameter ("volume");
    volume->setValueNotifyingHost (volume->convertTo0to1 (-36.0f));
    const auto ramp = render (*sampler, {}, 2048);
    // Converts decibels to gain, since multiplying by 0.05 is dividing by 20: 10 to the power of
    // -1.8 is about 0.0158.
    const auto target = std::pow (10.0f, -36.0f * 0.05f);
    EXPECT_NEAR (target, 0.0158f, 1.0e-4f);
    // Halfway down a linear ramp from 1 to 0.0158 the gain is about 0.508. A ramp that was linear
    // in decibels would be at -18 dB there, about 0.126, and would fail.
    EXPECT_NEAR (ramp.getSample (0, 479) / level, 1.0f + (target - 1.0f) * 480.0f / 960.0f, 0.01f);
    // Index 959 is the 960th step, where the ramp has to arrive. The later reading at 1500 shows
    // that it stays there.
    EXPECT_NEAR (ramp.getSample (0, 959) / level, target, 1.0e-4f);
    EXPECT_NEAR (ramp.getSample (0, 1500) / level, target, 1.0e-5f);
}

TEST (Sampler, AllNotesOffAndAllSoundOffSilenceAtOnce)
{
    Kit kit;
    // In MIDI, controller 120 is All Sound Off and 123 is All Notes Off. The looped sample would
    // otherwise sound on without end.
    for (const int controller : { 120, 123 })
    {
        auto sampler = prepared();
        ASSERT_TRUE (sampler->loadSfz (kit.dc).has_value());
        render (*sampler, note());
        // Makes sure there is a voice to stop, or the zero checks below would prove nothing.
        ASSERT_GT (sampler->getNumActiveVoices(), 0);

        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 0);
        render (*sampler, off); // a few milliseconds of fade keep the cut free of clicks
        // The fade has to finish within the 512-sample block that carries the controller, about
        // 10.7 ms, because the next one must be exactly silent.
        EXPECT_EQ (peak (render (*sampler, {}), 0), 0.0f) << controller;
        EXPECT_EQ (sampler->getNumActiveVoices(), 0) << controller;
    }
}

TEST (Sampler, RestoringStatesLoadsTheFileOrEndsTheOldInstrument)
{
    Kit kit;
    auto sampler = prepared();
    ASSERT_TRUE (sampler->loadSfz (kit.sfz).has_value());

    juce::MemoryBlock withFile;
    sampler->getStateInformation (withFile);

    // round trip into a fresh instance
    auto copy = prepared();
    copy->setStateInformation (withFile.getData(), (int)withFile.getSize());
    EXPECT_EQ (copy->getNumRegions(), 1);
    EXPECT_EQ (copy->getSfzFile(), kit.sfz);

    // a state without a file ends the instrument that was playing, so what is heard is what is saved
    auto empty = prepared();
    juce::MemoryBlock withoutFile;
    empty->getStateInformation (withoutFile);
    sampler->setStateInformation (withoutFile.getData(), (int)withoutFile.getSize());
    EXPECT_EQ (sampler->getNumRegions(), 0);
    EXPECT_EQ (sampler->getStatusText(), "No SFZ file loaded. Load... chooses a file.");
    EXPECT_EQ (peak (render (*sampler, note()), 0), 0.0f);

    // a restored path that fails to load is logged and stays in the state
    struct Capture : juce::Logger
    {
        void logMessage (const juce::String& m) override { lines.add (m); }
        juce::StringArray lines;
    } log;
    // JUCE keeps a plain pointer and does not own the logger, so it must be taken back before log
    // goes out of scope. That happens ahead of the assertions, since a failing ASSERT leaves the
    // function early.
    juce::Logger::setCurrentLogger (&log);
    // Deleted after the state was saved, so the state names a file that existed then and is gone
    // when it is restored.
    kit.sfz.deleteFile();
    auto restored = prepared();
    restored->setStateInformation (withFile.getData(), (int)withFile.getSize());
    juce::Logger::setCurrentLogger (nullptr);
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].startsWith ("Plendra: SFZ file not found: "));
    EXPECT_EQ (restored->getSfzFile(), kit.sfz);
}

TEST (Sampler, BlocksWithNotesAllocateNothing)
{
    Kit kit;
    auto sampler = prepared();
    ASSERT_TRUE (sampler->loadSfz (kit.sfz).has_value());
    // Lets the audio side take over the loaded player and start a voice first, so that the count
    // below covers running blocks and not the handover.
    render (*sampler, note());

    juce::AudioBuffer<float> out (16, 512);
    std::size_t allocations = 0;
    // Each block strikes one new note, 40 to 89, and releases the note of the block before. The
    // first note-off, for 39, meets no held note. The pitch wheel climbs to 49 * 300 = 14700,
    // inside its limit of 16383.
    for (int block = 0; block < 50; ++block)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block, (juce::uint8)100), block);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, block * 300), 3);
        midi.addEvent (juce::MidiMessage::noteOff (1, 39 + block), 100);
        // Starts counting after the MIDI events are built, because adding them may allocate. Only
        // processBlock runs between here and the reading.
        nq::test::AllocationCounter counter;
        sampler->processBlock (out, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
}

TEST (Sampler, RestoredPathsToPipesDevicesAndDamagedFilesFailWithoutHanging)
{
    Kit kit;
    const auto pipe = kit.folder.getChildFile ("pipe.sfz");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang the restore.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = kit.folder.getChildFile ("zero.sfz");
    // Reading /dev/zero never reaches an end, so a loader that read the whole file first would not
    // return.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const auto deep = kit.folder.getChildFile ("deep.sfz");
    // The file includes itself three times, so the work triples with each level: 3, 9, 27 and so
    // on. The loader has to stop this itself, because the text sets no limit.
    deep.replaceWithText (juce::String::repeatedString ("#include \"deep.sfz\"\n", 3) +
                          "<region> sample=missing.wav\n");
    const auto cut = kit.folder.getChildFile ("cut.sfz");
    // Ends in the middle of the sample name, so the region asks for a file "to" that does not
    // exist.
    cut.replaceWithText ("<region> sample=to");

    for (const auto& file : { pipe, zero, deep, cut })
    {
        auto sampler = prepared();
        ASSERT_TRUE (sampler->loadSfz (kit.sfz).has_value());
        // Replaces the stored path directly, so the state names the bad file although this sampler
        // never loaded it. The load is left to the fresh instance that restores the state.
        sampler->getParameterState().state.setProperty (SamplerProcessor::sfzFileProperty, file.getFullPathName(),
                                                        nullptr);
        juce::MemoryBlock state;
        sampler->getStateInformation (state);

        auto restored = prepared();
        restored->setStateInformation (state.getData(), (int)state.getSize());
        // The restore has to come back with nothing to play, while the path stays stored for a
        // later attempt.
        EXPECT_EQ (restored->getNumRegions(), 0) << file.getFileName();
        EXPECT_EQ (restored->getSfzFile(), file) << "the path stays in the state";
        EXPECT_EQ (peak (render (*restored, note()), 0), 0.0f) << file.getFileName();
    }
}
