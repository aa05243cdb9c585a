/*
 * Opens plug-in windows from the mix console and checks their stacking against the main window and
 * the positions they return to, then tests the stored form of those positions by itself. The
 * window tests follow one insert by its id, which stays valid when its window, or the whole main
 * window, is closed and built again. The other tests need no window: they write text into a
 * property storage and ask a PluginWindowPlaces over that storage what it reads. Text that cannot
 * be used has to give no place, or a place without a frame, and never a wrong one.
 */
#include "WindowFixture.h"

#include "nq/test/XWindowProbe.h"
#include "nq/ui/mixer/MixConsole.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/ui/plugins/PluginWindow.h"
#include "nq/ui/plugins/PluginWindowPlaces.h"

namespace
{
namespace xwindow = nq::test::xwindow;

/** Plug-in windows against the main window: above it, and where the user left them. */
class PluginWindowPlacesTest : public nq::test::WindowTest
{
protected:
    // Answers the id of the new insert, or an empty string if no effect has the name, so callers
    // check it before opening a window. The internal plug-ins are registered first because the
    // search goes through the available effects.
    juce::String compressorOn (const juce::String& trackName)
    {
        context->registerInternalPlugins();
        for (const auto& type : all().plugins.getAvailableEffects())
            if (type.name == "NQ Compressor")
                return *all().plugins.insertPlugin (addTrack (trackName), type.identifier);
        return {};
    }

