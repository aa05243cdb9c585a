/*
 * Asks a VST3 processor for its current latency through JUCE's extension visitor and corrects the
 * instance's figure when the two differ.
 */
#include "nq/te/hosting/PluginLatency.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace nq::te
{
namespace
{
/** Asks a VST3 plug-in's processor for its latency; nothing for other formats. */
class Vst3LatencyQuery final : public juce::ExtensionsVisitor
{
public:
    // Stays empty when no processor answered, which is not the same as a latency of 0.
    std::optional<int> latency;

    void visitVST3Client (const VST3Client& client) override
    {
        auto* component = client.getIComponentPtr();
        if (component == nullptr)
            return;
        Steinberg::Vst::IAudioProcessor* processor = nullptr;
        // A successful query hands over a counted reference, given back by release() below.
        if (component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**)&processor) !=
                Steinberg::kResultOk ||
            processor == nullptr)
            return;
        // Clamped before the cast: 4294967295 becomes 2147483647 instead of a negative number.
        latency = (int)std::min<Steinberg::uint32> (processor->getLatencySamples(),
                                                    (Steinberg::uint32)std::numeric_limits<int>::max());
        processor->release();
    }
};
} // namespace

void refreshReportedLatency (juce::AudioPluginInstance& instance)
{
    Vst3LatencyQuery query;
    instance.getExtensions (query);
    if (query.latency && *query.latency != instance.getLatencySamples())
        instance.setLatencySamples (*query.latency);
}
} // namespace nq::te
