/*
 * Tests the engine context together with the engine and user interface behaviours it relies on.
 * The first group checks static rules with plain numbers and names: cores for audio, channel
 * grouping, recording file names and progress titles. The second follows a job through
 * runTaskWithProgressBar, which either runs it directly or hands it to a presenter, depending on
 * the thread and on whether a presenter is set. The last group uses the fixture's context to check
 * settings, built-in plug-ins, the focused edit and the retrospective buffers.
 */
#include "nq/test/EngineContextFixture.h"

#include "nq/engine/EngineContext.h"
#include "nq/engine/NqEngineBehaviour.h"
#include "nq/engine/NqUIBehaviour.h"
#include "nq/plugins/PluginCatalog.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/devices/EditInputDevices.h"
#include "nq/ui/dialogs/TaskProgressWindow.h"

#include "nq/test/ScratchFolder.h"

#include "nq/test/XDisplayAvailable.h"

#include <gtest/gtest.h>

#include <thread>

#include <sched.h>

using nq::engine::EngineContext;
using nq::engine::NqEngineBehaviour;
using nq::engine::NqUIBehaviour;

namespace
{
// Reduces the descriptions to their channel numbers so that a test can compare them in one line.
// On the way it checks that each one is unnamed and enabled.
std::vector<std::vector<int>> channelsOf (const std::vector<nq::te::WaveDeviceDescription>& descriptions)
{
    std::vector<std::vector<int>> result;
    for (const auto& d : descriptions)
    {
        EXPECT_TRUE (d.name.isEmpty());
        EXPECT_TRUE (d.enabled);
        result.push_back (d.channels);
    }
    return result;
}

// Stands in for the user interface: counts the jobs handed to it and runs none.
struct RecordingPresenter : nq::engine::TaskProgressPresenter
{
    bool runWithProgress (nq::te::ThreadPoolJobWithProgress&, const juce::String& title) override
    {
        titles.add (title);
        // Returns true although the job never ran; the message thread test below expects this to
        // be reported as a cancelled task.
        return true;
    }
    juce::StringArray titles;
};

// A job of a few steps that counts how often it ran.
struct CountingJob : nq::te::ThreadPoolJobWithProgress
{
    // The quoted part of the name matters: the progress title is built from it.
    explicit CountingJob (int stepsToRun) : ThreadPoolJobWithProgress ("Render \"Bass\""), steps (stepsToRun) {}

    JobStatus runJob() override
    {
        if (pauseMs > 0)
            juce::Thread::sleep (pauseMs);
        // With 5 steps, calls one to four ask to be run again and the fifth reports the end, so
        // ran is 5 only if the caller repeats the job until it has finished.
        return ++ran < steps ? jobNeedsRunningAgain : jobHasFinished;
    }
    float getCurrentTaskProgress() override { return (float)ran / (float)steps; }

    int steps = 0;
    int pauseMs = 0;
    // Atomic because the job may run on a different thread from the one that reads the count.
    std::atomic<int> ran { 0 };
};
} // namespace

TEST (EngineBehaviour, CoresForAudioLeaveTwoForTheUserInterfaceFromSixOn)
{
    // Zero still gives one core, and up to four cores are all used. From five on the result is the
    // count less two, but not below four: 5 gives 4 and not 3, while 16 gives 14.
    const std::pair<int, int> cases[] { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 4, 4 },  { 5, 4 },
                                        { 6, 4 }, { 7, 5 }, { 8, 6 }, { 16, 14 } };
    for (auto [system, expected] : cases)
        EXPECT_EQ (NqEngineBehaviour::coresForAudio (system), expected) << system << " cores";
}

// A program started on two cores of many (taskset, a container) made an audio helper for every core of
// the machine, and a dozen of them took turns on those two cores in every block.
TEST (EngineBehaviour, AudioUsesTheCoresTheProgramMayRunOnNotEveryCoreOfTheMachine)
{
    int onOne = 0, onTwo = 0;
    // The affinity is narrowed in a thread of its own, so the limit ends with that thread and the
    // rest of the test run keeps its cores. The results are read only after join().
    std::thread probe (
        [&]
        {
            cpu_set_t allowed;
            CPU_ZERO (&allowed);
            // A failed ASSERT leaves only this lambda. onOne then stays 0, and the check after
            // join() fails too.
            ASSERT_EQ (sched_getaffinity (0, sizeof (allowed), &allowed), 0);
            std::vector<int> cores;
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET (c, &allowed))
                    cores.push_back (c);
            // The list of cores was taken before any narrowing, so the second pass can widen the
            // mask from one core to two.
            for (size_t n : { size_t { 1 }, size_t { 2 } })
            {
                if (cores.size() < n)
                    continue;
                cpu_set_t fewer;
                CPU_ZERO (&fewer);
                for (size_t i = 0; i < n; ++i)
                    CPU_SET (cores[i], &fewer);
                ASSERT_EQ (sched_setaffinity (0, sizeof (fewer), &fewer), 0); // this thread only
                (n == 1 ? onOne : onTwo) = NqEngineBehaviour().getNumberOfCPUsToUseForAudio();
            }
        });
    probe.join();
    EXPECT_EQ (onOne, 1);
    // With a single usable core the two-core pass was skipped and onTwo is still 0, so there is
    // nothing to compare.
    if (NqEngineBehaviour::usableCores() >= 2)
    {
        EXPECT_EQ (onTwo, 2);
    }
}

