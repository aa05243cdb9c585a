#include "AppWindows.h"
#include "SpawnedProgram.h"

#include "nq/app/Application.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/Vst3Host.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplayAvailable.h"
#include "nq/ui/mixer/MixConsole.h"
#include "nq/ui/window/ProjectWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

// Named, not anonymous: the test programs build in unity batches beside the session tests' helpers.
namespace quitting
{
using nq::test::alertTitled;
using nq::test::findProjectWindow;
using nq::test::pump;

constexpr const char* productVariable = "NQ_QUIT_TEST_PRODUCT";

/** The id of the first menu item with the text; 0 when none. */
int findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text.upToFirstOccurrenceOf ("\t", false, false) == text)
            return it.getItem().itemID;
    return 0;
}

/** The program's reports of fatal signals anywhere below the folder. */
juce::Array<juce::File> crashReportsIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, true, "Absturz *.txt");
}
} // namespace quitting

// One user's session in a process of its own, started by the test below: the program as it starts,
// a project with the product on a track, the product's window open, all its parameters changed, then
// File > Quit > Save and the program's shutdown.
TEST (QuitWithPluginWindow, DISABLED_OneSession)
{
    const juce::String product = std::getenv (quitting::productVariable);
    ASSERT_TRUE (product.isNotEmpty());
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    nq::test::ScratchFolder folder;

    auto app = std::make_unique<nq::app::Application>();
    app->initialise ({});
    auto* window = quitting::findProjectWindow();
    ASSERT_NE (window, nullptr);
    window->getStartCard().close();
    auto& content = window->getContent();
    auto& services = content.getServices();
    ASSERT_TRUE (services.projectService.createProject (folder.get(), "Quit"));

    const auto bundle = folder.get().getChildFile ("vst3").getChildFile (product + ".vst3");
    ASSERT_TRUE (bundle.getParentDirectory().createDirectory());
    ASSERT_TRUE (nq::test::vst3BundleInBuildTree (product).copyDirectoryTo (bundle));
    const auto description = nq::test::Vst3Host().describe (bundle);
    ASSERT_TRUE (description.has_value());
    services.pluginService.getKnownPluginList().addType (*description);
    const auto identifier = description->createIdentifierString();

    juce::String id;
    if (description->isInstrument)
    {
        auto track = services.trackService.createInstrumentTrack (product, identifier);
        ASSERT_TRUE (track.has_value());
        id = services.pluginService.getInstrument (**track)->id;
    }
    else
    {
        auto track = services.trackService.createAudioTrack ("Guitar", 2);
        ASSERT_TRUE (track.has_value());
        auto inserted = services.pluginService.insertPlugin (**track, identifier);
        ASSERT_TRUE (inserted.has_value());
        id = *inserted;
    }
    content.getMixConsole().openInsertEditor (id);
    quitting::pump (300.0);
    ASSERT_NE (content.getMixConsole().findPluginWindow (id), nullptr);

    // The products choose their presets in their own windows and offer the host no programs; a
    // preset moves every parameter at once, which is done here through the host.
    auto* hosted = services.pluginService.findInsert (id);
    ASSERT_NE (hosted, nullptr);
    auto* instance = hosted->getAudioPluginInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_FALSE (instance->getParameters().isEmpty());
    for (auto* parameter : instance->getParameters())
        parameter->setValueNotifyingHost (std::fmod (parameter->getValue() + 0.37f, 1.0f));
    quitting::pump (300.0);

    auto* model = content.getMenuBar().getModel();
    ASSERT_NE (model, nullptr);
    const auto fileMenu = model->getMenuForIndex (0, model->getMenuBarNames()[0]);
    const auto quit = quitting::findItem (fileMenu, TRANS ("Quit"));
    ASSERT_NE (quit, 0);
    model->menuItemSelected (quit, 0);
    ASSERT_TRUE (nq::test::waitUntil ([] { return quitting::alertTitled (TRANS ("Unsaved changes")) != nullptr; }));
    quitting::alertTitled (TRANS ("Unsaved changes"))->triggerButtonClick (TRANS ("Save"));
    ASSERT_TRUE (nq::test::waitUntil ([&] { return !services.projectService.hasProject(); }));
    EXPECT_TRUE (folder.get().getChildFile ("Quit/Quit.tracktionedit").existsAsFile());

    app->shutdown();
    app.reset();
}

/** Quits the program again and again with each product's window open after a preset change: the
    program must end normally every time, with no crash report written. */
TEST (QuitWithPluginWindow, EveryQuitEndsCleanlyWithEachProductWindowOpen)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    constexpr int quitsPerProduct = 5;

    for (const auto* product : { "Ondrel", "Brasko", "Kettavo", "Sostavo" })
        for (int run = 0; run < quitsPerProduct; ++run)
        {
            SCOPED_TRACE (juce::String (product) + ", quit " + juce::String (run + 1));
            nq::test::ScratchFolder scratch;
            const auto temp = scratch / "tmp";
            ASSERT_TRUE (temp.createDirectory());
            juce::StringPairArray environment;
            environment.set (quitting::productVariable, product);
            // The session's private home is made below this folder, and a crash report stays there.
            environment.set ("TMPDIR", temp.getFullPathName());

            const auto output = scratch / "output.txt";
            const auto status =
                nq::test::runDisabledTestInChild ("QuitWithPluginWindow.DISABLED_OneSession", environment, output);
            ASSERT_TRUE (status.has_value()) << "the session did not start or end";
            EXPECT_EQ (*status, 0) << output.loadFileAsString();
            EXPECT_TRUE (quitting::crashReportsIn (temp).isEmpty())
                << quitting::crashReportsIn (temp)[0].loadFileAsString();
            if (::testing::Test::HasFailure())
                return;
        }
}
