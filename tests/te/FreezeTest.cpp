/*
 * Compares the sound of an edit before and after tracks are frozen, and counts plug-in calls to
 * prove that the frozen part no longer runs. Each comparison renders the whole mix to a file and
 * reads it back, at the rate the freeze itself uses. The suite's engine gets a UIBehaviour that
 * can stop a freeze before it starts and remembers the job's name. Later tests check how long a
 * freeze file gets, and that a render too large for the disk is refused without leaving a file
 * behind.
 */
#include "TestPlugins.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/FreezePointPlugin.h"
#include "nq/te/render/RenderExtent.h"
#include "nq/te/render/Renderer.h"
#include "nq/te/core/TemporaryFileManager.h"
#include "nq/te/model/TrackOutput.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/core/UIBehaviour.h"

#include <cmath>

namespace nq::te
{
namespace
{
/** Halves what passes and counts its blocks. */
class CountingGainPlugin : public Plugin
{
public:
    using Plugin::Plugin;
    static inline const char* xmlTypeName = "testcountinggain";
    // Atomic, as the blocks may be rendered on another thread than the one that reads the count.
    std::atomic<int> calls { 0 };

    void applyToBuffer (const PluginRenderContext& rc) override
    {
        ++calls;
        // Halves only the range this block covers, on two channels, so the destination needs at
        // least two.
        for (int ch = 0; ch < 2; ++ch)
            rc.destBuffer->applyGain (ch, rc.bufferStartSample, rc.bufferNumSamples, 0.5f);
    }

private:
    void initialise (double, int) override {}
};

/** Runs jobs to their end, or stops the next one before its first step when asked. */
struct StoppingUI : UIBehaviour
{
    // Static, like lastJobName, because the engine takes ownership of the behaviour and the tests
    // keep no pointer to it.
    static inline bool stopNext = false;
    void runTaskWithProgressBar (ThreadPoolJobWithProgress& job) override
    {
        lastJobName = job.getJobName();
        // Reads the flag and clears it in one step, so a single request stops one job and later
        // freezes run as usual.
        if (std::exchange (stopNext, false))
            job.signalJobShouldExit();
        UIBehaviour::runTaskWithProgressBar (job);
    }
    static inline juce::String lastJobName;
};

class FreezeTest : public test::PluginGraphTest
{
protected:
    static void SetUpTestSuite()
    {
        // The engine serves the whole suite. Passing StoppingUI here is what routes the freeze
        // jobs through the statics above.
        engine = new Engine ("NqTeFreezeTests", std::make_unique<StoppingUI>(), std::make_unique<NoDevices>());
    }

    // with no device the freeze renders at this rate, so the comparisons do as well
    static constexpr double freezeRate = 44100.0;

    void SetUp() override
    {
        // Has to come first, as the lines below use the edit it prepares.
        test::PluginGraphTest::SetUp();
        // Adds the counting plug-in to the types an edit can create and leaves all others to the
        // test plug-ins' own factory.
        edit->getPluginCache().setExternalPluginFactory (
            [] (Edit& e, const juce::ValueTree& v) -> Plugin::Ptr
            {
                if (v.getProperty ("type").toString() == CountingGainPlugin::xmlTypeName)
                    return new CountingGainPlugin (e, v);
                return test::createTestPlugin (e, v);
            });
        edit->setTempDirectory (folder.getChildFile ("temp"));
    }

    CountingGainPlugin& addCounter (Track& track, int index)
    {
        // A cast to a reference throws when the plug-in is of another type, so a wrong factory
        // fails here and not through a null pointer later.
        return dynamic_cast<CountingGainPlugin&> (addTestPlugin (track, CountingGainPlugin::xmlTypeName, index));
    }

    juce::File sine (const juce::String& name, double hz)
    {
        // The source is at 48000 Hz and the renders are at 44100, so the live and the frozen path
        // both have to convert the rate and still agree.
        return writeWav (name, 48000,
                         [hz] (int i)
                         { return 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * hz * i / 48000.0); });
    }

