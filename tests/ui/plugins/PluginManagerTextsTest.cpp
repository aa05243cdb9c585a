/*
 * Draws the plugin manager's scan list and collects the texts, to check that the column holding
 * the built-ins' versions is also headed Version.
 */
#include "ConsoleTestSupport.h"
#include "DrawnTexts.h"

#include "nq/ui/plugins/PluginManagerWindow.h"

#include <gtest/gtest.h>

namespace
{
using PluginManagerTextsTest = nq::test::MixerViewsTest<nq::test::ServicesTest>;

TEST_F (PluginManagerTextsTest, TheScanListsVersionColumnIsTitledVersion)
{
    nq::ui::PluginManagerWindow window (*plugins);
    auto& list = window.getScanList();
    list.setSize (900, 2000); // every built-in row in view
    auto& table = list.getTableListBox();
    // Brings the rows up to date with the new height before drawing, because a list box paints
    // only the rows it has made for its visible area.
    table.updateContent();
    const auto header = nq::test::textsDrawnBy (table.getHeader());
    EXPECT_TRUE (header.contains ("Version")) << header.joinIntoString (" | ");
    EXPECT_FALSE (header.contains ("Description")) << "the column holds versions";

    const auto cells = nq::test::textsDrawnBy (table);
    EXPECT_TRUE (cells.contains ("1.0")) << "the built-ins' version, under that title: "
                                         << cells.joinIntoString (" | ");
}
} // namespace
