#include "AppWindows.h"
#include "SpawnedProgram.h"

#include "nq/app/Application.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/test/PrivateDesktop.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/XDisplayAvailable.h"
#include "nq/ui/mixer/MixConsole.h"
#include "nq/ui/window/ProjectWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Named, not anonymous: the test programs build in unity batches beside the other tests' helpers.
namespace pluginplaces
{
using nq::test::PrivateDesktop;

constexpr const char* pluginName = "NQ Compressor";

const PrivateDesktop::Window* pluginWindow (const std::vector<PrivateDesktop::Window>& windows)
{
    for (const auto& w : windows)
        if (w.title == pluginName)
            return &w;
    return nullptr;
}
} // namespace pluginplaces

// The program on a desktop of its own with real frames, in a process of its own that has not met
// any display before (started by the test below): a plug-in's window opened, closed with its
// frame's close button and opened again, three times.
TEST (PluginWindowOnTheDesktop, DISABLED_ReopenedThreeTimes)
{
    using pluginplaces::PrivateDesktop;
    const PrivateDesktop::Area laptop { 0, 27, 1366, 741 }; // 1366 x 768 below a panel
    PrivateDesktop desktop (1366, 768, laptop, { 38, 2, 2, 2 });
    ASSERT_TRUE (desktop.isRunning());
    // before the framework opens its display: its windows are then on this desktop
    ASSERT_EQ (setenv ("DISPLAY", desktop.displayName().c_str(), 1), 0);
    desktop.whileWaiting = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (2); };
    nq::test::ScratchFolder folder;

    auto app = std::make_unique<nq::app::Application>();
    app->initialise ({});
    auto* window = nq::test::findProjectWindow();
    ASSERT_NE (window, nullptr);
    window->getStartCard().close();
    auto& content = window->getContent();
    auto& services = content.getServices();
    ASSERT_TRUE (services.projectService.createProject (folder.get(), "Places"));
    auto track = services.trackService.createAudioTrack ("Bass", 2);
    ASSERT_TRUE (track.has_value());
    juce::String id;
    for (const auto& type : services.pluginService.getAvailableEffects())
        if (type.name == pluginplaces::pluginName)
            id = services.pluginService.insertPlugin (**track, type.identifier).value_or (juce::String());
    ASSERT_TRUE (id.isNotEmpty());

    auto& console = content.getMixConsole();
    std::vector<PrivateDesktop::Area> places;
    for (int open = 0; open < 4; ++open)
    {
        console.openInsertEditor (id);
        ASSERT_TRUE (desktop.settle (pluginplaces::pluginWindow));
        const auto shown = *pluginplaces::pluginWindow (desktop.windows());
        EXPECT_TRUE (laptop.contains (shown.outer)) << open << ": " << shown.outer.describe();
        places.push_back (shown.client);
        desktop.close (shown.id);
        ASSERT_TRUE (
            desktop.runUntil ([&] (const auto& windows) { return pluginplaces::pluginWindow (windows) == nullptr; }));
        ASSERT_EQ (console.findPluginWindow (id), nullptr);
    }
    for (int reopened = 1; reopened < 4; ++reopened)
        EXPECT_EQ (places[(size_t)reopened], places[0])
            << "opened again " << reopened << ": " << places[(size_t)reopened].describe() << " after "
            << places[0].describe();

    services.projectService.closeProject();
    app->shutdown();
    app.reset();
    // the framework's connection ends before the desktop's server: it would end the process
    juce::DeletedAtShutdown::deleteAll();
}

/** A plug-in's window closed and opened again comes back where it was, its frame counted once. */
TEST (PluginWindowOnTheDesktop, AReopenedPluginWindowComesBackWhereItWas)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    nq::test::ScratchFolder scratch;
    const auto temp = scratch / "tmp";
    ASSERT_TRUE (temp.createDirectory());
    juce::StringPairArray environment;
    environment.set ("TMPDIR", temp.getFullPathName()); // the session's private home goes below it
    const auto output = scratch / "output.txt";
    const auto status =
        nq::test::runDisabledTestInChild ("PluginWindowOnTheDesktop.DISABLED_ReopenedThreeTimes", environment, output);
    ASSERT_TRUE (status.has_value()) << "the session did not start or end";
    EXPECT_EQ (*status, 0) << output.loadFileAsString();
}
