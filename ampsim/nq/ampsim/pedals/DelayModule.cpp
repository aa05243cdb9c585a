#include "nq/ampsim/pedals/DelayModule.h"

#include "nq/ampsim/pedals/SimplePanel.h"

#include "nq/dsp/delay/EchoTail.h"

#include <algorithm>

namespace nq::ampsim
{
namespace
{
constexpr float wetGain = 0.5f; // the first echo sits 6 dB under the dry signal
constexpr size_t pieceSize = 512;
} // namespace

DelayModule::DelayModule (int index)
    : info (ModuleInfo::forCopy ("delay", index, "Delay", "Echo: time, feedback, voice and ping-pong",
                                 ModuleInfo::Type::effect, true))
{
}

void DelayModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    layout.add (floatParameter (info.id, "time", juce::translate ("Time"), { 20.0f, 2000.0f, 1.0f, 0.5f }, 375.0f, "ms"));
    layout.add (floatParameter (info.id, "feedback", juce::translate ("Feedback"), { 0.0f, 95.0f, 1.0f }, 35.0f, "%"));
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { parameterId (info.id, "mode"), 1 }, juce::translate ("Mode"),
        juce::StringArray { juce::translate ("Digital"), juce::translate ("Analog") }, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameterId (info.id, "pingPong"), 1 },
                                                            juce::translate ("Ping-pong"), false));
}

void DelayModule::attach (juce::AudioProcessorValueTreeState& state)
{
    timeValue = state.getRawParameterValue (parameterId (info.id, "time"));
    feedbackValue = state.getRawParameterValue (parameterId (info.id, "feedback"));
    modeValue = state.getRawParameterValue (parameterId (info.id, "mode"));
    pingPongValue = state.getRawParameterValue (parameterId (info.id, "pingPong"));
}

dsp::delay::StereoDelay::Settings DelayModule::settingsFor (float timeMs, float feedbackPercent, int mode,
                                                            bool pingPong) noexcept
{
    dsp::delay::StereoDelay::Settings settings;
    settings.timeSeconds = std::clamp (timeMs, 20.0f, 2000.0f) * 0.001f;
    settings.feedback = std::clamp (feedbackPercent, 0.0f, 95.0f) * 0.01f;
    settings.pingPong = pingPong;
    // The analog voice darkens and thins each repeat, as a bucket-brigade line does.
    settings.lowCutHz = mode == 1 ? 150.0f : 40.0f;
    settings.highCutHz = mode == 1 ? 2500.0f : 12000.0f;
    return settings;
}

void DelayModule::prepare (double sampleRate, int)
{
    delay.prepare (sampleRate);
    wetLeft.assign (pieceSize, 0.0f);
    wetRight.assign (pieceSize, 0.0f);
    reset();
}

void DelayModule::reset()
{
    delay.reset();
}

void DelayModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto channels = block.getNumChannels();
    if (channels == 0 || wetLeft.empty())
        return;

    const auto load = [] (const std::atomic<float>* value, float fallback)
    { return value != nullptr ? value->load (std::memory_order_relaxed) : fallback; };
    delay.setSettings (settingsFor (load (timeValue, 375.0f), load (feedbackValue, 35.0f),
                                    load (modeValue, 0.0f) > 0.5f ? 1 : 0, load (pingPongValue, 0.0f) > 0.5f));

    float* left = block.getChannelPointer (0);
    float* right = channels > 1 ? block.getChannelPointer (1) : left;
    for (size_t start = 0; start < block.getNumSamples(); start += pieceSize)
    {
        const auto n = std::min (pieceSize, block.getNumSamples() - start);
        delay.process ({ left + start, n }, { right + start, n }, { wetLeft.data(), n }, { wetRight.data(), n });
        for (size_t i = 0; i < n; ++i)
        {
            if (channels > 1)
            {
                left[start + i] += wetGain * wetLeft[i];
                right[start + i] += wetGain * wetRight[i];
            }
            else
            {
                left[start + i] += wetGain * 0.5f * (wetLeft[i] + wetRight[i]);
            }
        }
    }
}

double DelayModule::getTailSeconds() const
{
    const auto load = [] (const std::atomic<float>* value, float fallback)
    { return value != nullptr ? value->load (std::memory_order_relaxed) : fallback; };
    const auto settings = settingsFor (load (timeValue, 375.0f), load (feedbackValue, 35.0f), 0, false);
    return dsp::delay::echoTailSeconds (settings.feedback, settings.timeSeconds);
}

plugins::ui::PanelDescription DelayModule::describe()
{
    return simplePanel (info, { "time", "feedback", "mode", "pingPong" });
}
} // namespace nq::ampsim
