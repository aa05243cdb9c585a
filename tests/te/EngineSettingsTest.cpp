/*
 * Writes settings through one PropertyStorage and reads them back through a second one on the same
 * file, so that what passes has been on disk and not merely in memory. Damaged, foreign or blocked
 * settings files must end in an empty start, with the old content kept beside the new file. Tests
 * that need a whole Engine get it from makeEngine under a name of their own, because the name
 * picks the folder its settings live in. The remaining tests write and reread audio files, feed
 * the readers false or patched ones, and check temporary file names, a job run without a window
 * and MIDI learn listeners.
 */
#include "EngineTestSupport.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/MidiLearnState.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/core/TemporaryFileManager.h"
#include "nq/test/ScratchFolder.h"
#include "nq/te/core/UIBehaviour.h"

#include "nq/test/Fuzz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

using namespace nq::te;

namespace
{
// The behaviour passed last keeps the audio device closed, so these tests need no sound hardware.
// Two engines given the same name share one settings folder, which the test that builds its engine
// twice depends on.
std::unique_ptr<Engine> makeEngine (const juce::String& name)
{
    return std::make_unique<Engine> (name, nullptr, std::make_unique<test::ManualDevicesBehaviour>());
}
} // namespace

TEST (PropertyStorage, SettingsAndItemsAreOnDiskRightAfterEachWrite)
{
    const nq::test::ScratchFolder scratch ("roundTrip");
    auto folder = scratch.get();
    auto file = folder.getChildFile ("Settings.xml");
    {
        // The inner scope ends this storage before the file is opened again, so the values
        // compared below have come from the file.
        PropertyStorage storage (file, folder);
        storage.setProperty (SettingID::retrospectiveRecord, 1.0);
        // The newline here and the quotes in nqShortcuts are what careless escaping in an XML file
        // would alter.
        storage.setPropertyItem (SettingID::recentProjects, "nqEdits", "/a/Song.tracktionedit\n/b/Other.tracktionedit");
        storage.setPropertyItem (SettingID::invalid, "nqAutosaveSeconds", 120);
        storage.setPropertyItem (SettingID::invalid, "nqShortcuts", "{\"play\": \"space\"}");
        // No flush: every write is already on disk.
    }
    PropertyStorage reread (file, folder);
    EXPECT_DOUBLE_EQ (static_cast<double> (reread.getProperty (SettingID::retrospectiveRecord)), 1.0);
    EXPECT_EQ (reread.getPropertyItem (SettingID::recentProjects, "nqEdits").toString(),
               "/a/Song.tracktionedit\n/b/Other.tracktionedit");
    // A number may come back from the file as text. The cast goes through juce::var's conversion,
    // so the value is checked and not the type it was stored as.
    EXPECT_EQ (static_cast<int> (reread.getPropertyItem (SettingID::invalid, "nqAutosaveSeconds")), 120);
    EXPECT_EQ (reread.getPropertyItem (SettingID::invalid, "nqShortcuts").toString(), "{\"play\": \"space\"}");
    // Items of one name under two settings are two items.
    EXPECT_TRUE (reread.getPropertyItem (SettingID::recentProjects, "nqAutosaveSeconds").isVoid());
    // With a third argument a missing item gives that fallback; without one, as in the check
    // before, it gives a void var.
    EXPECT_EQ (reread.getPropertyItem (SettingID::invalid, "missing", "fallback").toString(), "fallback");
    // An empty juce::File means nothing was set aside: a healthy file has to stay where it is when
    // it is loaded.
    EXPECT_TRUE (reread.getSetAsideFile() == juce::File());
}

