#pragma once

#include <juce_core/juce_core.h>

namespace nq::app
{
/** The address of the release manifest the update check fetches: https on the
    build's release host, path "/v1/releases/", query "product=tolvane". */
juce::String releaseManifestAddress();
} // namespace nq::app