    // A component without a peer is not on the display and answers 0, which the callers rule out
    // before comparing windows.
    static std::uintptr_t xWindowOf (juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr ? (std::uintptr_t)peer->getNativeHandle() : 0;
    }
};

TEST_F (PluginWindowPlacesTest, APluginWindowStaysAboveTheMainWindowAndComesUpWhenOpenedAgain)
{
    const auto compressor = compressorOn ("Bass");
    ASSERT_TRUE (compressor.isNotEmpty());
    auto& console = content().getMixConsole();
    console.openInsertEditor (compressor);
    auto* pluginWindow = console.findPluginWindow (compressor);
    ASSERT_NE (pluginWindow, nullptr);
    const auto plugin = xWindowOf (*pluginWindow), main = xWindowOf (*window);
    ASSERT_NE (plugin, 0u);
    ASSERT_NE (main, 0u);

    // This is the hint a window manager goes by; the next check looks at the actual stacking.
    EXPECT_EQ (xwindow::transientFor (plugin), main) << "the window manager keeps it above the main window";
    EXPECT_TRUE (xwindow::isAbove (plugin, main));

    // a display without a window manager raises the main window at a click; opening the
    // plug-in from the inspector again brings its window up
    xwindow::raise (main);
    // Makes sure that the main window really came to the front, as the last check would otherwise
    // pass without anything being raised.
    ASSERT_TRUE (xwindow::isAbove (main, plugin));
    console.openInsertEditor (compressor);
    EXPECT_EQ (console.findPluginWindow (compressor), pluginWindow) << "the same window";
    EXPECT_TRUE (xwindow::isAbove (plugin, main));
}

TEST_F (PluginWindowPlacesTest, APluginWindowOpensAgainWhereItWasLeftInThisRunAndTheNext)
{
    const auto compressor = compressorOn ("Bass");
    ASSERT_TRUE (compressor.isNotEmpty());
    auto& console = content().getMixConsole();
    console.openInsertEditor (compressor);
    ASSERT_NE (console.findPluginWindow (compressor), nullptr);
    const juce::Point<int> left { 130, 210 };
    // Windows are looked up anew at each step instead of being kept in a pointer, because closing
    // destroys the one found before.
    console.findPluginWindow (compressor)->setTopLeftPosition (left); // where the user dragged it

    // its close button, then the inspector opens it again
    console.findPluginWindow (compressor)->getPeer()->handleUserClosingWindow();
    ASSERT_EQ (console.findPluginWindow (compressor), nullptr);
    console.openInsertEditor (compressor);
    ASSERT_NE (console.findPluginWindow (compressor), nullptr);
    EXPECT_EQ (console.findPluginWindow (compressor)->getPosition(), left);

    // the program ends with the window open and starts again
    const juce::Point<int> moved { 260, 120 };
    // Differs from the first position, so a place left over from the first half cannot pass for
    // this one.
    console.findPluginWindow (compressor)->setTopLeftPosition (moved);
    // The plug-in window is still open here, so its place has to be kept without its close button
    // being used.
    window.reset();
    window = std::make_unique<nq::ui::ProjectWindow> ("Tolvane", windowServices->ui());
    window->getStartCard().close();
    // The console is fetched again, since the reference above belonged to the window that was just
    // destroyed.
    content().getMixConsole().openInsertEditor (compressor);
    ASSERT_NE (content().getMixConsole().findPluginWindow (compressor), nullptr);
    EXPECT_EQ (content().getMixConsole().findPluginWindow (compressor)->getPosition(), moved);
}

TEST (PluginWindowPlaces, ADamagedSettingOpensTheWindowCentred)
{
    nq::te::PropertyStorage storage ("TolvanePlacesTest");
    // One object serves for all the texts while the storage changes beneath it, so find() has to
    // answer for what is stored now.
    nq::ui::PluginWindowPlaces places (storage);
    // Among them are a list without a name, a single coordinate, a word for a coordinate, a number
    // far beyond an int, and a number where a list belongs.
    for (const char* damaged : { "", "[1,2]", "{\"NQ Compressor\": [1]}", "{\"NQ Compressor\": [\"a\", 2]}",
                                 "{\"NQ Compressor\": [1e300, 2]}", "{\"NQ Compressor\": 5}", "not json" })
    {
        storage.setPropertyItem (nq::te::SettingID::invalid, nq::ui::PluginWindowPlaces::settingsItem,
                                 juce::String (damaged));
        EXPECT_FALSE (places.find ("NQ Compressor").has_value()) << damaged;
    }
    // Nested deeper than a stack holds, within the item's length bound: refused before it is parsed.
    storage.setPropertyItem (nq::te::SettingID::invalid, nq::ui::PluginWindowPlaces::settingsItem,
                             "{\"NQ Compressor\": " + juce::String::repeatedString ("[", 49990) +
                                 juce::String::repeatedString ("]", 49990) + "}");
    EXPECT_FALSE (places.find ("NQ Compressor").has_value());
    // A good entry is read again after all the damaged ones. A negative coordinate is valid, as a
    // window can lie partly beyond the display's origin.
    storage.setPropertyItem (nq::te::SettingID::invalid, nq::ui::PluginWindowPlaces::settingsItem,
                             juce::String ("{\"NQ Compressor\": [40, -20]}"));
    EXPECT_EQ (places.find ("NQ Compressor"), juce::Point<int> (40, -20));
    EXPECT_FALSE (places.find ("Brasko").has_value());
}

TEST (PluginWindowPlaces, APlaceKeepsTheFrameItWasShownInAndADamagedFrameLeavesThePlaceAlone)
{
    nq::te::PropertyStorage storage ("TolvanePlacesTest");
    nq::ui::PluginWindowPlaces places (storage);
    // The list stored for the plug-in and the frame expected from it; nullopt means that the place
    // is known but its frame is not.
    struct Case
    {
        const char* stored;
        std::optional<juce::BorderSize<int>> frame;
    };
    // Two numbers are a place; four more are the frame's top, left, bottom and right. A negative
    // side, a side of 5000 or a side given as text drops the whole frame, while (40, 60) stays.
    const Case cases[] = {
        { "[40, 60]", std::nullopt }, // as earlier versions kept it
        { "[40, 60, 38, 2, 2, 2]", juce::BorderSize<int> (38, 2, 2, 2) },
        { "[40, 60, 38, -2, 2, 2]", std::nullopt },
        { "[40, 60, 38, 2, 2, 5000]", std::nullopt },
        { "[40, 60, 38, \"2\", 2, 2]", std::nullopt },
    };
    for (const auto& c : cases)
    {
        storage.setPropertyItem (nq::te::SettingID::invalid, nq::ui::PluginWindowPlaces::settingsItem,
                                 "{\"NQ Compressor\": " + juce::String (c.stored) + "}");
        const auto place = places.findPlace ("NQ Compressor");
        ASSERT_TRUE (place.has_value()) << c.stored;
        EXPECT_EQ (place->client, juce::Point<int> (40, 60)) << c.stored;
        EXPECT_EQ (place->frame, c.frame) << c.stored;
    }
    // Five numbers fit neither form, so here the place is refused as well, unlike a list of six
    // with one bad side.
    storage.setPropertyItem (nq::te::SettingID::invalid, nq::ui::PluginWindowPlaces::settingsItem,
                             juce::String ("{\"NQ Compressor\": [40, 60, 38, 2, 2]}"));
    EXPECT_FALSE (places.findPlace ("NQ Compressor").has_value()) << "neither a place nor a place and a frame";
}
} // namespace