TEST (PropertyStorage, XmlItemsAndRemovalSurviveRereading)
{
    const nq::test::ScratchFolder scratch ("xml");
    auto folder = scratch.get();
    auto file = folder.getChildFile ("Settings.xml");
    {
        PropertyStorage storage (file, folder);
        juce::XmlElement xml ("KNOWNPLUGINS");
        xml.createNewChildElement ("PLUGIN")->setAttribute ("name", "Brasko");
        storage.setXmlPropertyItem (SettingID::knownPluginList, "knownPlugins", xml);
        storage.setPropertyItem (SettingID::invalid, "gone", "soon");
        // The item was already on disk when it is removed, so the removal has to reach the file
        // too, or the second storage would still find "soon".
        storage.removePropertyItem (SettingID::invalid, "gone");
    }
    PropertyStorage reread (file, folder);
    auto xml = reread.getXmlPropertyItem (SettingID::knownPluginList, "knownPlugins");
    // ASSERT rather than EXPECT on both pointers, since the lines after them dereference what they
    // check.
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("PLUGIN"), nullptr);
    EXPECT_EQ (xml->getChildByName ("PLUGIN")->getStringAttribute ("name"), "Brasko");
    EXPECT_TRUE (reread.getPropertyItem (SettingID::invalid, "gone").isVoid());
}

TEST (PropertyStorage, SettingNumbersAndNamesOtherProgramsRelyOn)
{
    // The numbers are pinned: an enumerator inserted ahead of recentProjects would push it from 61
    // to 62. The names are pinned as well, so renaming an enumerator alone shows up here.
    EXPECT_EQ (static_cast<int> (SettingID::invalid), 0);
    EXPECT_EQ (static_cast<int> (SettingID::recentProjects), 61);
    EXPECT_EQ (settingName (SettingID::invalid), "invalid");
    EXPECT_EQ (settingName (SettingID::recentProjects), "recentProjects");
    EXPECT_EQ (settingName (SettingID::retrospectiveRecord), "retrospectiveRecord");
}

struct UnreadableCase
{
    // Serves as the scratch folder's name and as the test's name, so it must be unique and hold
    // only letters and digits, as GoogleTest asks of parameter names.
    const char* label;
    const char* content;
};

class UnreadableSettingsFile : public testing::TestWithParam<UnreadableCase>
{
};

// The storage has to notice the damage in its constructor, move the file away and go on as if
// there were no settings. Defaults still apply to items, and the next write creates a proper file
// at the old path.
TEST_P (UnreadableSettingsFile, StartsEmptyKeepsTheOldFileAsideAndWritesAgain)
{
    const nq::test::ScratchFolder scratch (GetParam().label);
    auto folder = scratch.get();
    auto file = folder.getChildFile ("Settings.xml");
    // JUCE ends lines with \r\n unless told otherwise, so the XML cases would reach the disk
    // changed, and the file set aside would no longer equal the parameter it is compared with
    // below.
    ASSERT_TRUE (file.replaceWithText (GetParam().content, false, false, "\n"));

    PropertyStorage storage (file, folder);
    EXPECT_TRUE (storage.getProperty (SettingID::retrospectiveRecord).isVoid());
    EXPECT_EQ (storage.getPropertyItem (SettingID::invalid, "nqShortcuts", "none").toString(), "none");

    // The user's damaged file is not overwritten: it waits beside the new one.
    ASSERT_TRUE (storage.getSetAsideFile().existsAsFile());
    EXPECT_EQ (storage.getSetAsideFile().loadFileAsString(), juce::String (GetParam().content));

    // Starting empty is not enough: the storage must also be able to write to the path it has just
    // cleared, which the second storage proves by reading the 60.
    storage.setPropertyItem (SettingID::invalid, "nqAutosaveSeconds", 60);
    PropertyStorage reread (file, folder);
    EXPECT_EQ (static_cast<int> (reread.getPropertyItem (SettingID::invalid, "nqAutosaveSeconds")), 60);
}

// The inputs fail at different stages: bytes that are no XML, XML cut off inside an attribute,
// well-formed XML whose root is not SETTINGS, and a file of no bytes. The last one is expected to
// be set aside as well, so an existing empty file counts as damaged.
INSTANTIATE_TEST_SUITE_P (
    Cases, UnreadableSettingsFile,
    testing::Values (UnreadableCase { "binary", "\x01\x02\xff\xfe garbage \x7f" },
                     UnreadableCase { "truncated",
                                      "<?xml version=\"1.0\"?>\n<SETTINGS><SETTING name=\"retrospectiveRecord\" val" },
                     UnreadableCase { "foreignRoot", "<?xml version=\"1.0\"?>\n<PLUGINS><PLUGIN/></PLUGINS>" },
                     UnreadableCase { "empty", "" }),
    [] (const testing::TestParamInfo<UnreadableCase>& c) { return std::string (c.param.label); });

