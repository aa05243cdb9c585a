/*
 * Turns hand-made lists of plugins into menus and compares them as text. The helpers fill plugin
 * records, outlineOf flattens the menu that buildPluginMenu returns, and joined makes one string
 * of the lines. In that text two spaces mark a level, a leading > a submenu and #n the item id.
 * The id is the first id passed in plus the plugin's index in the list, so a plugin keeps its id
 * in each section that shows it.
 */
#include "nq/ui/plugins/PluginMenu.h"

#include "MenuOutline.h"

#include <gtest/gtest.h>

namespace
{
using nq::services::PluginInfo;
using nq::test::outlineOf;

// Format and name make the identifier, so two plugins of one name stay distinct, as VST3-Brasko
// and NQ-Brasko do below.
PluginInfo plugin (juce::String name, juce::String vendor, juce::String format = "VST3",
                   juce::String group = "Sonstige")
{
    PluginInfo p;
    p.name = name;
    p.identifier = format + "-" + name;
    p.manufacturer = vendor;
    p.format = format;
    p.group = group;
    return p;
}

PluginInfo withVersion (PluginInfo p, juce::String version)
{
    p.version = version;
    return p;
}

PluginInfo favourite (PluginInfo p)
{
    p.favourite = true;
    return p;
}

juce::String joined (const juce::StringArray& lines) { return lines.joinIntoString ("\n"); }

TEST (PluginMenu, AnEmptyListGivesOneDisabledItem)
{
    // The placeholder's id is -1, below the first id 1, so it can't be taken for the plugin at
    // index 0.
    EXPECT_EQ (joined (outlineOf (nq::ui::buildPluginMenu ({}, 1))),
               "No plugins found (Plugin Manager: Search and Scan) #-1 off");
}

TEST (PluginMenu, FavouritesProductsCategoriesAndVendorsInTheirOrder)
{
    const juce::Array<PluginInfo> list {
        plugin ("NQ EQ", "Tolvane", "NQ", "EQ"), // 0
        favourite (plugin ("Delay X", "acme", "VST3", "Hall und Delay")), // 1: lower-case vendor sorts last
        plugin ("Brasko", "Ulmora", "VST3", "Verzerrung"), // 2
        plugin ("Plate", "", "LV2", "Hall und Delay"), // 3: no vendor
        favourite (plugin ("Brasko", "Ulmora", "NQ", "Verzerrung")), // 4: a built-in of a product's name
    };

    // Ids start at 1000. Brasko is listed twice, and the product section offers the VST3 entry
    // 1002, not the built-in 1004. Vendors sort by case, so acme follows Ulmora, and plugins
    // without a vendor come first.
    const auto lines = outlineOf (nq::ui::buildPluginMenu (list, 1000));
    const juce::StringArray expected {
        "[Favorites]",
        "Delay X  (VST3) #1001",
        "Brasko #1004",
        "---",
        "> NQ Plugins",
        "  Brasko #1002",
        "---",
        "> EQ",
        "  NQ EQ #1000",
        "> Reverb and delay",
        "  Delay X  (VST3) #1001",
        "  Plate  (LV2) #1003",
        "> Distortion",
        "  Brasko  (VST3) #1002",
        "  Brasko #1004",
        "---",
        "> By vendor",
        "  > No vendor",
        "    Plate  (LV2) #1003",
        "  > Tolvane",
        "    NQ EQ #1000",
        "  > Ulmora",
        "    Brasko  (VST3) #1002",
        "    Brasko #1004",
        "  > acme",
        "    Delay X  (VST3) #1001",
    };
    EXPECT_EQ (joined (lines), joined (expected));
}

TEST (PluginMenu, WithoutFavouritesOrProductsTheMenuStartsWithTheFirstCategory)
{
    // The group is stored as Dynamik and shown under the title Dynamics.
    const auto lines = outlineOf (nq::ui::buildPluginMenu ({ plugin ("Gate", "Acme", "VST3", "Dynamik") }, 1));
    ASSERT_FALSE (lines.isEmpty());
    EXPECT_EQ (lines[0], "> Dynamics");
    EXPECT_TRUE (lines.contains ("> By vendor")); // always there for a non-empty list
}

// Versions compare number by number: 1.10 beats 1.9 because 10 is above 9. 2 and 2.0 rank as
// equal, so the earlier entry stays, and an empty version ranks below 0.1.
TEST (PluginMenu, TheHighestVersionOfAProductIsOfferedAndTheFirstOfEqualOnes)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* offered;
    };
    const Case cases[] = {
        { "1.9", "1.10", "Ondrel  1.10 #2" },
        { "1.10", "1.9", "Ondrel  1.10 #1" },
        { "2", "2.0", "Ondrel  2 #1" },
        { "2.0", "2", "Ondrel  2.0 #1" },
        { "", "", "Ondrel #1" },
        { "", "0.1", "Ondrel  0.1 #2" },
    };
    for (const auto& c : cases)
    {
        const juce::Array<PluginInfo> list { withVersion (plugin ("Ondrel", "Ulmora"), c.first),
                                             withVersion (plugin ("Ondrel", "Ulmora"), c.second) };
        const auto lines = outlineOf (nq::ui::buildPluginMenu (list, 1));
        ASSERT_GE (lines.size(), 2);
        EXPECT_EQ (lines[0], "> NQ Plugins");
        EXPECT_EQ (lines[1], juce::String ("  ") + c.offered) << c.first << " vs " << c.second;
    }
}

TEST (PluginMenu, OnlyNamedProductsInTheirOwnOrder)
{
    // Neither brasko in lower case nor Sostavo Lite is listed as a product. Kettavo comes before
    // Ondrel although it stands later in the list, so id 1 + 1 = 2 precedes id 1.
    const juce::Array<PluginInfo> list { plugin ("Ondrel", "Ulmora"), plugin ("Kettavo", "Ulmora"),
                                         plugin ("brasko", "Ulmora"), plugin ("Sostavo Lite", "Ulmora") };
    const auto lines = outlineOf (nq::ui::buildPluginMenu (list, 1));
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[1], "  Kettavo #2");
    EXPECT_EQ (lines[2], "  Ondrel #1");
    EXPECT_EQ (lines[3], "---");
}
} // namespace
