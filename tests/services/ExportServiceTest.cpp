/*
 * Exports small projects to real files in the test's folder and reads them back, comparing
 * lengths, sample values, MIDI events, error codes and messages. The audio sources are constants
 * or ramps, so the expected samples can be worked out by hand. Failure cases put an earlier file
 * at the target and check that it survives without temporary files beside it. Exports that need
 * another thread run on small worker threads while the test pumps the message loop, and a worker's
 * result is read only after it has ended.
 */
#include "ServicesFixture.h"

#include "nq/services/export/ExportService.h"
#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/render/LAMEManager.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/MidiList.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TempoSetting.h"
#include "nq/te/model/TrackOutput.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/test/FullDisk.h"

#include <cerrno>
#include <cmath>

using nq::core::ErrorCode;
using nq::services::ExportFormat;
using nq::services::ExportOptions;
using nq::services::ExportRange;
using nq::services::ExportService;
using nq::test::messageOf;

namespace
{
// The LAME paths are static, so a change made in one test would reach the next. This takes them at
// construction and puts them back at destruction; as a fixture member it does so around each test,
// even one that stops at a failed ASSERT.
struct LameSettings
{
    juce::String library = nq::te::LAMEManager::getLibraryPath(), program = nq::te::LAMEManager::getProgramPath();
    ~LameSettings()
    {
        nq::te::LAMEManager::setLibraryPath (library);
        nq::te::LAMEManager::setProgramPath (program);
    }
};

// A success reads as ErrorCode::failed, so a check for any more specific code also fails when the
// call unexpectedly succeeds.
template <typename T>
ErrorCode codeOf (const nq::core::Result<T>& r)
{
    return r ? ErrorCode::failed : r.error().code;
}

class ExportServiceTest : public nq::test::ServicesTest
{
protected:
    LameSettings lame;
    std::unique_ptr<ExportService> exporter;

    void SetUp() override
    {
        ServicesTest::SetUp();
        exporter = std::make_unique<ExportService> (*projectService);
    }
    void TearDown() override
    {
        // The exporter was built on *projectService, so it goes before the base takes that down.
        exporter.reset();
        ServicesTest::TearDown();
    }

    /** A clip of a constant value, `seconds` long, from 0 s. */
    nq::te::WaveAudioClip* addConstant (nq::te::AudioTrack& track, float value, double seconds)
    {
        // Value and length are both in the name, so a second request for the same pair reuses the
        // file and different pairs do not overwrite each other.
        auto file = folder / ("c" + juce::String (value) + "_" + juce::String (seconds) + ".wav");
        if (!file.existsAsFile())
            nq::test::writeWav (file, seconds, 48000.0, 1, [value] (int, int) { return value; });
        return track.insertWaveClip ("c", file, nq::te::ClipPosition { { 0.0, seconds }, 0.0 }, false);
    }

    ExportOptions optionsFor (const juce::File& file)
    {
        ExportOptions o;
        o.file = file;
        o.sampleRate = 48000.0;
        // Without a tail the file is as long as the rendered range, which lets the tests ask for
        // exact sample counts.
        o.renderTail = false;
        return o;
    }

