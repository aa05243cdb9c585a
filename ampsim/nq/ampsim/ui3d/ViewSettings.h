#pragma once

#include "nq/products/ViewSettings.h"

namespace nq::ampsim::ui3d
{
/** The rig's remembered 3D-view switches, shared by every instance in the process:
    "~/.Brasko 3D/Brasko 3D.settings" with the keys "enabled" (the editor uses its 3D views),
    "circuit" (the circuit view opens in 3D) and "drinks" (drinks may stand on the amps).
    Every key defaults to true. Message thread only. */
class ViewSettings
{
public:
    static bool isEnabled();
    static void setEnabled (bool enabled);

    /** False while the 3D views are off, whatever "circuit" holds. */
    static bool isCircuitEnabled();
    static void setCircuitEnabled (bool enabled);

    static bool areDrinksAllowed();
    static void setDrinksAllowed (bool allowed);

    /** Always medium: the quality is not stored, so setting it does nothing. */
    static nq::plugins::ui3d::Quality getQuality();
    static void setQuality (nq::plugins::ui3d::Quality quality);

    /** The store behind the switches, opened on first use and written at unload. */
    static products::ViewSettingsStore& settingsFile();
};
} // namespace nq::ampsim::ui3d