TEST (PropertyStorage, FifosAndDeeplyNestedFilesAreSetAsideWithoutWaitingOrCrashing)
{
    const nq::test::ScratchFolder scratch ("hostile");
    auto folder = scratch.get();
    auto file = folder.getChildFile ("Settings.xml");

    // Opening a pipe for reading waits until somebody opens it for writing, and here nobody does.
    // A storage that opened the path without first looking at what kind of file it is would hang
    // in its constructor.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    {
        PropertyStorage storage (file, folder);
        EXPECT_TRUE (storage.getProperty (SettingID::retrospectiveRecord).isVoid());
        EXPECT_NE (storage.getSetAsideFile(), juce::File());
        EXPECT_TRUE (storage.getSetAsideFile().exists());
        // A pipe may pass for a file in existsAsFile, so the size is asked too: what was set aside
        // must not be an ordinary file with content.
        EXPECT_FALSE (storage.getSetAsideFile().existsAsFile() && storage.getSetAsideFile().getSize() > 0);
    }

    // A parser that calls itself once for each level could run out of stack at this depth. The
    // text is otherwise well-formed and has the right root, so its nesting is the reason it has to
    // be refused.
    const int levels = 50000;
    const auto deep = "<SETTINGS>" + juce::String::repeatedString ("<a>", levels) +
                      juce::String::repeatedString ("</a>", levels) + "</SETTINGS>";
    ASSERT_TRUE (file.replaceWithText (deep));
    PropertyStorage storage (file, folder);
    EXPECT_TRUE (storage.getProperty (SettingID::retrospectiveRecord).isVoid());
    EXPECT_EQ (storage.getSetAsideFile().loadFileAsString(), deep);
}

TEST (PropertyStorage, DamagedSettingsFilesGiveSettingsOrAFreshStartNeverACrash)
{
    const nq::test::ScratchFolder scratch ("fuzz");
    auto folder = scratch.get();
    auto file = folder.getChildFile ("Settings.xml");
    {
        PropertyStorage storage (file, folder);
        storage.setProperty (SettingID::retrospectiveRecord, 2.5);
        storage.setPropertyItem (SettingID::invalid, "nqShortcuts", "{\"play\": \"space\"}");
        auto list =
            juce::parseXML ("<KNOWNPLUGINS><PLUGIN name=\"A\" format=\"VST3\" file=\"/a.vst3\"/></KNOWNPLUGINS>");
        storage.setXmlPropertyItem (SettingID::knownPluginList, "knownPlugins", *list);
    }
    // The valid file serves as the pattern that each round damages afresh, so damage does not
    // build up from one round to the next.
    const auto good = file.loadFileAsString().toStdString();

    nq::test::TextDamage damage (31);
    for (int i = 0; i < 1500; ++i)
    {
        auto damaged = damage.damage (good);
        // Written as raw bytes, because damaged text need not be valid UTF-8 and a juce::String on
        // the way could change it.
        ASSERT_TRUE (file.replaceWithData (damaged.data(), damaged.size()));
        PropertyStorage storage (file, folder);
        auto value = storage.getProperty (SettingID::retrospectiveRecord);
        // Two outcomes are allowed. A file that was set aside must leave no setting behind; one
        // that still parses may give any value, since the damage may have hit a digit of 2.5 and
        // left the XML sound.
        if (storage.getSetAsideFile() != juce::File())
        {
            EXPECT_TRUE (value.isVoid());
            // Removed in each round, so that up to 1500 rejected files do not pile up in the
            // folder.
            storage.getSetAsideFile().deleteFile();
        }
    }
}

