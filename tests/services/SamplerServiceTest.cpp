/*
 * Checks how sampler regions become SFZ text and how samples get into the project folder. Regions
 * are plain values of file, note and chromatic flag; they are kept as JSON in a property of the
 * track state and written out as one SFZ line each. The earlier tests stop at text, paths and file
 * names, while the last two load the written file into a real player and measure what its notes
 * sound like.
 */
#include "ServicesFixture.h"

#include "nq/services/plugins/PluginService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/sfz/Sfizz.h"

#include <sys/stat.h>

using nq::services::SamplerRegion;
using nq::services::SamplerService;

class SamplerServiceTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the services are built from its project service and
        // context; the sampler service is last because it is built from the other two.
        ServicesTest::SetUp();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        plugins = std::make_unique<nq::services::PluginService> (*context, *projectService);
        sampler = std::make_unique<SamplerService> (*projectService, *tracks, *plugins);
    }
    void TearDown() override
    {
        sampler.reset();
        plugins.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }

    juce::File audioFolder() const { return projectService->getProjectFolder().getChildFile ("Audio"); }

    /** The peak of what the player makes of one note, over a tenth of a second. */
    static float peakOfNote (nq::sfz::Sfizz& player, int note)
    {
        // 4800 samples are a tenth of a second only at 48000 Hz, so callers set that rate on the
        // player first.
        std::vector<float> left (4800), right (4800);
        float* outputs[] { left.data(), right.data() };
        player.noteOn (0, note, 127);
        player.renderBlock (outputs, left.size());
        player.allSoundOff();
        // Renders past the cut-off and drops the result, so that no remainder of this note leaks
        // into the next measurement. Both channels can share one buffer since nobody reads it.
        std::vector<float> tail (4800);
        float* silence[] { tail.data(), tail.data() };
        player.renderBlock (silence, tail.size());
        float peak = 0.0f;
        for (auto v : left)
            peak = std::max (peak, std::abs (v));
        return peak;
    }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<nq::services::PluginService> plugins;
    std::unique_ptr<SamplerService> sampler;
};

TEST_F (SamplerServiceTest, SfzTextHasTheCommentAndOneLinePerRegion)
{
    const auto sfzFolder = projectService->getProjectFolder().getChildFile ("Sampler");
    // Needs neither a track nor the files on disk. Paths are relative to the folder given, so from
    // Sampler to Audio the kick becomes ../Audio/kick.wav.
    const auto text = SamplerService::createSfz ({ { audioFolder().getChildFile ("kick.wav"), 36, false },
                                                   { audioFolder().getChildFile ("pad.wav"), 48, true } },
                                                 sfzFolder);
    juce::StringArray lines;
    lines.addLines (text);
    ASSERT_GE (lines.size(), 3);
    // The literal is split after \xa4 because the next letter, c, is itself a hex digit and would
    // be swallowed by the escape.
    EXPECT_EQ (lines[0], juce::String::fromUTF8 (
                             "// Von Tolvane erzeugt (Sampler-Spur). \xc3\x84nderungen hier gehen beim n\xc3\xa4"
                             "chsten Ablegen verloren."));
    // A one-shot answers a single key and ignores its release, while a chromatic region spans keys
    // 0 to 127 and takes its note, here 48, as the key of original pitch.
    EXPECT_EQ (lines[1], "<region> sample=../Audio/kick.wav key=36 loop_mode=one_shot ampeg_release=0.05");
    EXPECT_EQ (lines[2], "<region> sample=../Audio/pad.wav lokey=0 hikey=127 pitch_keycenter=48 ampeg_release=0.3");
}

