#pragma once

#include "PlaybackTestSupport.h"

#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::te::test
{
/** A playback test whose engine also makes one test processor of the program's own format ("NQ"):
    `Processor` gives its `uniqueId` and `describe()`; every other description goes to the engine
    as before. `track` is the edit's first audio track. */
template <typename Processor>
class BuiltInPluginPlaybackTest : public PlaybackTest
{
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        auto& manager = engine->getPluginManager();
        previousCreate = manager.createPluginInstance;
        manager.createPluginInstance =
            [previous = previousCreate] (const juce::PluginDescription& d, double rate, int block,
                                         juce::String& error) -> std::unique_ptr<juce::AudioPluginInstance>
        {
            if (d.pluginFormatName == "NQ")
                return d.uniqueId == Processor::uniqueId ? std::make_unique<Processor>() : nullptr;
            return previous (d, rate, block, error);
        };
        manager.knownPluginList.addType (Processor::describe());
        track = getAudioTracks (*edit).getFirst();
    }

    void TearDown() override
    {
        PlaybackTest::TearDown();
        auto& manager = engine->getPluginManager();
        manager.createPluginInstance = previousCreate;
        manager.knownPluginList.clear();
    }

    PluginManager::CreatePluginInstanceFunction previousCreate;
    AudioTrack* track = nullptr;
};
} // namespace nq::te::test
