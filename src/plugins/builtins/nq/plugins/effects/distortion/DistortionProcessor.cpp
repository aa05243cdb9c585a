/*
 * Shapes the signal at twice the sample rate, filters it at the normal rate and mixes it with a
 * dry copy delayed to match. prepareToPlay sizes the buffers and rings for one piece and reports
 * the latency. processBlock then sets the shaper once and cuts the host block into pieces, which
 * processPiece handles in place. The filters and dry rings carry their state from piece to piece,
 * so the cuts leave no gaps. The panel's curve uses the same shape choice as the audio.
 */
#include "nq/plugins/effects/distortion/DistortionProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/ui/TransferView.h"

#include "nq/dsp/core/Decibels.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <cmath>

namespace nq::plugins
{

InternalPlugin::Info DistortionProcessor::info()
{
    return { "NQ Distortion", "Verzerrung", 0x4E510005, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout DistortionProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("drive", juce::translate ("Drive"), 0.0f, 40.0f, 0.1f, 1.0f, 12.0f, "dB"),
                choiceParameter ("shape", juce::translate ("Shape"),
                                 { juce::translate ("Soft"), juce::translate ("Hard"), juce::translate ("Tube") }, 0),
                floatParameter ("tone", juce::translate ("Tone"), 500.0f, 20000.0f, 1.0f, 0.3f, 8000.0f, "Hz"),
                floatParameter ("output", juce::translate ("Output"), -24.0f, 12.0f, 0.1f, 1.0f, -6.0f, "dB"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"));
    return layout;
}

DistortionProcessor::DistortionProcessor()
    : InternalPlugin (info(), createLayout()), drive (parameter ("drive")), shape (parameter ("shape")),
      tone (parameter ("tone")), output (parameter ("output")), mix (parameter ("mix"))
{
}

dsp::nonlinear::ShapeType DistortionProcessor::shapeType() const noexcept
{
    // Choices 1 and 2 are cast directly, so the order of the "shape" list must match the enum's
    // values. Index 0 and anything unexpected give the enum's zero value.
    const auto index = static_cast<int> (shape->load());
    return index == 1 || index == 2 ? static_cast<dsp::nonlinear::ShapeType> (index) : dsp::nonlinear::ShapeType {};
}

void DistortionProcessor::updateToneIfNeeded() noexcept
{
    const auto f = tone->load();
    // The filter is redesigned only when the knob has moved, which saves the design work on most
    // blocks.
    if (f == lastToneHz)
        return;
    // Stores the knob value, not the limited one. At 22.05 kHz a knob at 20000 Hz is limited to
    // 10804.5 Hz, and comparing against that would redesign the filter on every block.
    lastToneHz = f;

    // Held below the Nyquist frequency, so low rates such as 22.05 kHz keep a stable filter.
    const auto hz = juce::jmin (static_cast<double> (f), 0.49 * sampleRate);
    const auto coefficients =
        dsp::filters::toFloat (dsp::filters::designBiquad (dsp::filters::FilterType::lowPass, sampleRate, hz, 0.707));
    for (auto& filter : toneFilters)
        filter.setCoefficients (coefficients);
}

void DistortionProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    // At least 1, because 0 means unprepared and processBlock advances by this amount.
    maxBlock = juce::jmax (1, maximumBlockSize);
    oversampler.initProcessing (static_cast<std::size_t> (maxBlock));
    oversampler.reset();
    // Allocated here, so the copies on the audio thread need no memory of their own.
    dryBuffer.setSize (2, maxBlock, false, false, true);

    // No knob position reaches -1, so the call at the end must redesign the filter even if only
    // the sample rate changed.
    lastToneHz = -1.0f;
    for (auto& filter : toneFilters)
        filter.reset();

    const auto latency = static_cast<int> (oversampler.getLatencyInSamples());
    setLatencySamples (latency);
    for (auto& lane : dryLanes)
    {
        // One slot more than the latency. With a latency of 3 there are four slots: after writing
        // slot 0 the position moves to slot 1, which holds the sample from 3 steps ago. With
        // latency 0 the single slot returns the sample just written.
        lane.ring.assign (static_cast<std::size_t> (latency) + 1, 0.0f);
        lane.position = 0;
    }

    updateToneIfNeeded();
}

void DistortionProcessor::releaseResources() { oversampler.reset(); }

void DistortionProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int count,
                                        float mixFraction) noexcept
{
    // The dry signal must be saved first, because downsampling writes its result over the same
    // buffer.
    for (int c = 0; c < 2; ++c)
        dryBuffer.copyFrom (c, 0, buffer, c, start, count);

    // Only the stereo pair: the oversampler is built for two channels.
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, static_cast<std::size_t> (start),
                                        static_cast<std::size_t> (count));
    // The upsampled block points into the oversampler's own storage, so shaping it in place is
    // what processSamplesDown later reads. A piece of 512 samples has 1024 here.
    auto up = oversampler.processSamplesUp (block);
    for (std::size_t c = 0; c < up.getNumChannels(); ++c)
        shaper.process ({ up.getChannelPointer (c), up.getNumSamples() });
    oversampler.processSamplesDown (block);

