/*
 * Checks that the 3D view setting has its defaults without a file, and that a changed choice
 * reaches the settings file on its own after a delay.
 */
#include "nq/wave/ui3d/ViewSettings.h"

#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

namespace
{
using nq::wave::ui3d::ViewSettings;

// The process-wide store lives in the test program's private home.
TEST (OndrelViewSettings, NoFileReadsEnabledAndAChoiceIsWrittenAfterTheDelay)
{
    const auto file =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Ondrel 3D/Ondrel 3D.settings");
    ASSERT_FALSE (file.exists());
    EXPECT_TRUE (ViewSettings::isEnabled());
    EXPECT_EQ (ViewSettings::getQuality(), nq::plugins::ui3d::Quality::medium);
    EXPECT_EQ (ViewSettings::settingsFile().getFile(), file);

    ViewSettings::setEnabled (false);
    EXPECT_FALSE (ViewSettings::isEnabled());
    ASSERT_TRUE (nq::test::waitUntil ([&] { return file.existsAsFile(); }));
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    const auto* value = xml->getChildByAttribute ("name", "enabled");
    ASSERT_NE (value, nullptr);
    // The fallback is true, so a missing attribute fails the test as well.
    EXPECT_FALSE (value->getBoolAttribute ("val", true));

    // Puts the shared default back and saves at once, so no delayed write is pending when the
    // folder is deleted.
    ViewSettings::setEnabled (true);
    ASSERT_TRUE (ViewSettings::settingsFile().saveNow());
    file.getParentDirectory().deleteRecursively();
}
} // namespace