    juce::AudioBuffer<float> readBack (const juce::File& file)
    {
        // An unreadable file gives an empty buffer, so check its length before reading samples
        // from it.
        auto reader = context->getEngine().getAudioFileFormatManager().createReaderFor (file);
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> b ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }
};

TEST_F (ExportServiceTest, FormatsTheirExtensionsAndQualities)
{
    struct Row
    {
        ExportFormat format;
        const char* extension;
        bool lossless;
        int defaultQuality;
        int choices;
    };
    // The last row is a value outside the formats. It gets WAV's extension and quality answers,
    // yet counts as unavailable.
    const Row rows[] = {
        { ExportFormat::wav, ".wav", true, 0, 0 },    { ExportFormat::flac, ".flac", true, 0, 0 },
        { ExportFormat::aiff, ".aiff", true, 0, 0 },  { ExportFormat::oggVorbis, ".ogg", false, 6, 11 },
        { ExportFormat::mp3, ".mp3", false, 23, 24 }, { (ExportFormat)9, ".wav", true, 0, 0 }
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE ((int)row.format);
        EXPECT_EQ (ExportService::extensionFor (row.format), row.extension);
        EXPECT_EQ (ExportService::isLossless (row.format), row.lossless);
        EXPECT_EQ (ExportService::getDefaultQuality (row.format), row.defaultQuality);
        // The default is an index into these choices: 23 is the last of MP3's 24 entries, 320
        // kbit/s CBR, and 6 of Ogg's 11 is 192 kbit/s.
        EXPECT_EQ ((int)exporter->getQualityChoices (row.format).size(), row.choices);
        EXPECT_EQ (exporter->isFormatAvailable (row.format), (int)row.format <= 4);
    }
    auto ogg = exporter->getQualityChoices (ExportFormat::oggVorbis);
    EXPECT_EQ (ogg[6].label, "192 kbit/s");
    auto mp3 = exporter->getQualityChoices (ExportFormat::mp3);
    EXPECT_EQ (mp3[0].label, "VBR quality 0 (best)");
    EXPECT_EQ (mp3[4].label, "VBR quality 4 (normal)");
    EXPECT_EQ (mp3[9].label, "VBR quality 9 (smallest)");
    EXPECT_EQ (mp3[23].label, "320 kbit/s CBR");
    EXPECT_EQ (mp3[23].index, 23);

    // repeated lookups keep one MP3 writer
    EXPECT_EQ (exporter->findFormat (ExportFormat::mp3), exporter->findFormat (ExportFormat::mp3));

    // Availability also depends on an open project: without one, even WAV is refused.
    closeProject();
    EXPECT_FALSE (exporter->isFormatAvailable (ExportFormat::wav));
}

TEST_F (ExportServiceTest, RefusalsBeforeAnythingIsWritten)
{
    // The parent folder does not exist yet, so its absence after each refusal shows that nothing
    // was created, not even a directory.
    auto target = (folder / "Export").getChildFile ("song.wav");
    struct Row
    {
        const char* name;
        std::function<void (ExportOptions&)> change;
        ErrorCode code;
        const char* message;
    };
    // The project is empty for all rows, so the other three also show that a missing file, an
    // unset loop and a missing LAME are reported ahead of the missing clips. The MP3 row comes
    // last because the paths it blanks stay blank until the fixture's LameSettings is destroyed,
    // which the check after the loop relies on.
    const Row rows[] = {
        { "no file", [] (auto& o) { o.file = juce::File(); }, ErrorCode::invalidRequest, "No target file specified." },
        { "no clips", [] (auto&) {}, ErrorCode::invalidRequest, "The project contains no clips yet." },
        { "loop unset", [] (auto& o) { o.range = ExportRange::loopRange; }, ErrorCode::invalidRequest,
          "No loop range is set." },
        { "MP3 without LAME",
          [] (auto& o)
          {
              nq::te::LAMEManager::setLibraryPath ({});
              nq::te::LAMEManager::setProgramPath ({});
              o.format = ExportFormat::mp3;
          },
          ErrorCode::unsupportedContent, "MP3 needs the LAME library (package libmp3lame0), which is not installed." },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto o = optionsFor (target);
        row.change (o);
        auto r = exporter->exportMixdown (o, {});
        EXPECT_EQ (codeOf (r), row.code);
        EXPECT_EQ (messageOf (r), row.message);
        EXPECT_FALSE (target.getParentDirectory().exists());
    }
    EXPECT_TRUE (exporter->getQualityChoices (ExportFormat::mp3).empty()) << "LAME is off";

    closeProject();
    EXPECT_EQ (messageOf (exporter->exportMixdown (optionsFor (target), {})), "No project is open.");
    EXPECT_EQ (messageOf (exporter->exportStems (optionsFor (target), { "1" }, {})), "No project is open.");
    EXPECT_EQ (messageOf (exporter->exportMidi (target)), "No project is open.");
}

TEST_F (ExportServiceTest, MixdownWritesTheFormatsFileAndLeavesNoDitherAt32Bit)
{
    auto& track = addTrack ("A");
    addConstant (track, 0.5f, 1.0);

    auto o = optionsFor ((folder / "Export").getChildFile ("song.wav"));
    o.format = ExportFormat::mp3;
    std::vector<float> progress;
    auto mp3 = exporter->exportMixdown (o, [&] (float p) { progress.push_back (p); });
    ASSERT_TRUE (mp3) << messageOf (mp3);
    // The extension follows the format and not the name asked for: song.wav is written as
    // song.mp3.
    EXPECT_EQ (*mp3, (folder / "Export").getChildFile ("song.mp3"));
    EXPECT_TRUE (mp3->existsAsFile());
    ASSERT_FALSE (progress.empty());
    EXPECT_EQ (progress.back(), 1.0f);

    o.format = ExportFormat::wav;
    o.bitDepth = 32;
    // Dither is asked for on purpose; at 32 bits it must have no effect, so each sample looked at
    // has to be exactly 0.5.
    o.dither = true;
    auto wav = exporter->exportMixdown (o, {});
    ASSERT_TRUE (wav) << messageOf (wav);
    auto b = readBack (*wav);
    ASSERT_EQ (b.getNumSamples(), 48000);
    // Looks at samples 0, 97, 194 and so on, 495 of the 48000, and stops at the first that is off.
    for (int i = 0; i < b.getNumSamples(); i += 97)
        ASSERT_EQ (b.getSample (0, i), 0.5f) << "no dither noise at " << i;

    // a loop range renders just that
    edit().getTransport().setLoopRange ({ 0.25, 0.5 });
    o.range = ExportRange::loopRange;
    wav = exporter->exportMixdown (o, {});
    ASSERT_TRUE (wav);
    // The loop from 0.25 s to 0.5 s is a quarter of a second, 0.25 * 48000 = 12000 samples.
    EXPECT_EQ (readBack (*wav).getNumSamples(), 12000);
}

// The whole song is what its clips play: a clip drawn far past its half-second source (a project
// can say 1e308 seconds) adds no hours of silence to the file.
TEST_F (ExportServiceTest, TheWholeSongEndsWhereTheClipsSoundEnds)
{
    auto& track = addTrack ("A");
    auto* clip = addConstant (track, 0.5f, 0.5);
    // The second length is close to the largest a double can hold, so turning it into a sample
    // count would overflow an integer.
    for (const double drawn : { 60.0, 1.0e308 })
    {
        SCOPED_TRACE (drawn);
        clip->setPosition (nq::te::ClipPosition { { 0.0, drawn }, 0.0 });
        // Shows that the edit itself does count the drawn length, so the short file is the
        // export's doing and not the edit's.
        ASSERT_GT (edit().getLength(), 59.0);
        auto wav = exporter->exportMixdown (optionsFor (folder / "song.wav"), {});
        ASSERT_TRUE (wav) << messageOf (wav);
        // Half a second of source at 48 kHz is 24000 samples, however far the clip is drawn.
        EXPECT_EQ (readBack (*wav).getNumSamples(), 24000);
    }
}

// Where the song's sound lands in the file: a ramp whose every sample differs, placed 0.3 s into the
// song, must start the whole song's file at 0.3 s and a loop's (and its stems') at the loop's start.
TEST_F (ExportServiceTest, EachRangeStartsTheFileWhereItStartsInTheSong)
{
    constexpr double rate = 48000.0, clipStart = 0.3;
    constexpr int rampLength = 48000;
    // Rises from 0.25 to just under 0.75 in steps of 1/96000, about 0.00001. That is ten times the
    // tolerance used below, so a shift by a single sample shows, and no ramp value can be taken
    // for silence.
    const auto ramp = [] (int i) { return 0.25f + (float)i / (float)(2 * rampLength); };
    auto& track = addTrack ("A");
    auto file = folder / "ramp.wav";
    nq::test::writeWav (file, rampLength / rate, rate, 1, [&] (int, int i) { return ramp (i); });
    ASSERT_NE (track.insertWaveClip ("ramp", file, nq::te::ClipPosition { { clipStart, clipStart + 1.0 }, 0.0 }, false),
               nullptr);
    // Lies wholly inside the clip, which plays from 0.3 s to 1.3 s, so a loop's file holds ramp
    // from its first sample to its last.
    edit().getTransport().setLoopRange ({ 0.5, 0.9 });

    struct Case
    {
        const char* what;
        ExportRange range;
        bool stem;
        double start, length;
    };
    for (const auto& c : { Case { "whole song", ExportRange::wholeProject, false, 0.0, clipStart + 1.0 },
                           Case { "loop", ExportRange::loopRange, false, 0.5, 0.4 },
                           Case { "loop's stem", ExportRange::loopRange, true, 0.5, 0.4 } })
    {
        SCOPED_TRACE (c.what);
        // A mixdown takes the target as a file, stems take it as the folder to write into.
        auto o = optionsFor (c.stem ? folder / "Stems" : folder / "song.wav");
        o.bitDepth = 32;
        o.range = c.range;
        juce::File written;
        if (c.stem)
        {
            auto stems = exporter->exportStems (o, { track.getItemID().toString() }, {});
            ASSERT_TRUE (stems) << messageOf (stems);
            ASSERT_EQ (stems->size(), 1u);
            written = stems->front();
        }
        else
        {
            auto mixdown = exporter->exportMixdown (o, {});
            ASSERT_TRUE (mixdown) << messageOf (mixdown);
            written = *mixdown;
        }
        const auto b = readBack (written);
        // 1.3 s gives 62400 samples and the 0.4 s loop 19200. Rounding is needed because products
        // such as 0.4 * 48000 need not be exact in a double.
        ASSERT_EQ (b.getNumSamples(), juce::roundToInt (c.length * rate));
        int wrong = 0, first = -1;
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            // Turns a position in the file into one in the ramp. The whole song starts 0.3 s
            // before the clip, so sample i is ramp i - 14400 and the first 14400 samples must be
            // silent; the loop starts 0.2 s into the clip, so its sample i is ramp i + 9600.
            const int inClip = i + juce::roundToInt ((c.start - clipStart) * rate);
            const float expected = inClip >= 0 && inClip < rampLength ? ramp (inClip) : 0.0f;
            // The count goes up only for a sample that is off, and its first rise records where,
            // so a failure tells a shift from a stray sample.
            if (std::abs (b.getSample (0, i) - expected) > 1.0e-6f && ++wrong == 1)
                first = i;
        }
        EXPECT_EQ (wrong, 0) << "first wrong sample " << first << " of " << b.getNumSamples();
    }
}