TEST (EngineBehaviour, InputsSkipMonitorChannelsAndPairOnlyAdjacentOnes)
{
    const auto inputs = NqEngineBehaviour::describeInputs ({ "in1", "monitor_L", "in2", "in3" });
    // The numbers are positions in the full list, monitor channel included, so "in2" is 2. Single
    // channels come first, then pairs: 2 and 3 are neighbours, but 0 and 2 are not, because the
    // skipped channel 1 lies between them.
    EXPECT_EQ (channelsOf (inputs), (std::vector<std::vector<int>> { { 0 }, { 2 }, { 3 }, { 2, 3 } }));

    const auto four = NqEngineBehaviour::describeInputs ({ "a", "b", "c", "d" });
    // Pairs do not overlap: 1 and 2 are neighbours too, but each is already used by another pair.
    EXPECT_EQ (channelsOf (four), (std::vector<std::vector<int>> { { 0 }, { 1 }, { 2 }, { 3 }, { 0, 1 }, { 2, 3 } }));
}

TEST (EngineBehaviour, OutputsArePairsWithoutAnOddLastChannel)
{
    // Of five channels, number 4 has no partner and is left out. A single channel therefore gives
    // an empty list.
    EXPECT_EQ (channelsOf (NqEngineBehaviour::describeOutputs (5)),
               (std::vector<std::vector<int>> { { 0, 1 }, { 2, 3 } }));
    EXPECT_TRUE (NqEngineBehaviour::describeOutputs (1).empty());
}

TEST (EngineBehaviour, RecordingsOfABlankTrackAreNumberedAufnahmeFiles)
{
    nq::test::ScratchFolder folder;
    const auto first = NqEngineBehaviour::newRecordingFile (folder.get(), "   ", ".wav");
    EXPECT_EQ (first.getFileName(), "Aufnahme.wav");
    // The file has to exist, since the next name gets its number only because "Aufnahme.wav" is
    // taken.
    first.create();
    EXPECT_EQ (NqEngineBehaviour::newRecordingFile (folder.get(), "", "wav").getFileName(), "Aufnahme (2).wav");
    // The extension works with or without its dot, and the track name loses its colon and its
    // outer spaces.
    EXPECT_EQ (NqEngineBehaviour::newRecordingFile (folder.get(), " Bass: DI ", ".flac").getFileName(), "Bass DI.flac");
}

TEST (UIBehaviour, ProgressTitleNamesTheTrackBetweenQuotes)
{
    EXPECT_EQ (NqUIBehaviour::progressTitleForJob ("Freeze \"Lead Vox\" now"), "\"Lead Vox\" is being baked...");
    EXPECT_EQ (NqUIBehaviour::progressTitleForJob ("Render mix"), "Rendering...");
    // A lone quote encloses no name, so the general title is used.
    EXPECT_EQ (NqUIBehaviour::progressTitleForJob ("odd \" quote"), "Rendering...");
}

TEST (UIBehaviour, JobsRunDirectlyWithoutWindowsOrOffTheMessageThread)
{
    NqUIBehaviour ui;
    // No presenter is set yet, so the job is run to its end inside the call.
    CountingJob direct (5);
    ui.runTaskWithProgressBar (direct);
    EXPECT_EQ (direct.ran.load(), 5);
    EXPECT_FALSE (ui.wasLastTaskCancelled());

    RecordingPresenter presenter;
    ui.setProgressPresenter (&presenter);
    CountingJob fromWorker (3);
    // A presenter is set now, but the call comes from a worker thread, so the job must run there
    // and the presenter must not be asked.
    std::thread worker ([&] { ui.runTaskWithProgressBar (fromWorker); });
    worker.join();
    EXPECT_EQ (fromWorker.ran.load(), 3);
    EXPECT_FALSE (ui.wasLastTaskCancelled());
    EXPECT_TRUE (presenter.titles.isEmpty());
}

