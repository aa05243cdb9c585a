/*
 * Clips each channel at a selectable oversampling factor and then delays it, so that every factor
 * ends up with the same total latency. prepareToPlay prepares all factors at once and finds the
 * longest latency, which lets processBlock switch factors without allocating or telling the host.
 * processBlock sets up the shared clipper before it hands each channel to processChannel with that
 * channel's own lane. The peaks that come back feed the reduction meter, while the panel's curve
 * is computed separately from the parameters.
 */
#include "nq/plugins/effects/dynamics/ClipperProcessor.h"

#include "nq/plugins/effects/dynamics/BlockLevels.h"
#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/ui/TransferView.h"

#include "nq/dsp/core/Decibels.h"

namespace nq::plugins
{

InternalPlugin::Info ClipperProcessor::info()
{
    return { "NQ Clipper", "Dynamik", 0x4E510009, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout ClipperProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("input", juce::translate ("Input"), -12.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB"),
                floatParameter ("ceiling", juce::translate ("Ceiling"), -24.0f, 0.0f, 0.1f, 1.0f, -0.3f, "dB"),
                floatParameter ("softness", juce::translate ("Softness"), 0.0f, 100.0f, 1.0f, 1.0f, 25.0f, "%"),
                choiceParameter ("oversampling", juce::translate ("Oversampling"),
                                 { juce::translate ("Off"), "2x", "4x", "8x" }, 2),
                floatParameter ("output", juce::translate ("Output"), -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"));
    return layout;
}

ClipperProcessor::ClipperProcessor()
    : InternalPlugin (info(), createLayout()), input (parameter ("input")), ceiling (parameter ("ceiling")),
      softness (parameter ("softness")), oversampling (parameter ("oversampling")), output (parameter ("output"))
{
}

// The sample rate is ignored, as nothing here depends on time. maxBlock is at least 1, because
// processChannel advances by it and processBlock takes 0 to mean not prepared.
void ClipperProcessor::prepareToPlay (double, int maximumBlockSize)
{
    maxBlock = static_cast<std::size_t> (juce::jmax (1, maximumBlockSize));
    maxLatency = 0;

    for (auto& lane : lanes)
    {
        for (size_t i = 0; i < factors.size(); ++i)
        {
            lane.oversamplers[i].prepare (factors[i], maxBlock);
            maxLatency = juce::jmax (maxLatency, lane.oversamplers[i].getLatencySamples());
        }

        // One slot more than the longest delay, since the current sample is stored before the
        // delayed one is read. Both lanes hold the same factors, so maxLatency is already final
        // after the first lane and the two lines get equal lengths.
        lane.delayLine.assign (maxLatency + 1, 0.0f);
        lane.writePosition = 0;
    }

    setLatencySamples (static_cast<int> (maxLatency));
}

// Clears the signal history but keeps the sizes and the latency, so processing can resume from
// silence.
void ClipperProcessor::releaseResources()
{
    for (auto& lane : lanes)
    {
        for (auto& oversampler : lane.oversamplers)
            oversampler.reset();

        std::fill (lane.delayLine.begin(), lane.delayLine.end(), 0.0f);
        lane.writePosition = 0;
    }
}

// Applies the input gain, clips at the higher rate and aligns the result, all in place. The peak
// is taken before clipping, since afterwards the overshoot that the meter shows would be gone.
float ClipperProcessor::processChannel (Lane& lane, float* samples, std::size_t count, float inputGain,
                                        float outputGain) noexcept
{
    auto& oversampler = lane.oversamplers[activeIndex];
    const auto length = lane.delayLine.size();
    // What the active oversampler lacks to the longest latency. If the longest is 30 samples and
    // the active one has 10, the line adds 20. It cannot go below 0, because maxLatency is the
    // maximum over all factors.
    const auto delay = maxLatency - oversampler.getLatencySamples();
    float peak = 0.0f;

    for (std::size_t start = 0; start < count; start += maxBlock)
    {
        const std::span<float> piece (samples + start, juce::jmin (maxBlock, count - start));

        for (auto& x : piece)
        {
            x *= inputGain;
            peak = juce::jmax (peak, std::abs (x));
        }

        // The clipper changes the upsampled samples in place, and downsample then writes them back
        // into piece, so these two lines must stay in this order.
        clipper.process (oversampler.upsample (piece));
        oversampler.downsample (piece);

        for (auto& x : piece)
        {
            lane.delayLine[lane.writePosition] = x;
            // Adding length first keeps the unsigned subtraction from wrapping. With length 31,
            // write position 5 and delay 20 this reads slot (5 + 31 - 20) % 31 = 16, written 20
            // samples ago. With delay 0 it reads the sample just stored.
            const auto read = lane.delayLine[(lane.writePosition + length - delay) % length];
            lane.writePosition = lane.writePosition + 1 == length ? 0 : lane.writePosition + 1;
            x = read * outputGain;
        }
    }

    return peak;
}

void ClipperProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2 || maxBlock == 0)
        return;

    const auto ceilingDb = ceiling->load();
    clipper.setCeilingDb (ceilingDb);
    clipper.setSoftness (softness->load() * 0.01f);

    const auto inputGain = dsp::decibelsToGain (input->load());
    const auto outputGain = dsp::decibelsToGain (output->load());

    const auto raw = oversampling->load();
    // The choice arrives as a float index: 2 selects factors[2], which is 4x. Zero, negative
    // values and NaN fall back to 0, and larger values are capped at the last factor.
    const auto index = raw > 0.0f ? juce::jmin (factors.size() - 1, static_cast<size_t> (raw)) : size_t { 0 };
    if (index != activeIndex)
    {
        // The newly chosen oversampler last ran at some earlier time, so its filters are cleared
        // in both lanes before old signal can leak into the output.
        for (auto& lane : lanes)
            lane.oversamplers[index].reset();
        activeIndex = index;
    }

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    const auto peak = juce::jmax (processChannel (lanes[0], buffer.getWritePointer (0), n, inputGain, outputGain),
                                  processChannel (lanes[1], buffer.getWritePointer (1), n, inputGain, outputGain));

    // With a ceiling of -0.3 dB and a peak of 2.0, about 6.0 dB, the meter gets -6.3 dB. A peak
    // below the ceiling gives a positive difference, which jmin turns into 0; silence reads as
    // -120 dB and ends there too.
    gainReductionDb.exchange (juce::jmin (0.0f, ceilingDb - plugins::peakDb (peak, -120.0f)));
}

// Uses its own clipper, so drawing never touches the one the audio thread is setting up. The
// output gain is left out: the curve shows the clipping stage alone.
float ClipperProcessor::clipCurve (float x) const noexcept
{
    dsp::nonlinear::Clipper clipper;
    clipper.setCeilingDb (ceiling->load());
    clipper.setSoftness (softness->load() * 0.01f);
    return clipper.processSample (x * dsp::decibelsToGain (input->load()));
}

ui::PanelDescription ClipperProcessor::describePanel()
{
    const auto meter = ui::reductionMeter ([this] { return getGainReductionDb(); });

    ui::Section clip { juce::translate ("Clipper"),
                       { ui::knobWithTooltip ("input", "Level into the clipper: more input, more clipping"),
                         ui::knobWithTooltip ("ceiling", "Peaks above this level are cut off"),
                         ui::knobWithTooltip (
                             "softness",
                             "0 %: hard edge, loud and aggressive. Higher: rounded edge, fewer harsh overtones"),
                         meter } };
    ui::Section out { juce::translate ("Output"),
                      { ui::knobWithTooltip ("oversampling",
                                             "Works at a higher sample rate so that overtones do not fold back as "
                                             "noise. With oversampling, peaks can exceed the ceiling slightly; Off "
                                             "keeps it exactly"),
                        ui::knob ("output") } };

    ui::PanelDescription description;
    description.title = info().name;
    ui::Section curve;
    curve.title = juce::translate ("Curve");
    curve.customViewHeight = 180;
    curve.customView = [this]
    {
        return std::make_unique<ui::TransferView> (
            [this] (float x) { return clipCurve (x); },
            ui::TransferView::Axis { -1.0f, 1.0f, juce::translate ("Input"), { -1.0f, 0.0f, 1.0f } },
            ui::TransferView::Axis { -1.0f, 1.0f, juce::translate ("Output"), { -1.0f, 0.0f, 1.0f } }, nullptr);
    };

    description.sections = { std::move (curve), std::move (clip), std::move (out) };
    return description;
}

} // namespace nq::plugins