TEST_F (ExportServiceTest, StemsWithAGroupAndASecondStemFailing)
{
    auto& a = addTrack ("A");
    auto& b = addTrack ("B");
    auto& group = addTrack ("Group");
    addConstant (a, 0.1f, 1.0);
    addConstant (b, 0.2f, 1.0);
    // Both tracks now play into the group, so the group's stem must hold their sum, 0.1 + 0.2 =
    // 0.3, while A's own stem still holds 0.1 alone.
    a.getOutput().setOutputToTrack (&group);
    b.getOutput().setOutputToTrack (&group);
    auto stems = (folder / "Export").getChildFile ("Stems");
    // Files come back in the order of these ids. The group is first, which makes A the second
    // stem, the one blocked further down.
    std::vector<juce::String> ids { group.getItemID().toString(), a.getItemID().toString(), b.getItemID().toString() };

    std::vector<float> progress;
    auto written = exporter->exportStems (optionsFor (stems), ids, [&] (float p) { progress.push_back (p); });
    ASSERT_TRUE (written) << messageOf (written);
    ASSERT_EQ (written->size(), 3u);
    EXPECT_EQ ((*written)[0].getFileName(), "Group.wav");
    EXPECT_NEAR (readBack ((*written)[0]).getSample (0, 100), 0.3f, 1.0e-5f);
    EXPECT_NEAR (readBack ((*written)[1]).getSample (0, 100), 0.1f, 1.0e-5f);

    // progress: stem j runs within [j/3, (j+1)/3], then 1.0 once more
    ASSERT_GE (progress.size(), 4u);
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
    EXPECT_LE (progress.front(), 1.0f / 3.0f);
    // Looks for the step at exactly a third, where the first of three stems is done; the tolerance
    // allows for float rounding.
    EXPECT_NE (
        std::find_if (progress.begin(), progress.end(), [] (float p) { return std::abs (p - 1.0f / 3.0f) < 1.0e-6f; }),
        progress.end());
    EXPECT_EQ (progress.back(), 1.0f);
    EXPECT_EQ (progress[progress.size() - 2], 1.0f);

    // a folder where the second stem must go: the first is written, the error is passed on
    for (auto& f : *written)
        f.deleteFile();
    // Creates a file inside a folder named A.wav. The folder is not empty, so it cannot simply be
    // replaced by the stem.
    ASSERT_TRUE ((stems.getChildFile ("A.wav")).getChildFile ("keep").create().wasOk());
    auto failed = exporter->exportStems (optionsFor (stems), ids, {});
    EXPECT_EQ (codeOf (failed), ErrorCode::fileAccess);
    EXPECT_TRUE (messageOf (failed).startsWith ("Export failed: "));
    // A later failure does not take back stems already written, and the folder in the way keeps
    // its content.
    EXPECT_TRUE ((stems.getChildFile ("Group.wav")).existsAsFile());
    EXPECT_TRUE ((stems.getChildFile ("A.wav")).getChildFile ("keep").existsAsFile());

    EXPECT_EQ (messageOf (exporter->exportStems (optionsFor (stems), {}, {})), "No tracks selected.");
    EXPECT_EQ (messageOf (exporter->exportStems (optionsFor ({}), ids, {})), "No target folder specified.");
    // An id that matches no track fails the call with that id in the message; it is not skipped.
    auto missing = exporter->exportStems (optionsFor (stems), { "424242" }, {});
    EXPECT_EQ (codeOf (missing), ErrorCode::notFound);
    EXPECT_EQ (messageOf (missing), "Track not found: 424242");
}