TEST (PluginManager, AHugeStoredPluginListIsReadOnlyUpToItsBound)
{
    auto engine = makeEngine ("NqTeHugePluginList");
    juce::XmlElement list ("KNOWNPLUGINS");
    // Goes 3000 entries past the bound, so a reader without a limit would end with a clearly
    // larger count than the one expected below.
    for (int i = 0; i < PluginManager::maxKnownPlugins + 3000; ++i)
    {
        juce::PluginDescription d;
        d.name = "P" + juce::String (i);
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = "/plugins/P" + juce::String (i) + ".vst3";
        // Path and id differ for each entry because KnownPluginList merges duplicates; a list of
        // equal plug-ins would stay below the bound for the wrong reason.
        d.uniqueId = i;
        // The parent element takes ownership of its child, hence the release.
        list.addChildElement (d.createXml().release());
    }
    engine->getPropertyStorage().setXmlPropertyItem (SettingID::knownPluginList, "knownPlugins", list);

    // A manager built here, instead of the engine's own, makes sure that initialise runs after the
    // long list was stored.
    PluginManager manager (*engine);
    manager.initialise();
    EXPECT_EQ (manager.knownPluginList.getNumTypes(), PluginManager::maxKnownPlugins);
}

TEST (PropertyStorage, AFolderWhereTheFileShouldBeIsNoCrashAndReportsFailedWrites)
{
    const nq::test::ScratchFolder scratch ("folderInTheWay");
    auto folder = scratch.get();
    auto file = folder.getChildFile ("Settings.xml");
    ASSERT_TRUE (file.createDirectory());
    // A file inside makes the folder something that must not be cleared away to make room for the
    // settings. It is read again at the end.
    ASSERT_TRUE (file.getChildFile ("keep.txt").replaceWithText ("user data"));

    PropertyStorage storage (file, folder);
    storage.setProperty (SettingID::retrospectiveRecord, 1.0);
    // The value stays usable in memory although it cannot be saved; the failure shows in what
    // flushSettingsToDisk returns.
    EXPECT_DOUBLE_EQ (static_cast<double> (storage.getProperty (SettingID::retrospectiveRecord)), 1.0);
    EXPECT_FALSE (storage.flushSettingsToDisk());
    EXPECT_EQ (file.getChildFile ("keep.txt").loadFileAsString(), "user data");
}

TEST (Engine, KeepsItsSettingsInTheApplicationsFolderUnderItsName)
{
    {
        // This engine is gone when the block ends, so the second one under the same name can know
        // the setting only from disk.
        auto engine = makeEngine ("NqTeEngineSettings");
        EXPECT_EQ (engine->getApplicationName(), "NqTeEngineSettings");
        auto prefs = engine->getPropertyStorage().getAppPrefsFolder();
        EXPECT_EQ (prefs, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("NqTeEngineSettings"));
        EXPECT_TRUE (engine->getTemporaryFileManager().getTempDirectory().isAChildOf (prefs));
        engine->getPropertyStorage().setProperty (SettingID::retrospectiveRecord, 1.0);
    }
    auto again = makeEngine ("NqTeEngineSettings");
    EXPECT_DOUBLE_EQ (static_cast<double> (again->getPropertyStorage().getProperty (SettingID::retrospectiveRecord)),
                      1.0);
}

TEST (TemporaryFileManager, HandsOutFilesThatDoNotExistYet)
{
    const nq::test::ScratchFolder scratch ("temp");
    TemporaryFileManager manager (scratch.get());
    auto first = manager.getUniqueTempFile ("PluginScanResult", "xml");
    EXPECT_EQ (first.getFileExtension(), ".xml");
    EXPECT_FALSE (first.exists());
    // The manager hands out a path and leaves creating the file to the caller. Once the file
    // exists, the second call with the same prefix has to come up with another name.
    ASSERT_TRUE (first.create());
    // The extension is given with its dot this time and without it above; both spellings are
    // accepted.
    auto second = manager.getUniqueTempFile ("PluginScanResult", ".xml");
    EXPECT_NE (first, second);
    EXPECT_EQ (second.getParentDirectory(), manager.getTempDirectory());
}