    for (int c = 0; c < 2; ++c)
    {
        auto& filter = toneFilters[static_cast<std::size_t> (c)];
        auto& lane = dryLanes[static_cast<std::size_t> (c)];
        auto* samples = buffer.getWritePointer (c, start);
        const auto* dry = dryBuffer.getReadPointer (c);
        const auto length = lane.ring.size();

        for (int i = 0; i < count; ++i)
        {
            const auto x = samples[i];
            const auto y = filter.processSample (x);

            lane.ring[lane.position] = dry[i];
            lane.position = lane.position + 1 == length ? 0 : lane.position + 1;
            const auto delayedDry = lane.ring[lane.position]; // the oldest: latency samples ago

            // Drive, output gain and tone touch only the wet part. At mix 0 the result is the
            // delayed dry signal, yet the filter has still run, so its state is current when the
            // mix is raised.
            samples[i] = y * mixFraction + delayedDry * (1.0f - mixFraction);
        }
    }
}

void DistortionProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Without the second test, a maxBlock of 0 would keep the loop below from ever advancing.
    if (buffer.getNumChannels() < 2 || maxBlock == 0)
        return;

    updateToneIfNeeded();
    shaper.setShape (shapeType());
    shaper.setDriveDb (drive->load());
    shaper.setOutputDb (output->load());

    const auto m = 0.01f * mix->load();
    const auto n = buffer.getNumSamples();

    // A host block longer than announced goes through in pieces of the prepared size.
    for (int start = 0; start < n; start += maxBlock)
        processPiece (buffer, start, juce::jmin (maxBlock, n - start), m);
}

ui::PanelDescription DistortionProcessor::describePanel()
{
    ui::Section distortion { juce::translate ("Distortion"),
                             { ui::knob ("drive"), ui::knob ("shape"), ui::knob ("tone") } };
    ui::Section out { juce::translate ("Output"), { ui::knob ("output"), ui::knob ("mix") } };

    // The curve as the shaper would draw it now: read live at every repaint, so it follows the knobs.
    ui::Section curve;
    curve.title = juce::translate ("Curve");
    curve.customViewHeight = 180;
    curve.customView = [this]
    {
        // Maps an input level to drive, curve and output gain, leaving out tone and mix. Both
        // lambdas hold this processor, so the view must not outlive it.
        return std::make_unique<ui::TransferView> (
            [this] (float x)
            {
                return dsp::nonlinear::Waveshaper::shape (x * dsp::decibelsToGain (drive->load()), shapeType()) *
                       dsp::decibelsToGain (output->load());
            },
            ui::TransferView::Axis { -1.0f, 1.0f, juce::translate ("Input"), { -1.0f, 0.0f, 1.0f } },
            ui::TransferView::Axis { -1.0f, 1.0f, juce::translate ("Output"), { -1.0f, 0.0f, 1.0f } }, nullptr);
    };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (curve), std::move (distortion), std::move (out) };
    return description;
}

} // namespace nq::plugins
