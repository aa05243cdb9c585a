/*
 * Checks the view switches of the 3D rig through the process-wide ViewSettings and through
 * separate ViewSettingsStore objects that read a settings file themselves. Tests that flip
 * switches first create a RestoreSwitches, whose destructor puts the old values back even when an
 * ASSERT leaves the test early.
 */
#include "nq/ampsim/ui3d/ViewSettings.h"

#include <gtest/gtest.h>

namespace
{
using nq::ampsim::ui3d::ViewSettings;
using nq::plugins::ui3d::Quality;

// The switches are process-wide: each test puts back what it found.
struct RestoreSwitches
{
    bool enabled = ViewSettings::isEnabled();
    // Reads the raw flag, because isCircuitEnabled() also returns false while the main switch is
    // off; restoring that answer would turn a stored true into false.
    bool circuit = ViewSettings::settingsFile().getFlag ("circuit", true);
    bool drinks = ViewSettings::areDrinksAllowed();
    ~RestoreSwitches()
    {
        ViewSettings::setEnabled (enabled);
        ViewSettings::setCircuitEnabled (circuit);
        ViewSettings::setDrinksAllowed (drinks);
    }
};

TEST (BraskoViewSettings, LivesInTheRigsOwnFileAndEveryKeyDefaultsToTrue)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (ViewSettings::settingsFile().getFile(), home.getChildFile (".Brasko 3D/Brasko 3D.settings"));

    // A store on a file nobody wrote reads what a first run of the rig sees.
    const nq::products::ViewSettingsStore fresh { "Brasko 3D fresh " + juce::Uuid().toString() };
    EXPECT_FALSE (fresh.getFile().exists());
    EXPECT_TRUE (fresh.isEnabled());
    EXPECT_TRUE (fresh.getFlag ("circuit", true));
    EXPECT_TRUE (fresh.getFlag ("drinks", true));
}

TEST (BraskoViewSettings, SwitchesReadBackAtOnceAndTheCircuitFollowsTheMainSwitch)
{
    const RestoreSwitches restore;
    struct Case
    {
        // circuitRead is the expected answer of isCircuitEnabled(): enabled and circuit together.
        // For { false, true, false } the flag is stored as true but reads false. Drinks do not
        // depend on the main switch.
        bool enabled, circuit, drinks, circuitRead;
    };
    for (const auto& c : { Case { true, true, true, true }, Case { true, false, true, false },
                           Case { false, true, false, false }, Case { false, false, true, false } })
    {
        SCOPED_TRACE (juce::String (int (c.enabled)) + juce::String (int (c.circuit)) + juce::String (int (c.drinks)));
        ViewSettings::setEnabled (c.enabled);
        ViewSettings::setCircuitEnabled (c.circuit);
        ViewSettings::setDrinksAllowed (c.drinks);
        EXPECT_EQ (ViewSettings::isEnabled(), c.enabled);
        EXPECT_EQ (ViewSettings::isCircuitEnabled(), c.circuitRead);
        EXPECT_EQ (ViewSettings::areDrinksAllowed(), c.drinks);
        // "circuit" keeps its own value while the main switch hides it.
        EXPECT_EQ (ViewSettings::settingsFile().getFlag ("circuit", !c.circuit), c.circuit);
    }
}

TEST (BraskoViewSettings, WrittenSwitchesAreWhatTheNextLoadReads)
{
    const RestoreSwitches restore;
    ViewSettings::setEnabled (true);
    ViewSettings::setCircuitEnabled (false);
    ViewSettings::setDrinksAllowed (false);
    // The reloaded store below reads from disk, so the values must be written before it is
    // constructed.
    ASSERT_TRUE (ViewSettings::settingsFile().saveNow());

    const nq::products::ViewSettingsStore reloaded { "Brasko 3D" };
    EXPECT_TRUE (reloaded.isEnabled());
    EXPECT_FALSE (reloaded.getFlag ("circuit", true));
    EXPECT_FALSE (reloaded.getFlag ("drinks", true));
}

TEST (BraskoViewSettings, TheQualityIsNeverStored)
{
    EXPECT_EQ (ViewSettings::getQuality(), Quality::medium);
    // Setting high has no effect on what getQuality() returns: it stays medium.
    ViewSettings::setQuality (Quality::high);
    EXPECT_EQ (ViewSettings::getQuality(), Quality::medium);
}
} // namespace
