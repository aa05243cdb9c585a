/*
 * Mixes echoes into the block in place. Each process call turns the current controls into delay
 * settings through settingsFor, renders the wet signal into two scratch buffers piece by piece,
 * and adds it to the dry samples. The tail length goes through the same conversion, so it follows
 * the time and feedback actually played.
 */
#include "nq/ampsim/pedals/DelayModule.h"

#include "nq/ampsim/pedals/SimplePanel.h"

#include "nq/dsp/delay/EchoTail.h"

#include <algorithm>

namespace nq::ampsim
{
namespace
{
// The order must match the Parameter enum, whose values index the table.
std::vector<plugins::ParameterSpec> delayParameters()
{
    using P = plugins::ParameterSpec;
    return { P::number ("time", juce::translate ("Time"), { 20.0f, 2000.0f, 1.0f, 0.5f }, 375.0f, "ms"),
             P::number ("feedback", juce::translate ("Feedback"), { 0.0f, 95.0f, 1.0f }, 35.0f, "%"),
             P::choice ("mode", juce::translate ("Mode"), { juce::translate ("Digital"), juce::translate ("Analog") },
                        0),
             P::toggle ("pingPong", juce::translate ("Ping-pong"), false) };
}

constexpr float wetGain = 0.5f; // the first echo sits 6 dB under the dry signal
// Scratch length in samples; longer blocks are split, so prepare can ignore the host's block size.
constexpr size_t pieceSize = 512;
} // namespace

DelayModule::DelayModule (int index)
    : info (ModuleInfo::forCopy ("delay", index, "Delay", "Echo: time, feedback, voice and ping-pong",
                                 ModuleInfo::Type::effect, true)),
      parameters (info.id, delayParameters())
{
}

void DelayModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void DelayModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

// Converts control units to engine units: 375 ms becomes 0.375 s and 35 % becomes 0.35. The
// feedback clamp at 0.95 keeps each repeat quieter than the last.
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
    // Allocated here so that process need not. An empty buffer also tells process that prepare has
    // not run.
    wetLeft.assign (pieceSize, 0.0f);
    wetRight.assign (pieceSize, 0.0f);
    reset();
}

void DelayModule::reset() { delay.reset(); }

void DelayModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto channels = block.getNumChannels();
    if (channels == 0 || wetLeft.empty())
        return;

    delay.setSettings (settingsFor (parameters.get (time), parameters.get (feedback), parameters.isOn (mode) ? 1 : 0,
                                    parameters.isOn (pingPong)));

    float* left = block.getChannelPointer (0);
    // In mono both inputs read the same samples, which is fine because nothing is written back
    // until the delay has consumed the piece.
    float* right = channels > 1 ? block.getChannelPointer (1) : left;
    // A block of 1200 samples runs as 512, 512 and 176.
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
                // Averaging the sides keeps the mono level equal to stereo: with both at 0.4 the
                // added echo is 0.2 either way, and ping-pong echoes from both sides remain
                // audible.
                left[start + i] += wetGain * 0.5f * (wetLeft[i] + wetRight[i]);
            }
        }
    }
}

double DelayModule::getTailSeconds() const
{
    // Mode and ping-pong are fixed because they change neither the feedback nor the time used
    // below.
    const auto settings = settingsFor (parameters.get (time), parameters.get (feedback), 0, false);
    return dsp::delay::echoTailSeconds (settings.feedback, settings.timeSeconds);
}

plugins::ui::PanelDescription DelayModule::describe()
{
    return simplePanel (info, { "time", "feedback", "mode", "pingPong" });
}
} // namespace nq::ampsim
