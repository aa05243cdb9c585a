#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::te
{
/** Makes the latency the instance reports the one its plug-in has now. JUCE 7's VST3 host reads a
    plug-in's latency before it activates it, so after a preparation it still reports the latency
    of the one before; the plug-in's notice of the change arrives later through its own message
    thread. A VST3 plug-in is asked directly; other formats report theirs at once. Message thread,
    after prepareToPlay. */
void refreshReportedLatency (juce::AudioPluginInstance& instance);
} // namespace nq::te