TEST (UIBehaviour, OnTheMessageThreadThePresenterRunsTheJobAndReportsACancel)
{
    NqUIBehaviour ui;
    RecordingPresenter presenter;
    ui.setProgressPresenter (&presenter);
    CountingJob job (4);
    ui.runTaskWithProgressBar (job);
    // The presenter ran nothing, so a count above zero would mean that the behaviour had run the
    // job itself.
    EXPECT_EQ (job.ran.load(), 0);
    EXPECT_EQ (presenter.titles.joinIntoString ("|"), "\"Bass\" is being baked...");
    EXPECT_TRUE (ui.wasLastTaskCancelled());
}

TEST (UIBehaviour, ProgressWindowOnTheMessageThreadRunsTheJobToItsEnd)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());

    NqUIBehaviour ui;
    nq::ui::TaskProgressWindow window;
    ui.setProgressPresenter (&window);
    CountingJob job (20);
    // Twenty steps of 5 ms keep the job busy for at least 100 ms while the window is in use.
    job.pauseMs = 5;
    ui.runTaskWithProgressBar (job);
    EXPECT_EQ (job.ran.load(), 20);
    EXPECT_FALSE (ui.wasLastTaskCancelled());
}

using EngineContextTest = nq::test::EngineContextFixture;

TEST_F (EngineContextTest, StartsWithOneSecondOfRetrospectiveRecording)
{
    const auto value = context->getEngine().getPropertyStorage().getProperty (nq::te::SettingID::retrospectiveRecord);
    EXPECT_DOUBLE_EQ ((double)value, 1.0);
}

TEST_F (EngineContextTest, BuiltInPluginsAreKnownAndCreatedThroughTheEngine)
{
    context->registerInternalPlugins();
    auto& manager = context->getEngine().getPluginManager();
    const auto descriptions = nq::plugins::PluginCatalog::getDescriptions();
    ASSERT_EQ (descriptions.size(), 40);
    for (const auto& description : descriptions)
        EXPECT_NE (manager.knownPluginList.getTypeForIdentifierString (description.createIdentifierString()), nullptr)
            << description.name;

    juce::String error;
    auto instance = manager.createNewPlugin (descriptions.getFirst(), 48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getName(), descriptions.getFirst().name);

    // Both identifiers are changed along with the name, so neither can still match the real
    // plug-in. The expected result is a null instance and an error text that carries the name.
    auto unknown = descriptions.getFirst();
    unknown.name = "Nowhere";
    unknown.uniqueId = 0x7fff0001;
    unknown.deprecatedUid = 0x7fff0001;
    EXPECT_EQ (manager.createNewPlugin (unknown, 48000.0, 256, error), nullptr);
    EXPECT_EQ (error, "Unknown NQ plugin: Nowhere");
}

TEST_F (EngineContextTest, FocusedEditReachesTheUIBehaviour)
{
    nq::test::ScratchFolder folder;
    auto edit = nq::te::createEmptyEdit (context->getEngine(), folder / "Song.tracktionedit");
    context->setFocusedEdit (edit.get());
    auto& ui = context->getEngine().getUIBehaviour();
    EXPECT_EQ (ui.getCurrentlyFocusedEdit(), edit.get());
    EXPECT_EQ (ui.getAllOpenEdits().size(), 1);
    // The context was given a raw pointer while this test owns the edit, so the focus is cleared
    // before the edit is destroyed. This also empties the last focused edit and the list of open
    // edits.
    context->setFocusedEdit (nullptr);
    EXPECT_EQ (ui.getLastFocusedEdit(), nullptr);
    EXPECT_TRUE (ui.getAllOpenEdits().isEmpty());
}

TEST_F (EngineContextTest, InputsThatFeedNoTrackKeepOneSecondAndMidiInputsThirty)
{
    nq::test::ScratchFolder folder;
    auto edit = nq::te::createEmptyEdit (context->getEngine(), folder / "Song.tracktionedit");
    EngineContext::sizeRetrospectiveBuffers (*edit);
    for (auto* instance : edit->getEditInputDevices().getAllInputDevices())
    {
        auto& device = instance->getInputDevice();
        // The edit is new and empty, so no input feeds a track. Wave inputs then keep 1 second and
        // the other types 30.
        const double expected = device.getDeviceType() == nq::te::InputDevice::waveDevice ? 1.0 : 30.0;
        EXPECT_DOUBLE_EQ (device.getRetrospectiveBufferLength(), expected) << device.getName();
    }
}
