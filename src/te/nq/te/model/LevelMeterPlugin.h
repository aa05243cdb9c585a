#pragma once

#include "nq/te/model/LevelMeasurer.h"
#include "nq/te/model/Plugin.h"

namespace nq::te
{
/** The meter of a track (node type "level"): measures what reaches it, passes it unchanged. */
class LevelMeterPlugin : public Plugin
{
public:
    using Plugin::Plugin;

    static inline const char* xmlTypeName = "level";

    juce::String getName() const override { return "Level Meter"; }

    LevelMeasurer measurer;

    void applyToBuffer (const PluginRenderContext& rc) override
    {
        if (rc.destBuffer != nullptr && rc.bufferNumSamples > 0)
            measurer.processBuffer (*rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
    }

private:
    void initialise (double, int) override {}
};
} // namespace nq::te
