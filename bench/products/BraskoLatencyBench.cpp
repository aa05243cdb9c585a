// Where Brasko's sound comes out, as a host measures it: the built VST3 bundle through the VST3 host at
// 48 kHz, an impulse into the default state, the latency the plug-in reports (and what it reported
// before its notice of a change reached the host) and the sample of its answer's peak, at each
// quality, then with the cabinet's microphones at the grille and with the second microphone and the
// room left out. Prints figures, judges nothing.
#include "nq/test/Vst3Host.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

void settle()
{
    // what the plug-in builds off the audio thread (engines, the cabinet's impulse) comes in meanwhile
    const auto until = juce::Time::getMillisecondCounterHiRes() + 2000.0;
    while (juce::Time::getMillisecondCounterHiRes() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

void run (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, std::vector<float>* out,
          bool impulseFirst)
{
    juce::MidiBuffer midi;
    for (int b = 0; b < 40; ++b)
    {
        buffer.clear();
        if (impulseFirst && b == 0)
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, 0, 1.0f);
        plugin.processBlock (buffer, midi);
        if (out != nullptr)
            out->insert (out->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
}

void measure (const char* name, juce::AudioPluginInstance& plugin, const std::function<void()>& change)
{
    const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (std::max (channels, 1), block);
    change();
    run (plugin, buffer, nullptr, false); // the values reach the processor in its blocks
    // what a host that only reads the latency when it activates the plug-in keeps using
    const auto reportedBefore = plugin.getLatencySamples();
    settle();
    run (plugin, buffer, nullptr, false); // nothing of before rings on
    std::vector<float> out;
    run (plugin, buffer, &out, true);

    float peak = 0.0f;
    std::size_t peakAt = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (std::abs (out[i]) > peak)
        {
            peak = std::abs (out[i]);
            peakAt = i;
        }
    std::printf ("%-40s reported %4d (%4d before its notice)  peak %4zu\n", name, plugin.getLatencySamples(),
                 reportedBefore, peakAt);
}

void setByName (juce::AudioPluginInstance& plugin, const juce::String& contains, float normalised)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (256).containsIgnoreCase (contains))
            p->setValueNotifyingHost (normalised);
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    nq::test::Vst3Host host;
    auto description = host.describe (nq::test::vst3BundleInBuildTree ("Brasko"));
    if (!description)
    {
        std::printf ("%s\n", description.error().message.c_str());
        return 1;
    }
    auto instance = host.instantiate (*description, rate, block);
    if (!instance)
    {
        std::printf ("%s\n", instance.error().message.c_str());
        return 1;
    }
    auto& plugin = **instance;
    std::printf ("Brasko at %.0f Hz, blocks of %d, samples from the impulse in:\n", rate, block);
    measure ("default state (quality Standard)", plugin, [] {});
    for (const auto* quality : { "Eco", "High", "Render", "Standard" })
    {
        const auto name = juce::String ("quality ") + quality;
        measure (name.toRawUTF8(), plugin,
                 [&]
                 {
                     for (auto* p : plugin.getParameters())
                         if (p->getName (256) == "Quality")
                             p->setValueNotifyingHost (p->getValueForText (quality));
                 });
    }
    measure ("microphones at the grille", plugin, [&] { setByName (plugin, "distance", 0.0f); });
    measure ("and the second microphone and room off", plugin,
             [&]
             {
                 setByName (plugin, "Mix", 0.0f);
                 setByName (plugin, "Room", 0.0f);
             });
    plugin.releaseResources();
    return 0;
}
