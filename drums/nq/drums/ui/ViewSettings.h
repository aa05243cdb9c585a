#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace nq::drums
{
/** The per-user view choices kept between editor openings: 3D or flat, render quality, camera. */
struct ViewSettings
{
    bool show3d = true;
    int quality = 1; ///< 0 low, 1 medium, 2 high
    int camera = 0; ///< 0 Overview .. 4 Detail; the Room camera is never restored

    bool operator== (const ViewSettings&) const = default;
};

/** "view.json" in Tolvane/Kettavo of the user's application-data folder, or the absolute path in
    KETTAVO_VIEW_SETTINGS. A value that is not an absolute path would resolve against whatever folder
    the host runs in, so it is ignored. Creates nothing. */
juce::File viewSettingsLocation();

/** The settings of a file holding a JSON object, with missing members at their defaults and
    quality and camera brought into range; nothing for a missing, oversized, unreadable or
    malformed file or any other JSON value. */
std::optional<ViewSettings> readViewSettings (const juce::File& file);

/** Writes the settings as multi-line JSON with CR LF line ends and no byte-order mark, creating the
    folder when missing; a failure leaves an earlier file as it was and says why. */
core::Result<void> writeViewSettings (const juce::File& file, const ViewSettings& settings);
} // namespace nq::drums
