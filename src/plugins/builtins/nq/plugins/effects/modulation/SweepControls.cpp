/*
 * Gathers what the sweeping effects have in common: parameter lookup, conversion to engine
 * settings, the check whether a block can be processed, and the panel layout. The pointers are
 * fetched once at construction and then only loaded from, so audio and display see the same live
 * values.
 */
#include "nq/plugins/effects/modulation/SweepControls.h"

#include "nq/plugins/effects/DisplaySections.h"

namespace nq::plugins
{

// Rate, depth, width and mix are dereferenced unchecked, so the effect's layout must declare them.
// Feedback and delay may be null.
SweepControls::SweepControls (const InternalPlugin& plugin)
    : rate (plugin.parameter ("rate")), depthPercent (plugin.parameter ("depth")),
      widthPercent (plugin.parameter ("width")), mixPercent (plugin.parameter ("mix")),
      feedbackPercent (plugin.parameter ("feedback")), delayMs (plugin.parameter ("delay"))
{
}

dsp::modulation::Chorus::Settings SweepControls::chorusSettings (float phaseAtFullWidth, int voices) const noexcept
{
    dsp::modulation::Chorus::Settings settings;
    // Without a delay parameter the engine's own default stays.
    settings.delayMs = delayMs != nullptr ? delayMs->load() : settings.delayMs;
    settings.depth = depth();
    settings.rateHz = rateHz();
    settings.feedback = feedback();
    // With 0.25 cycles at full width, a width of 50 % gives 0.125.
    settings.stereoPhase = width() * phaseAtFullWidth;
    settings.mix = mix();
    settings.voices = voices;
    return settings;
}

std::optional<std::pair<std::span<float>, std::span<float>>>
SweepControls::stereoPair (juce::AudioBuffer<float>& buffer, bool prepared) noexcept
{
    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    if (buffer.getNumChannels() < 2 || n == 0 || !prepared)
        return std::nullopt;
    return std::pair { std::span<float> (buffer.getWritePointer (0), n),
                       std::span<float> (buffer.getWritePointer (1), n) };
}

ui::PanelDescription SweepControls::panel (InternalPlugin& plugin, const char* caption, ui::Section main,
                                           const char* widthTooltip) const
{
    ui::Section output { juce::translate ("Output"),
                         { ui::knobWithTooltip ("width", widthTooltip),
                           ui::knobWithTooltip ("mix", "50 % gives the strongest effect") } };

    ui::PanelDescription description;
    description.title = plugin.getInfo().name;
    // The display asks for the rate through the lambda, so this object must outlive the panel.
    description.sections = { plugins::lfo (
                                 plugin, [this] { return rateHz(); }, caption, "", "width"),
                             std::move (main), std::move (output) };
    return description;
}

} // namespace nq::plugins
