/*
 * Provides a small stereo plugin with one level parameter, and a registration object that lets the
 * engine create it by description. While the registration lives, requests for the "Test" format
 * produce this plugin and others go to the creation function that was there before.
 */
#include "HostedTestPlugin.h"

namespace nq::test
{
HostedTestPlugin::HostedTestPlugin()
    : juce::AudioPluginInstance (BusesProperties()
                                     .withInput ("In", juce::AudioChannelSet::stereo())
                                     .withOutput ("Out", juce::AudioChannelSet::stereo()))
{
    auto parameter =
        std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 0.5f);
    // The raw pointer is taken before ownership moves to the processor, which keeps the parameter
    // alive.
    level = parameter.get();
    addHostedParameter (std::move (parameter));
}

juce::PluginDescription HostedTestPlugin::describe (const juce::String& name)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = "Test";
    d.category = "Fx";
    d.manufacturerName = "Test Maker";
    d.fileOrIdentifier = "test:" + name;
    d.uniqueId = 0x7e570001;
    d.numInputChannels = d.numOutputChannels = 2;
    return d;
}

// The state is the level as plain text without a terminator, so reading it back depends on the
// size passed along.
void HostedTestPlugin::getStateInformation (juce::MemoryBlock& block)
{
    block.reset();
    block.append (juce::String (level->get()).toRawUTF8(), juce::String (level->get()).getNumBytesAsUTF8());
}

void HostedTestPlugin::setStateInformation (const void* data, int size)
{
    *level = juce::String::fromUTF8 (static_cast<const char*> (data), size).getFloatValue();
}

void HostedTestPlugin::fillInPluginDescription (juce::PluginDescription& d) const { d = describe ("Test Plugin"); }

HostedTestPluginRegistration::HostedTestPluginRegistration (engine::EngineContext& context)
    : manager (context.getEngine().getPluginManager()), previous (manager.createPluginInstance),
      description (HostedTestPlugin::describe ("Test Plugin"))
{
    // The function captures this object, so the destructor must put the previous one back.
    // Overlapping registrations have to end in reverse order, or an outdated function is restored.
    manager.createPluginInstance = [this] (const juce::PluginDescription& d, double rate, int block,
                                           juce::String& error) -> std::unique_ptr<juce::AudioPluginInstance>
    {
        if (d.pluginFormatName == "Test")
            return std::make_unique<HostedTestPlugin>();
        return previous (d, rate, block, error);
    };
    manager.knownPluginList.addType (description);
}

HostedTestPluginRegistration::~HostedTestPluginRegistration()
{
    manager.knownPluginList.removeType (description);
    manager.createPluginInstance = previous;
}
} // namespace nq::test