TEST_F (SamplerServiceTest, RegionsRoundTripThroughTheTrack)
{
    auto& track = addTrack ("Kit/Drums");
    EXPECT_FALSE (sampler->isSamplerTrack (track));
    // Even an empty list writes the property, as [], and that is enough to make this a sampler
    // track.
    sampler->storeRegions (track, {});
    EXPECT_TRUE (sampler->isSamplerTrack (track));
    EXPECT_EQ (track.state[nq::services::trackProperties::samplerRegions].toString(), "[]");

    const auto kick = audioFolder().getChildFile ("kick.wav");
    sampler->storeRegions (track, { { kick, 36, false }, { kick, 50, true } });
    const auto regions = sampler->getRegions (track);
    ASSERT_EQ (regions.size(), 2u);
    EXPECT_EQ (regions[1].file, kick);
    EXPECT_EQ (regions[1].note, 50);
    EXPECT_TRUE (regions[1].chromatic);
    EXPECT_FALSE (track.state[nq::services::trackProperties::samplerRegions].toString().containsChar ('\n'));

    // Missing fields fall back to note 60 and not chromatic. The object without a file still
    // counts, so two regions come back.
    track.state.setProperty (nq::services::trackProperties::samplerRegions, R"([{"file":"/a.wav"},{}])", nullptr);
    const auto defaults = sampler->getRegions (track);
    ASSERT_EQ (defaults.size(), 2u);
    EXPECT_EQ (defaults[0].note, 60);
    EXPECT_FALSE (defaults[0].chromatic);
    // Valid JSON that is not an array yields an empty list.
    track.state.setProperty (nq::services::trackProperties::samplerRegions, "{}", nullptr);
    EXPECT_TRUE (sampler->getRegions (track).empty());

    // The slash in the track name would act as a path separator, so the name is made legal; the
    // item ID keeps tracks of equal name apart.
    const auto sfz = sampler->getSfzFile (track);
    EXPECT_EQ (sfz.getParentDirectory(), projectService->getProjectFolder().getChildFile ("Sampler"));
    EXPECT_EQ (sfz.getFileName(),
               juce::File::createLegalFileName ("Kit/Drums") + "-" + track.itemID.toString() + ".sfz");

    // The regions come from the argument, not the track: its property still holds {} here, yet the
    // kick line is written.
    auto written = sampler->writeSfz (track, { { kick, 36, false } });
    ASSERT_TRUE (written) << nq::test::messageOf (written);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (written->loadFileAsData (bytes));
    // Unsigned, because where char is signed this byte would be negative and never equal 0xef, and
    // the check would always pass.
    const auto* raw = static_cast<const unsigned char*> (bytes.getData());
    EXPECT_NE (raw[0], 0xef) << "no byte-order mark";
    const auto text = bytes.toString();
    EXPECT_TRUE (text.contains ("verloren.\r\n<region> sample=../Audio/kick.wav key=36"));
    EXPECT_TRUE (text.endsWith ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
}

TEST_F (SamplerServiceTest, SamplesAreCopiedIntoTheProjectUnderAFreeName)
{
    nq::test::writeWav (audioFolder().getChildFile ("kick.wav"), 0.1);
    nq::test::writeWav (audioFolder().getChildFile ("Drums/snare.wav"), 0.1);
    nq::test::writeWav (folder / "outside/kick.wav", 0.1);

    // Files already below the Audio folder, directly or in a subfolder, are returned where they
    // are.
    EXPECT_EQ (*sampler->copyIntoProject (audioFolder().getChildFile ("kick.wav")),
               audioFolder().getChildFile ("kick.wav"));
    EXPECT_EQ (*sampler->copyIntoProject (audioFolder().getChildFile ("Drums/snare.wav")),
               audioFolder().getChildFile ("Drums/snare.wav"));
    // The project has its own kick.wav, which must not be overwritten; numbering starts at 2.
    auto copied = sampler->copyIntoProject (folder / "outside/kick.wav");
    ASSERT_TRUE (copied);
    EXPECT_EQ (*copied, audioFolder().getChildFile ("kick2.wav"));

    auto missing = sampler->copyIntoProject (folder / "none.wav");
    EXPECT_EQ (missing.error().code, nq::core::ErrorCode::notFound);
    EXPECT_EQ (nq::test::messageOf (missing), "Sample not found: " + (folder / "none.wav").getFullPathName());

    // A named pipe exists as a path but is no regular file, and opening one to read can block
    // until a writer appears, so it is refused like a missing sample.
    const auto fifo = folder / "outside/pipe.wav";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (nq::test::messageOf (sampler->copyIntoProject (fifo)), "Sample not found: " + fifo.getFullPathName());
    EXPECT_FALSE (audioFolder().getChildFile ("pipe.wav").exists());

    // A folder where the copy must go makes the copy fail.
    nq::test::writeWav (folder / "outside/hat.wav", 0.1);
    ASSERT_TRUE (audioFolder().getChildFile ("hat.wav").createDirectory());
    ASSERT_TRUE (audioFolder().getChildFile ("hat2.wav").createDirectory());
    auto blocked = sampler->copyIntoProject (folder / "outside/hat.wav");
    ASSERT_TRUE (blocked) << "taken names, files or folders, are skipped";
    EXPECT_EQ (*blocked, audioFolder().getChildFile ("hat3.wav"));
}

TEST_F (SamplerServiceTest, NamesThatWouldReadAsOtherOpcodesAreCopiedUnderSafeNames)
{
    // Each sample a different level so every region can be told apart when played.
    const std::pair<const char*, const char*> names[] {
        { "kick key=40.wav", "kick key_40.wav" },
        { "a<region>b.wav", "a_region>b.wav" },
        { "x\\y.wav", "x_y.wav" },
        { "*z.wav", "_z.wav" },
    };
    std::vector<SamplerRegion> regions;
    int note = 36;
    float level = 0.2f;
    std::map<int, float> levels;
    for (auto [name, safe] : names)
    {
        // The x\y sample already lies in the Audio folder, yet it is copied too: a name that SFZ
        // would misread outweighs the rule of leaving project files in place.
        const auto source = (name[0] == 'x' ? audioFolder() : folder / "outside").getChildFile (name);
        // A constant signal makes the peak equal the level. The levels 0.2, 0.35, 0.5 and 0.65 lie
        // further apart than the tolerance of 0.05, so swapped samples would be noticed.
        nq::test::writeWav (source, 0.2, 48000.0, 1, [level] (int, int) { return level; });
        auto copied = sampler->copyIntoProject (source);
        ASSERT_TRUE (copied) << name;
        EXPECT_EQ (copied->getFileName(), safe) << name;
        EXPECT_TRUE (copied->isAChildOf (audioFolder()));
        levels[note] = level;
        regions.push_back ({ *copied, note++, false });
        level += 0.15f;
    }

    auto& track = addTrack ("Kit");
    auto written = sampler->writeSfz (track, regions);
    ASSERT_TRUE (written);

    nq::sfz::Sfizz player;
    player.setSampleRate (48000.0f);
    ASSERT_TRUE (player.loadSfzFile (written->getFullPathName().toStdString()));
    // A <region> left in a file name could start a further region, which would change this count.
    EXPECT_EQ (player.getNumRegions(), 4);
    for (auto [n, expected] : levels)
        EXPECT_NEAR (peakOfNote (player, n), expected, 0.05f) << "note " << n;
}

TEST_F (SamplerServiceTest, TheWrittenKitPlaysItsSampleOnItsNote)
{
    // At 0.05 radians per sample a cycle takes about 126 samples, so the measured 4800 hold many
    // full cycles and reach the peak of 0.5.
    nq::test::writeWav (audioFolder().getChildFile ("kick.wav"), 0.2, 48000.0, 1,
                        [] (int, int i) { return 0.5f * std::sin ((float)i * 0.05f); });
    auto& track = addTrack ("Kit");
    auto written = sampler->writeSfz (track, { { audioFolder().getChildFile ("kick.wav"), 36, false } });
    ASSERT_TRUE (written);
    nq::sfz::Sfizz player;
    player.setSampleRate (48000.0f);
    ASSERT_TRUE (player.loadSfzFile (written->getFullPathName().toStdString()));
    EXPECT_GT (peakOfNote (player, 36), 0.3f);
    EXPECT_EQ (peakOfNote (player, 37), 0.0f) << "a one-shot plays on its own key only";
}
