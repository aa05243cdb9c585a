#pragma once

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Plugin.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/PluginList.h"

#include <mutex>
#include <vector>

namespace nq::test
{
/** An instrument that writes every note it is played into one log, as
    "<label> on|off <note> <velocity> ch<channel>". Runs on the thread that drives the device. */
class LoggingInstrument : public te::Plugin
{
public:
    static inline const char* xmlTypeName = "testnotelog";
    static inline std::vector<juce::String> log;
    // tracks may run on several audio threads at once
    static inline std::mutex logLock;

    LoggingInstrument (te::Edit& e, const juce::ValueTree& v) : Plugin (e, v), label (v["label"].toString()) {}

    void applyToBuffer (const te::PluginRenderContext& rc) override
    {
        if (rc.bufferForMidiMessages == nullptr)
            return;
        for (const auto meta : *rc.bufferForMidiMessages)
        {
            const auto m = meta.getMessage();
            if (m.isNoteOnOrOff())
            {
                const std::scoped_lock lock (logLock);
                log.push_back (label + (m.isNoteOn() ? " on " : " off ") + juce::String (m.getNoteNumber()) + " " +
                               juce::String (m.getVelocity()) + " ch" + juce::String (m.getChannel()));
            }
        }
    }

    /** Puts one, labelled, first on the track; the edit learns to make them. */
    static void addTo (te::Edit& edit, te::AudioTrack& track, const juce::String& label)
    {
        edit.getPluginCache().setExternalPluginFactory (
            [] (te::Edit& e, const juce::ValueTree& v) -> te::Plugin::Ptr
            {
                if (v["type"].toString() == xmlTypeName)
                    return new LoggingInstrument (e, v);
                return {};
            });
        auto state = te::PluginList::createPluginState (edit, xmlTypeName);
        state.setProperty ("label", label, nullptr);
        track.getPluginList().insertPlugin (state, 0);
    }

private:
    void initialise (double, int) override {}
    const juce::String label;
};
} // namespace nq::test
