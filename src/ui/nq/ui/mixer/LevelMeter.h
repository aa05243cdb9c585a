#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

    /** Takes the current levels; each peak rises to a higher level, otherwise falls by 0.4 dB (12 dB a
        second at the owners' 30 Hz). Repaints. */
    void setLevels (float leftDb, float rightDb);

    /** The channel's state: 0 left, 1 right. */
    const Channel& getChannel (int index) const noexcept { return channels[index == 0 ? 0 : 1]; }

    /** Where a level sits on the meter: -60 dB and below at the bottom (0), 0 dB and above at the top (1). */
    static float proportionForDb (float db) noexcept;

    /** Draws one channel's bar and peak mark into a column. */
    static void drawChannel (juce::Graphics& g, juce::Rectangle<float> column, const Channel& channel);

    void paint (juce::Graphics& g) override;

private:
    Channel channels[2];
};

} // namespace nq::ui
