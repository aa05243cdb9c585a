#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace nq::ui
{

/** A two-channel peak meter (track headers, channel strips, the master section). Its owner feeds it
    levels from a UI timer; the peak mark holds the highest level and falls slowly. Message thread. */
class LevelMeter : public juce::Component
{
public:
    /** One channel's state in dB. */
    struct Channel
    {
        float level = -100.0f;
        float peak = -100.0f;
    };

    /** Takes the current levels; each peak falls by 0.4 dB (12 dB a second at the owners' 30 Hz)
        down to the -100 dB floor, and a higher level lifts it at once. Repaints only when the drawing
        changes: a silent meter costs its owners' timers nothing. */
    void setLevels (float leftDb, float rightDb);

    /** The channel's state: 0 left, 1 right. */
    const Channel& getChannel (int index) const noexcept { return channels[index == 0 ? 0 : 1]; }

    /** Where a level sits on the meter: -60 dB and below at the bottom (0), 0 dB and above at the top (1). */
    static float proportionForDb (float db) noexcept;

    /** Draws one channel's bar and peak mark into a column. */
    static void drawChannel (juce::Graphics& g, juce::Rectangle<float> column, const Channel& channel);

    void paint (juce::Graphics& g) override;

private:
    /** What the drawing of both channels depends on, in whole pixels of the current height. */
    struct Drawn
    {
        int bar[2] {}, mark[2] {};
        bool operator== (const Drawn&) const = default;
    };
    Drawn drawnNow() const;

    Channel channels[2];
    std::optional<Drawn> drawn;
};

} // namespace nq::ui