/** Runs a mixdown on its own thread while the message loop turns. */
class ExportThread : public juce::Thread
{
public:
    ExportThread (ExportService& s, ExportOptions o) : juce::Thread ("export"), service (s), options (std::move (o)) {}

    void run() override
    {
        // Written on the worker thread without a lock, so the test reads the result only after the
        // thread has stopped running.
        result = service.exportMixdown (options,
                                        [this] (float)
                                        {
                                            // The callback never cancels anything itself. The
                                            // thread's exit flag ends the export, and this counts
                                            // the progress calls that still arrive once the flag
                                            // is set.
                                            ++calls;
                                            if (threadShouldExit())
                                                ++callsAfterStop;
                                            // Tells the test that the render is under way, so that
                                            // the cancel falls in the middle of it and not before
                                            // the start.
                                            started.signal();
                                        });
    }

    ExportService& service;
    ExportOptions options;
    juce::WaitableEvent started;
    // Atomic because the worker counts while the test's thread may read.
    std::atomic<int> calls { 0 }, callsAfterStop { 0 };
    // Starts out as an error, so a thread that never got to export cannot pass for a success.
    nq::core::Result<juce::File> result { std::unexpected (nq::core::Error {}) };
};

TEST_F (ExportServiceTest, AnEarlierFileSurvivesAFailedACancelledAndAnUnwritableExport)
{
    auto& track = addTrack ("A");
    // a second of sound after ten minutes of silence: the render takes many steps
    nq::test::writeWav (folder / "late.wav", 1.0, 48000.0, 1, [] (int, int) { return 0.25f; });
    track.insertWaveClip ("late", folder / "late.wav", nq::te::ClipPosition { { 600.0, 601.0 }, 0.0 }, false);
    auto target = (folder / "Export").getChildFile ("song.wav");
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (target.replaceWithText ("earlier export"));
    // Compares the content, since a target that was replaced or cut short would still exist.
    auto untouched = [&] { return target.loadFileAsString() == "earlier export"; };

    // failed: the engine refuses the render settings
    auto o = optionsFor (target);
    o.format = ExportFormat::mp3;
    o.sampleRate = 96000.0;
    auto refused = exporter->exportMixdown (o, {});
    EXPECT_EQ (messageOf (refused), "Export not possible: MP3 can be written at 32000, 44100 or 48000 Hz.");
    EXPECT_TRUE (untouched());

    // cancelled from another thread: code 6 within one step
    ExportThread worker (*exporter, optionsFor (target));
    worker.startThread();
    // Waits a millisecond at a time and pumps the loop in between. Blocking here would hold up any
    // work the export hands to the message thread.
    while (!worker.started.wait (1))
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    worker.signalThreadShouldExit();
    while (worker.isThreadRunning())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (codeOf (worker.result), ErrorCode::cancelled);
    EXPECT_EQ (messageOf (worker.result), "Export cancelled.");
    // One call is allowed because the flag can be set while a step is already on its way to
    // reporting.
    EXPECT_LE (worker.callsAfterStop.load(), 1);
    EXPECT_TRUE (untouched());
    EXPECT_TRUE (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").isEmpty())
        << "no temporary file left";

    // unwritable: the stems folder holds a folder where a stem must go; the file inside stays
    auto stems = (folder / "Export").getChildFile ("Stems");
    auto earlier = stems.getChildFile ("A.wav").getChildFile ("earlier.wav");
    ASSERT_TRUE (earlier.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (earlier.replaceWithText ("earlier stem"));
    // The target A.wav is a folder with a file in it, so the stem cannot be put in place and the
    // call fails with fileAccess.
    auto blocked = exporter->exportStems (optionsFor (stems), { track.getItemID().toString() }, {});
    EXPECT_EQ (codeOf (blocked), ErrorCode::fileAccess);
    EXPECT_EQ (earlier.loadFileAsString(), "earlier stem");
    EXPECT_TRUE (untouched());
}

// A disk that fills during the render, past the room the pre-check saw, or the file-size limit:
// the message named a hidden temporary and no reason.
TEST_F (ExportServiceTest, AWriteFailingDuringTheRenderNamesTheTargetAndWhy)
{
    auto& track = addTrack ("A");
    addConstant (track, 0.25f, 4.0);
    auto target = (folder / "Export").getChildFile ("song.wav");
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());

    struct Case
    {
        const char* what;
        int normaliseMode;
        int error;
        const char* reason;
    };
    // The modes send the write failure through different paths: plain rendering, the measuring
    // pass ahead of normalising, and normalising by loudness. Each of them must name the real
    // target and the reason that belongs to the error number.
    const Case cases[] {
        { "full disk", 0, ENOSPC, "the disk is full" },
        { "full disk in the measuring pass", 1, ENOSPC, "the disk is full" },
        { "file-size limit", 0, EFBIG, "the file is larger than the size limit allows" },
        { "file-size limit, normalised by loudness", 2, EFBIG, "the file is larger than the size limit allows" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Written anew for each case, so that one case's outcome cannot hide the next one's.
        ASSERT_TRUE (target.replaceWithText ("earlier export"));
        auto o = optionsFor (target);
        o.normaliseMode = c.normaliseMode;
        // The level goes with the mode: -1 for mode 1 and -14 for mode 2. Mode 0 is given the
        // latter as well.
        o.normaliseLevel = c.normaliseMode == 1 ? -1.0f : -14.0f;
        nq::core::Result<juce::File> result;
        {
            // Four seconds of 24-bit stereo at 48 kHz come to 4 * 48000 * 2 * 3 = 1152000 bytes,
            // so the limit is met within the first tenth. The block ends the simulated failure
            // before the checks touch the folder and before the next case writes its file.
            nq::test::FullDisk disk (100000, c.error); // a fraction of four seconds of 24-bit stereo
            result = exporter->exportMixdown (o, {});
        }
        ASSERT_FALSE (result);
        EXPECT_EQ (codeOf (result), ErrorCode::fileAccess);
        EXPECT_EQ (messageOf (result),
                   "Export failed: Could not write the file: " + target.getFullPathName() + " (" + c.reason + ")");
        EXPECT_EQ (target.loadFileAsString(), "earlier export");
        EXPECT_TRUE (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").isEmpty())
            << "no temporary file left";
    }

    // A failed export must leave nothing behind that hinders the next one to the same target.
    auto written = exporter->exportMixdown (optionsFor (target), {});
    ASSERT_TRUE (written) << "with room again: " << messageOf (written);
    EXPECT_EQ (readBack (target).getNumSamples(), 4 * 48000);
}

TEST_F (ExportServiceTest, MidiFileHoldsTempoAndTracksAtTheirSeconds)
{
    auto& tempo = edit().getTempoSequence();
    tempo.getTempo (0)->setBpm (120.0);
    tempo.getTempo (0)->setCurve (1.0f); // held, the file has no ramps
    // Placed at beat 8, between the notes at 6 and 9.25, so a file that ignored the change would
    // put the last two notes at the wrong seconds.
    tempo.insertTempo (8.0, 90.0, 1.0f);
    auto* sig = tempo.insertTimeSig (4.0);
    ASSERT_NE (sig, nullptr);
    sig->setNumerator (6);
    sig->setDenominator (8);

    auto& keys = addTrack ("Keys");
    auto& audioOnly = addTrack ("Audio");
    auto& bass = addTrack ("Bass");
    // This track has only an audio clip and must not appear in the file, which is why three tracks
    // are expected: the tempo track, Keys and Bass.
    addConstant (audioOnly, 0.1f, 1.0);
    auto* clip = keys.insertMIDIClip ("k", { 0.0, tempo.toTime (16.0) }, nullptr);
    std::vector<double> beats { 0.0, 3.5, 6.0, 9.25, 12.0 };
    for (auto b : beats)
        clip->getSequence().addNote (60, b, 0.5, 100, 0, nullptr);
    auto* muted = bass.insertMIDIClip ("m", { 0.0, 2.0 }, nullptr);
    // Note 40 is in the muted clip and note 36 in the played one, so the note number alone tells
    // which clip reached the file.
    muted->getSequence().addNote (40, 0.0, 1.0, 100, 0, nullptr);
    muted->setMuted (true);
    auto* played = bass.insertMIDIClip ("b", { 2.0, 4.0 }, nullptr);
    played->getSequence().addNote (36, 0.0, 1.0, 100, 0, nullptr);

    // Neither the folder nor the extension is right yet: the export has to create New and write
    // song.mid.
    auto target = (folder / "New").getChildFile ("song.wav");
    auto written = exporter->exportMidi (target);
    ASSERT_TRUE (written) << messageOf (written);
    EXPECT_EQ (*written, (folder / "New").getChildFile ("song.mid"));

    juce::MidiFile file;
    juce::FileInputStream in (*written);
    ASSERT_TRUE (file.readFrom (in));
    EXPECT_EQ (file.getTimeFormat(), 960);
    ASSERT_EQ (file.getNumTracks(), 3);
    auto nameOf = [] (const juce::MidiMessageSequence* s)
    {
        for (auto* e : *s)
            if (e->message.isTrackNameEvent())
                return e->message.getTextFromTextMetaEvent();
        return juce::String();
    };
    EXPECT_EQ (nameOf (file.getTrack (0)), "song");
    EXPECT_EQ (nameOf (file.getTrack (1)), "Keys");
    EXPECT_EQ (nameOf (file.getTrack (2)), "Bass");

    int tempos = 0;
    for (auto* e : *file.getTrack (0))
    {
        if (e->message.isTempoMetaEvent())
        {
            // The first tempo event belongs at tick 0 and the second at beat 8, 8 * 960 = 7680.
            // The counter moves on inside the comparison, so it also gives the total checked after
            // the loop.
            EXPECT_EQ (e->message.getTimeStamp(), tempos++ == 0 ? 0.0 : 8.0 * 960);
        }
        // A signature at tick 0 is passed over; the one inserted at beat 4 must sit at tick 3840.
        if (e->message.isTimeSignatureMetaEvent() && e->message.getTimeStamp() > 0)
        {
            EXPECT_EQ (e->message.getTimeStamp(), 4.0 * 960);
        }
    }
    EXPECT_EQ (tempos, 2);

    // Rewrites the time stamps of all tracks in place, using the file's own tempo events. The
    // checks in ticks therefore have to come before it, and the ones in seconds after it.
    file.convertTimestampTicksToSeconds();
    std::vector<double> seconds;
    for (auto* e : *file.getTrack (1))
        if (e->message.isNoteOn())
            seconds.push_back (e->message.getTimeStamp());
    ASSERT_EQ (seconds.size(), beats.size());
    // Compares the file's seconds with what the edit's tempo sequence gives for the same beat. A
    // tick at 120 bpm is about half a millisecond, so rounding to ticks stays within the
    // tolerance.
    for (size_t i = 0; i < beats.size(); ++i)
        EXPECT_NEAR (seconds[i], tempo.toTime (beats[i]), 0.001) << "beat " << beats[i];
    int bassNotes = 0;
    for (auto* e : *file.getTrack (2))
        if (e->message.isNoteOn())
        {
            ++bassNotes;
            EXPECT_EQ (e->message.getNoteNumber(), 36) << "the muted clip is left out";
        }
    EXPECT_EQ (bassNotes, 1);
    EXPECT_TRUE (written->getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").isEmpty());

    // The muted clip is left in the project, so this also shows that muted clips alone count as
    // having nothing to export.
    clip->removeFromParent();
    played->removeFromParent();
    auto none = exporter->exportMidi (folder / "other.mid");
    EXPECT_EQ (messageOf (none), "The project contains no MIDI clips.");
    EXPECT_FALSE ((folder / "other.mid").exists());
    EXPECT_EQ (messageOf (exporter->exportMidi ({})), "No target file specified.");
}
} // namespace

namespace
{
/** An export's worker: asks for the MIDI file from its own thread, as the export window does. */
class MidiExportWorker : public juce::Thread
{
public:
    MidiExportWorker (ExportService& s, juce::File t) : juce::Thread ("MIDI export"), service (s), target (t) {}
    // A negative time-out waits without limit, so the thread has ended before the members it uses
    // are destroyed.
    ~MidiExportWorker() override { stopThread (-1); }

    void run() override { outcome = service.exportMidiOnMessageThread (target); }

    ExportService& service;
    juce::File target;
    // Stays empty when the export was cancelled before it ran, which is different from holding a
    // result with an error.
    std::optional<nq::core::Result<juce::File>> outcome;
};
} // namespace

TEST_F (ExportServiceTest, AMidiExportFromAWorkerRunsOnTheMessageThreadAndNotAfterACancel)
{
    auto* clip = addTrack ("Keys").insertMIDIClip ("k", { 0.0, 2.0 }, nullptr);
    clip->getSequence().addNote (60, 0.0, 1.0, 100, 0, nullptr);

    // cancelled before the message thread got to it: nothing is written, then or later
    auto cancelledTarget = folder / "cancelled.mid";
    {
        MidiExportWorker worker (*exporter, cancelledTarget);
        worker.startThread();
        // This is the message thread and it does not pump between start and signal, so the request
        // cannot have been run yet. The wait below blocks it as well, so the worker has to give up
        // by itself.
        worker.signalThreadShouldExit();
        ASSERT_TRUE (worker.waitForThreadToExit (-1));
        EXPECT_FALSE (worker.outcome.has_value());
    }
    // Gives anything still queued a chance to run; a request that outlived its worker would write
    // the file now.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_FALSE (cancelledTarget.exists());

    MidiExportWorker worker (*exporter, folder / "song.mid");
    worker.startThread();
    // The export runs on this thread while the worker waits for it, so a plain wait for the worker
    // would never end.
    while (worker.isThreadRunning())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    ASSERT_TRUE (worker.outcome.has_value());
    ASSERT_TRUE (*worker.outcome) << messageOf (*worker.outcome);
    EXPECT_EQ (**worker.outcome, folder / "song.mid");
    EXPECT_TRUE ((folder / "song.mid").existsAsFile());
}
