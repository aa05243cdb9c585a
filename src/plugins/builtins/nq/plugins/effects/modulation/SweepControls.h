#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/modulation/Chorus.h"

#include <optional>
#include <span>
#include <utility>

namespace nq::plugins
{

/**
    The parameters the chorus, flanger and phaser share: "rate", "depth", "width", "mix" and, where the effect has
    them, "feedback" and "delay". Read once per block; percentages come back as fractions.
*/
class SweepControls
{
public:
    explicit SweepControls (const InternalPlugin& plugin);

    float rateHz() const noexcept { return rate->load(); }
    float depth() const noexcept { return depthPercent->load() * 0.01f; }
    float width() const noexcept { return widthPercent->load() * 0.01f; }
    float mix() const noexcept { return mixPercent->load() * 0.01f; }
    /** 0 for an effect without feedback. */
    float feedback() const noexcept { return feedbackPercent != nullptr ? feedbackPercent->load() * 0.01f : 0.0f; }

    /** The chorus engine's settings: right-channel phase offset in cycles at full width, and the voice count. */
    dsp::modulation::Chorus::Settings chorusSettings (float phaseAtFullWidth, int voices) const noexcept;

    /** Channels 0 and 1 of a block the effect processes; nothing for one it leaves alone (fewer than two channels,
        empty, or unprepared). */
    static std::optional<std::pair<std::span<float>, std::span<float>>> stereoPair (juce::AudioBuffer<float>& buffer,
                                                                                    bool prepared) noexcept;

    /** The panel: the LFO display with its caption, the effect's own section, and "Output" with width and mix. */
    ui::PanelDescription panel (InternalPlugin& plugin, const char* caption, ui::Section main,
                                const char* widthTooltip) const;

private:
    std::atomic<float>* rate = nullptr;
    std::atomic<float>* depthPercent = nullptr;
    std::atomic<float>* widthPercent = nullptr;
    std::atomic<float>* mixPercent = nullptr;
    std::atomic<float>* feedbackPercent = nullptr;
    std::atomic<float>* delayMs = nullptr;
};

} // namespace nq::plugins