    /** The whole mix, 32-bit float, at the freeze rate. */
    juce::AudioBuffer<float> mix()
    {
        auto dest = folder.getChildFile ("mix.wav");
        Renderer::Parameters p (*edit);
        p.destFile = dest;
        p.audioFormat = engine->getAudioFileFormatManager().getWavFormat();
        // In 16 bits one step is about 0.00003, more than the 0.000001 the comparisons allow, so a
        // coarser file would drown what they look for.
        p.bitDepth = 32;
        p.sampleRateForAudio = freezeRate;
        p.time = { 0.0, edit->getLength() };
        auto task = render_utils::createRenderTask (p, "Render", nullptr, nullptr);
        // Runs the render on the calling thread, one step at a time, until it no longer asks to be
        // run again.
        while (task->runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
        {
        }
        EXPECT_EQ (task->getErrorMessage(), "");
        auto reader = engine->getAudioFileFormatManager().createReaderFor (dest);
        juce::AudioBuffer<float> b (2, (int)reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }

    static float largestDifference (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y)
    {
        // A different length is recorded as a failure, but the common part is still compared, and
        // no buffer is read past its end.
        EXPECT_EQ (x.getNumSamples(), y.getNumSamples());
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < std::min (x.getNumSamples(), y.getNumSamples()); ++i)
                worst = std::max (worst, std::abs (x.getSample (ch, i) - y.getSample (ch, i)));
        return worst;
    }
};

TEST_F (FreezeTest, FrozenTrackSoundsAsBeforeWithoutRunningWhatIsFrozen)
{
    auto& track = *getAudioTracks (*edit).getFirst();
    track.setName ("Lead");
    addClip (track, sine ("lead.wav", 440.0), 0.0, 1.0);
    // The order is counter, delay, counter. The freeze point goes in at index 2, after the delay,
    // and moves the second counter to 3, which is why index 3 is checked below.
    auto& before = addCounter (track, 0);
    addDelay (track, 1); // latency inside the frozen part
    auto& after = addCounter (track, 2);
    volumeOf (track).setVolumeDb (-6.0f);
    auto live = mix();

    track.insertFreezePointAfterPlugin (track.getPluginList().getPlugins()[1]);
    EXPECT_EQ (getFreezePointIndex (track), 2);
    ASSERT_TRUE (track.setFrozen (true, FreezeType::individualFreeze).wasOk());
    EXPECT_TRUE (track.isFrozen (FreezeType::individualFreeze));
    EXPECT_EQ (StoppingUI::lastJobName, "Freezing \"Lead\"");
    auto file = getFreezeFileForTrack (track);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (engine->getAudioFileFormatManager().createReaderFor (file)->bitsPerSample, 32u);
    auto plugins = track.getPluginList().getPlugins();
    EXPECT_TRUE (plugins[0]->isFrozen() && plugins[1]->isFrozen());
    EXPECT_FALSE (plugins[3]->isFrozen()) << "after the point stays live";

    // Making the freeze file ran the first counter, so both start again from zero and count only
    // the mix that follows.
    before.calls = 0;
    after.calls = 0;
    auto frozen = mix();
    // The delay's latency is inside the file while the volume stays live after the point. Wrong
    // compensation or a gain applied twice would show as a difference far above the limit.
    EXPECT_LE (largestDifference (live, frozen), 1.0e-6f);
    EXPECT_EQ (before.calls.load(), 0) << "frozen plug-ins are not called";
    EXPECT_GT (after.calls.load(), 0);

    // unfrozen it runs live again
    track.unfreeze (FreezeType::individualFreeze);
    EXPECT_FALSE (plugins[0]->isFrozen());
    before.calls = 0;
    EXPECT_LE (largestDifference (live, mix()), 1.0e-6f);
    EXPECT_GT (before.calls.load(), 0);
}

// A freeze holds the track's own sound: muting it, or soloing another, decides only whether the
// frozen sound is heard, as it did for the live one.
TEST_F (FreezeTest, AMutedOrSoloedAwayTrackFreezesItsSound)
{
    edit->ensureNumberOfAudioTracks (2);
    auto tracks = getAudioTracks (*edit);
    auto &track = *tracks[0], &other = *tracks[1];
    addClip (track, sine ("lead.wav", 440.0), 0.0, 1.0);
    track.insertFreezePointAfterPlugin (&addCounter (track, 0));
    // The other track is empty, so this mix is the first track alone and can stand for its own
    // sound.
    auto live = mix();

    struct Row
    {
        const char* why;
        bool muted, otherSoloed;
    };
    for (const Row row : { Row { "muted", true, false }, Row { "another track soloed", false, true } })
    {
        SCOPED_TRACE (row.why);
        track.setMute (row.muted);
        other.setSolo (row.otherSoloed);
        ASSERT_TRUE (track.setFrozen (true, FreezeType::individualFreeze).wasOk());
        // Mute and solo are undone before the mix, so silence there could come only from the file.
        // A freeze that obeyed them would differ by up to the tone's whole level.
        track.setMute (false);
        other.setSolo (false);
        EXPECT_LE (largestDifference (live, mix()), 1.0e-6f) << "the freeze file holds the track's sound";
        track.unfreeze (FreezeType::individualFreeze);
    }
}

TEST_F (FreezeTest, GroupFreezeHoldsItsMembers)
{
    edit->ensureNumberOfAudioTracks (3);
    auto tracks = getAudioTracks (*edit);
    auto &a = *tracks[0], &b = *tracks[1], &group = *tracks[2];
    addClip (a, sine ("a.wav", 300.0), 0.0, 1.0);
    // Plays from 0.25 to 1.25 s, so the group's freeze has to keep its members' different start
    // times.
    addClip (b, sine ("b.wav", 500.0), 0.25, 1.0);
    a.getOutput().setOutputToTrack (&group);
    b.getOutput().setOutputToTrack (&group);
    auto& member = addCounter (a, 0);
    auto& live = addCounter (group, 0);
    auto reference = mix();

    // At index 0 the point comes before the group's own effect: the file holds the sum of the
    // members, and the effect runs on it live.
    group.getPluginList().insertPlugin (FreezePointPlugin::create(), 0);
    ASSERT_TRUE (group.setFrozen (true, FreezeType::individualFreeze).wasOk());
    member.calls = 0;
    live.calls = 0;
    EXPECT_LE (largestDifference (reference, mix()), 1.0e-6f);
    EXPECT_EQ (member.calls.load(), 0) << "the members are in the freeze file";
    EXPECT_GT (live.calls.load(), 0) << "the group's effect after the point runs";
}

TEST_F (FreezeTest, AStoppedFreezeLeavesTheTrackUnfrozenWithoutAFile)
{
    auto& track = *getAudioTracks (*edit).getFirst();
    addClip (track, sine ("s.wav", 440.0), 0.0, 1.0);
    addCounter (track, 0);
    track.insertFreezePointAfterPlugin (track.getPluginList().getPlugins()[0]);
    auto file = getFreezeFileForTrack (track);
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // An old file waits at the freeze path. A stopped freeze must not leave it there to be taken
    // for the result.
    ASSERT_TRUE (file.replaceWithText ("stale"));

    StoppingUI::stopNext = true;
    auto result = track.setFrozen (true, FreezeType::individualFreeze);
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (track.isFrozen (FreezeType::individualFreeze));
    EXPECT_FALSE (file.exists());
    // The whole folder is checked, so a partial file under another name is caught too.
    EXPECT_TRUE (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").isEmpty());
    EXPECT_FALSE (track.getPluginList().getPlugins()[0]->isFrozen());
}

struct ClipExtent
{
    const char* name;
    double length, offset, speed;
    double audible; // seconds of the half-second source the clip plays
};

// A clip may be drawn far past its source (a project can even say 1e308 seconds): the freeze holds
// what plays, the source's extent, not hours of silence.
TEST_F (FreezeTest, AFreezeRendersWhatTheClipsPlayNotTheirDrawnLength)
{
    // Audible time is what is left of the half second after the offset, divided by the speed: 0.5
    // - 0.25 gives 0.25, and 0.5 / 0.5 gives 1.
    const ClipExtent cases[] {
        { "drawn a minute long", 60.0, 0.0, 1.0, 0.5 },
        { "drawn 1e308 seconds long", 1.0e308, 0.0, 1.0, 0.5 },
        { "from the middle of its source", 60.0, 0.25, 1.0, 0.25 },
        { "at half speed", 60.0, 0.0, 0.5, 1.0 },
    };
    auto source = writeWav ("short.wav", 24000, [] (int i) { return 0.5f * (float)std::sin (0.06 * i); });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& track = *getAudioTracks (*edit).getFirst();
        // All cases share one track, so the freeze and the clips of the case before have to go
        // first. The counter and the freeze point are inserted once and stay.
        track.unfreeze (FreezeType::individualFreeze);
        for (auto* clip : track.getClips())
            clip->removeFromParent();
        auto* clip = addClip (track, source, 0.0, c.length, c.offset);
        ASSERT_NE (clip, nullptr);
        clip->setSpeedRatio (c.speed);
        if (track.getPluginList().indexOfType (CountingGainPlugin::xmlTypeName) < 0)
        {
            addCounter (track, 0);
            track.insertFreezePointAfterPlugin (track.getPluginList().getPlugins()[0]);
        }
        // Makes sure the edit itself still counts the clip's drawn length; otherwise a short
        // freeze file would prove nothing.
        ASSERT_GT (edit->getLength(), 59.0);
        ASSERT_TRUE (track.setFrozen (true, FreezeType::individualFreeze).wasOk());
        auto reader = engine->getAudioFileFormatManager().createReaderFor (getFreezeFileForTrack (track));
        ASSERT_NE (reader, nullptr);
        const auto seconds = (double)reader->lengthInSamples / reader->sampleRate;
        // the sound, then the tail the renderer listens to until it has been quiet for half a second
        EXPECT_GE (seconds, c.audible);
        // Half a second of quiet and 0.1 s to spare: the half-speed clip may give between 1.0 and
        // 1.6 s.
        EXPECT_LE (seconds, c.audible + 0.6);
    }
}

TEST_F (FreezeTest, ARenderLargerThanTheDiskCanSpareIsRefusedBeforeItWrites)
{
    auto& track = *getAudioTracks (*edit).getFirst();
    addClip (track, sine ("s.wav", 440.0), 0.0, 1.0);
    auto dest = folder.getChildFile ("huge.wav");
    Renderer::Parameters p (*edit);
    p.destFile = dest;
    p.audioFormat = engine->getAudioFileFormatManager().getWavFormat();
    p.bitDepth = 32;
    p.sampleRateForAudio = freezeRate;
    // 44100 samples of 2 channels and 4 bytes are 352800 bytes a second, and a trillion seconds of
    // them come to about 3.5e17 bytes.
    p.time = { 0.0, 1.0e12 }; // some 350 petabytes
    auto task = render_utils::createRenderTask (p, "Render", nullptr, nullptr);
    ASSERT_NE (task, nullptr);
    // The first step already ends the job, so the refusal comes before any audio is rendered.
    EXPECT_EQ (task->runJob(), juce::ThreadPoolJob::jobHasFinished);
    EXPECT_FALSE (task->hasSucceeded());
    EXPECT_TRUE (task->getErrorMessage().startsWith ("Not enough disk space: the render needs "))
        << task->getErrorMessage();
    // The pattern also matches a temporary file that carries the name with something added to it.
    EXPECT_TRUE (folder.getChildFile ("huge.wav")
                     .getParentDirectory()
                     .findChildFiles (juce::File::findFiles, false, "*huge*")
                     .isEmpty());
}

TEST (RenderDiskSpace, ARenderMustLeaveTheReserveFree)
{
    struct Case
    {
        std::int64_t needed, free;
        bool fits;
    };
    constexpr std::int64_t mb = 1 << 20;
    // A render fits when its size and the reserve together are no more than the free space.
    // Exactly equal passes and one byte more fails. The reserve counts even for a render of 0
    // bytes, and a negative free size is refused.
    const Case cases[] {
        { 100 * mb, 100 * mb + renderDiskReserveBytes, true },
        { 100 * mb + 1, 100 * mb + renderDiskReserveBytes, false },
        { 0, renderDiskReserveBytes - 1, false },
        { 7 * 1024 * mb, 6 * 1024 * mb, false },
        { 1, -1, false }, // a free size the system could not tell
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.needed) + " in " + juce::String (c.free));
        const auto result = checkRenderFitsOnDisk (c.needed, c.free, juce::File ("/music"));
        // Has to stop on a mismatch, because error() may be asked only of a result without a
        // value.
        ASSERT_EQ (result.has_value(), c.fits);
        if (!c.fits)
        {
            EXPECT_EQ (result.error().code, nq::core::ErrorCode::fileAccess);
            EXPECT_NE (result.error().message.find (" MB are free in /music"), std::string::npos)
                << result.error().message;
        }
    }
}
} // namespace
} // namespace nq::te
