#include "WindowFixture.h"

#include "nq/test/Vst3Host.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/XWindowProbe.h"
#include "nq/ui/mixer/MixConsole.h"
#include "nq/ui/plugins/PluginWindow.h"

namespace
{
namespace xwindow = nq::test::xwindow;

constexpr unsigned long keySpace = 0x20, keyHome = 0xff50, keyS = 0x73;

/** A plug-in window and where in it a click gives one of its controls the keyboard focus, as a
    fraction of the editor's size. */
struct WindowUnderTest
{
    const char* plugin;
    float clickX, clickY;
};

std::ostream& operator<< (std::ostream& out, const WindowUnderTest& under) { return out << under.plugin; }

/** The main window and one plug-in window; keys go to the X window that the click gave the
    focus, as the keyboard sends them, and the main window's commands must answer. */
class PluginWindowKeysTest
    : public nq::test::WindowTest
    , public ::testing::WithParamInterface<WindowUnderTest>
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        context->registerInternalPlugins();
        window->setBounds (0, 0, 1200, 700);
        item = openWindowOf (GetParam().plugin);
    }

    juce::String privateVst3 (const juce::String& bundleName)
    {
        const auto bundle = folder.get().getChildFile ("vst3").getChildFile (bundleName + ".vst3");
        bundle.getParentDirectory().createDirectory();
        if (!bundle.isDirectory() && !nq::test::vst3BundleInBuildTree (bundleName).copyDirectoryTo (bundle))
            return {};
        auto description = nq::test::Vst3Host().describe (bundle);
        if (!description)
            return {};
        all().plugins.getKnownPluginList().addType (*description);
        return description->createIdentifierString();
    }

    /** Puts the plug-in on a track (Brasko and the built-in as inserts, the instruments as a
        track's instrument) and opens its window; the insert's id. */
    juce::String openWindowOf (const juce::String& plugin)
    {
        juce::String id;
        if (plugin.startsWith ("NQ "))
        {
            for (const auto& type : all().plugins.getAvailableEffects())
                if (type.name == plugin)
                    id = *all().plugins.insertPlugin (addTrack ("Guitar"), type.identifier);
        }
        else if (const auto identifier = privateVst3 (plugin); identifier.isEmpty())
            ADD_FAILURE() << "no bundle " << plugin;
        else if (plugin == "Brasko")
            id = *all().plugins.insertPlugin (addTrack ("Guitar"), identifier);
        else if (auto track = all().tracks.createInstrumentTrack (plugin, identifier))
            id = all().plugins.getInstrument (**track)->id;
        if (id.isNotEmpty())
            content().getMixConsole().openInsertEditor (id);
        nq::test::deliverPendingMessages();
        return id;
    }

    nq::ui::PluginWindow* pluginWindow() { return content().getMixConsole().findPluginWindow (item); }

    /** Clicks a control of the editor and answers the X window that shows it: the plug-in's own
        for a bundle, the plug-in window itself for a built-in. */
    xwindow::WindowPoint focusAControl()
    {
        auto* shown = pluginWindow();
        auto* peer = shown != nullptr ? shown->getPeer() : nullptr;
        if (peer == nullptr)
            return {};
        auto& editor = *shown->getContentComponent();
        const auto at =
            shown
                ->getLocalPoint (&editor, juce::Point<float> (GetParam().clickX * (float)editor.getWidth(),
                                                              GetParam().clickY * (float)editor.getHeight()))
                .toInt();
        const auto target = xwindow::deepestWindowAt ({ (std::uintptr_t)peer->getNativeHandle(), at.x, at.y });
        xwindow::click (target.window, target.x, target.y);
        nq::test::deliverPendingMessages();
        return target;
    }

    juce::String item;
};

TEST_P (PluginWindowKeysTest, SpaceHomeAndCtrlSReachTheMainWindow)
{
    ASSERT_NE (pluginWindow(), nullptr) << GetParam().plugin;
    const auto focused = focusAControl().window;
    ASSERT_NE (focused, 0u);

    ASSERT_TRUE (projectService->isModified()) << "the insert changed the project";
    ASSERT_TRUE (xwindow::typeKey (focused, keyS, true));
    EXPECT_TRUE (nq::test::waitUntil ([this] { return !projectService->isModified(); })) << "Ctrl+S saved";

    all().transport.setPositionSeconds (5.0);
    ASSERT_TRUE (xwindow::typeKey (focused, keyHome, false));
    EXPECT_TRUE (nq::test::waitUntil ([this] { return all().transport.getPositionSeconds() == 0.0; }))
        << "Home went to the start";

    ASSERT_FALSE (all().transport.isPlaying());
    ASSERT_TRUE (xwindow::typeKey (focused, keySpace, false));
    EXPECT_TRUE (nq::test::waitUntil ([this] { return all().transport.isPlaying(); })) << "Space started playback";
    all().transport.stop();
}

// Ondrel's click lands on its on-screen keyboard, which wants the keys for its notes.
INSTANTIATE_TEST_SUITE_P (
    ProductsAndABuiltIn, PluginWindowKeysTest,
    ::testing::Values (WindowUnderTest { "Ondrel", 0.5f, 0.97f }, WindowUnderTest { "Brasko", 0.5f, 0.5f },
                       WindowUnderTest { "Kettavo", 0.5f, 0.5f }, WindowUnderTest { "Sostavo", 0.5f, 0.5f },
                       WindowUnderTest { "NQ Compressor", 0.5f, 0.5f }),
    [] (const auto& named) { return juce::String (named.param.plugin).removeCharacters (" ").toStdString(); });
} // namespace
