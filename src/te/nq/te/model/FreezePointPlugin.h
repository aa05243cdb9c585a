#pragma once

#include "nq/te/model/Plugin.h"

namespace nq::te
{
class AudioTrack;

/** Marks how far a track's chain is frozen (node type "freezePoint"): what comes before it
    is rendered into the track's freeze file, what comes after it runs live. It passes the
    signal on unchanged. */
class FreezePointPlugin : public Plugin
{
public:
    using Plugin::Plugin;

    static inline const char* xmlTypeName = "freezePoint";
    /** The node of a new freeze point (the plug-in list gives its id). */
    static juce::ValueTree create();

    juce::String getName() const override { return "Freeze point"; }
    void applyToBuffer (const PluginRenderContext&) override {}

private:
    void initialise (double, int) override {}
};

/** The chain index of the track's freeze point, or -1 when it has none. */
int getFreezePointIndex (const AudioTrack&);
} // namespace nq::te