struct FormatCase
{
    const char* extension;
    // Passed to createWriterFor as it stands. A depth the format refuses would give a null writer
    // and stop the test.
    int bitsPerSample;
};

class AudioFileFormats : public testing::TestWithParam<FormatCase>
{
};

TEST_P (AudioFileFormats, WrittenFilesReadBackWithTheirShape)
{
    AudioFileFormatManager formats;
    const nq::test::ScratchFolder scratch (juce::String ("formats") + GetParam().extension);
    auto file = scratch.get().getChildFile (juce::String ("tone.") + GetParam().extension);
    auto* format = formats.writeFormatManager().findFormatForFileExtension (GetParam().extension);
    ASSERT_NE (format, nullptr);

    juce::AudioBuffer<float> tone (2, 44100);
    // One second of a sine of about 421 Hz on the left and silence on the right. The samples are
    // not compared later, only the rate, the channel count and the length.
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * std::sin (0.06f * static_cast<float> (i))), tone.setSample (1, i, 0.0f);
    {
        // The block destroys the writer before the file is read: closing it is what completes the
        // header and flushes the last data.
        auto stream = file.createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), 44100.0, 2, GetParam().bitsPerSample, {}, 0));
        ASSERT_NE (writer, nullptr);
        // The writer takes over the stream only when it was created, so the unique_ptr keeps it
        // until that is known. Letting go any later would delete the stream twice.
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }

    auto reader = formats.createReaderFor (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    // The 2048 samples of tolerance, some 46 ms, leave room for a codec that pads its stream to
    // whole blocks.
    EXPECT_NEAR (static_cast<double> (reader->lengthInSamples), 44100.0, 2048.0);
}

INSTANTIATE_TEST_SUITE_P (Formats, AudioFileFormats,
                          testing::Values (FormatCase { "wav", 24 }, FormatCase { "aiff", 16 },
                                           FormatCase { "flac", 16 }, FormatCase { "ogg", 16 }),
                          [] (const testing::TestParamInfo<FormatCase>& c) { return std::string (c.param.extension); });

TEST (AudioFileFormats, KnowsMp3AndRefusesFilesThatAreNoAudio)
{
    AudioFileFormatManager formats;
    EXPECT_TRUE (formats.canOpen (juce::File ("/x/song.mp3")));
    // The extension is matched without regard to case, and the name alone decides, as no audio is
    // read here.
    EXPECT_EQ (formats.getMp3Format(), formats.getFormatFromFileName (juce::File ("/x/song.MP3")));
    // MP3 can be read but not written, so the manager used for writing does not offer it.
    EXPECT_EQ (formats.writeFormatManager().findFormatForFileExtension ("mp3"), nullptr);

    const nq::test::ScratchFolder scratch ("notAudio");
    auto folder = scratch.get();
    // Each name promises a format that the text inside does not keep, so the refusal has to come
    // from the content and not from the extension.
    for (auto name : { "fake.wav", "fake.flac", "fake.ogg", "fake.mp3", "fake.aiff" })
    {
        auto file = folder.getChildFile (name);
        ASSERT_TRUE (file.replaceWithText ("this is not audio at all"));
        EXPECT_EQ (formats.createReaderFor (file), nullptr) << name;
    }
    EXPECT_EQ (formats.createReaderFor (folder.getChildFile ("missing.wav")), nullptr);
}

