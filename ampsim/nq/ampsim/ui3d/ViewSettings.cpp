/*
 * Forwards the stored switches to one process-wide store, which settingsFile() creates on its
 * first call; the quality alone bypasses it and is fixed.
 */
#include "nq/ampsim/ui3d/ViewSettings.h"

namespace nq::ampsim::ui3d
{
namespace
{
constexpr const char* circuitKey = "circuit";
constexpr const char* drinksKey = "drinks";
} // namespace

products::ViewSettingsStore& ViewSettings::settingsFile()
{
    static products::ViewSettingsStore store { "Brasko 3D" };
    return store;
}

bool ViewSettings::isEnabled() { return settingsFile().isEnabled(); }
void ViewSettings::setEnabled (bool enabled) { settingsFile().setEnabled (enabled); }

bool ViewSettings::isCircuitEnabled() { return isEnabled() && settingsFile().getFlag (circuitKey, true); }
// Stores the flag even while the 3D views are off, so the choice shows in isCircuitEnabled() once
// they are switched on again.
void ViewSettings::setCircuitEnabled (bool enabled) { settingsFile().setFlag (circuitKey, enabled); }

bool ViewSettings::areDrinksAllowed() { return settingsFile().getFlag (drinksKey, true); }
void ViewSettings::setDrinksAllowed (bool allowed) { settingsFile().setFlag (drinksKey, allowed); }

nq::plugins::ui3d::Quality ViewSettings::getQuality() { return nq::plugins::ui3d::Quality::medium; }
void ViewSettings::setQuality (nq::plugins::ui3d::Quality) {}
} // namespace nq::ampsim::ui3d
