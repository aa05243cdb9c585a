#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

namespace nq::te
{
/** What an edit holds, counted in its XML before anything of it is built. Tracks are audio and
    folder tracks (the master and marker tracks every edit has do not count); plug-ins are all of
    them, those inside racks and the tracks' own volume plug-ins included; clips are clips of any kind. */
struct EditContents
{
    int tracks = 0, plugins = 0, clips = 0;
};

/** The most of each the program can play: an edit holding more is refused whole, before it is
    built, rather than building it until memory runs out. */
constexpr EditContents maxEditContents { 1000, 5000, 100000 };

/** Counts the edit's contents, giving up on a kind once it passes its maximum. */
EditContents countEditContents (const juce::XmlElement& edit);

/** An error (unsupported content) naming the first kind of which the edit holds more than the
    maximum, with the path the user knows it by; nothing for an edit within them. */
core::Result<void> checkEditContents (const juce::XmlElement& edit, const juce::String& path);
} // namespace nq::te