TEST (AudioFileFormats, RefusesWavHeadersOfAnInsaneFormat)
{
    // Found by fuzzing: the framework hands out a reader for whatever the header says, and one of over
    // a gigahertz read channel pointers from before its buffer.
    juce::MemoryBlock wav;
    {
        juce::AudioBuffer<float> tone (2, 256);
        tone.clear();
        // The writer owns the memory stream. Both end with this block, which completes the header
        // and brings the block of memory to its final size before it is searched.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::MemoryOutputStream (wav, false), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    const auto* bytes = static_cast<const char*> (wav.getData());
    const auto fmt = static_cast<size_t> (std::search (bytes, bytes + wav.getSize(), "fmt ", "fmt " + 4) - bytes);
    // The farthest patch is the rate, 4 bytes from offset 12, so it ends at fmt + 16. The data
    // must reach beyond that before anything is written into it.
    ASSERT_LT (fmt + 16, wav.getSize());

    // After 4 bytes of id, 4 of chunk size and 2 of format tag come the channel count at offset
    // 10, in 2 bytes, and the sample rate at 12, in 4 bytes. A size of 0 patches nothing; that row
    // shows that the unpatched file opens, so the others are refused for their patch.
    struct Case
    {
        const char* what;
        size_t offset; // from the "fmt " chunk's id
        juce::uint32 value;
        int size;
        bool read;
    };
    const Case cases[] {
        { "the header as written", 0, 0, 0, true },
        { "a rate of 1073236306 Hz", 12, 1073236306u, 4, false },
        { "a rate of 500 Hz", 12, 500u, 4, false },
        { "65 channels", 10, 65u, 2, false },
    };
    AudioFileFormatManager formats;
    const nq::test::ScratchFolder scratch ("insaneWav");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock patched (wav);
        // WAV numbers are little-endian, so the lowest byte goes first: 500 is 0x1F4 and becomes
        // F4 01 00 00, while 65 in two bytes becomes 41 00. The copy is made anew for each case,
        // so one patch does not leak into the next.
        for (int b = 0; b < c.size; ++b)
            static_cast<juce::uint8*> (patched.getData())[fmt + c.offset + (size_t)b] =
                static_cast<juce::uint8> (c.value >> (8 * b));
        const auto file = scratch.get().getChildFile ("sound.wav");
        ASSERT_TRUE (file.replaceWithData (patched.getData(), patched.getSize()));
        EXPECT_EQ (formats.createReaderFor (file) != nullptr, c.read);
    }
}

TEST (UIBehaviour, RunsAJobStepByStepToItsEndWithoutAWindow)
{
    struct CountingJob : ThreadPoolJobWithProgress
    {
        CountingJob() : ThreadPoolJobWithProgress ("Render \"Bass\"") {}
        // Asks to be run again after steps 1 to 4 and finishes on the 5th, so a runner that stops
        // early or goes on too long shows in the count.
        JobStatus runJob() override { return ++steps < 5 ? jobNeedsRunningAgain : jobHasFinished; }
        float getCurrentTaskProgress() override { return static_cast<float> (steps) / 5.0f; }
        int steps = 0;
    };

    CountingJob job;
    UIBehaviour behaviour;
    behaviour.runTaskWithProgressBar (job);
    EXPECT_EQ (job.steps, 5);
    EXPECT_FLOAT_EQ (job.getCurrentTaskProgress(), 1.0f);
    EXPECT_EQ (behaviour.getCurrentlyFocusedEdit(), nullptr);
    EXPECT_TRUE (behaviour.getAllOpenEdits().isEmpty());
}

TEST (MidiLearnState, ListenersHearRealSwitchesAndEveryAssignment)
{
    struct Listener : MidiLearnState::Listener
    {
        void midiLearnStatusChanged (bool active) override { statuses.push_back (active); }
        void midiLearnAssignmentChanged (MidiLearnState::ChangeType type) override { changes.push_back (type); }
        std::vector<bool> statuses;
        std::vector<MidiLearnState::ChangeType> changes;
    };

    auto engine = makeEngine ("NqTeMidiLearn");
    auto& state = engine->getMidiLearnState();
    Listener listener;
    state.addListener (listener);
    // Of the calls that follow, off to off and on to on are silent, leaving one true and one
    // false. The last switch comes after the listener was removed and must not be heard, or a
    // second true would be recorded.
    state.setActive (false); // already off
    state.setActive (true);
    state.setActive (true);
    state.assignmentChanged (MidiLearnState::ChangeType::added);
    state.setActive (false);
    state.removeListener (listener);
    state.setActive (true);

    EXPECT_EQ (listener.statuses, (std::vector<bool> { true, false }));
    EXPECT_EQ (listener.changes, (std::vector<MidiLearnState::ChangeType> { MidiLearnState::ChangeType::added }));
}
