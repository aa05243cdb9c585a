#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
class PropertyStorage;
}

namespace nq::app
{
/** What the user must hear about the settings at start, in the interface language: a settings file
    that could not be read (and where it was kept), and settings that cannot be stored (with the
    reason). Tries one write of the settings to find out. Message thread. */
juce::StringArray settingsNotices (te::PropertyStorage& storage);
} // namespace nq::app
