#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace nq::plugins::ui
{

/** Output over input on two linear axes, with grid, unity line and an optional live point.

    Repaints 30 times a second so a curve that reads live parameters follows them; clicks
    pass through. The functions are called on the message thread while painting and may
    read only values that are safe to read there (atomics).
*/
class TransferView
    : public juce::Component
    , private juce::Timer
{
public:
    struct Axis
    {
        float min = 0.0f; // value at the left or bottom edge
        float max = 1.0f; // value at the right or top edge; differs from min
        juce::String label; // already translated
        std::vector<float> ticks; // grid lines and labels, drawn in this order, not checked against the range
    };

    using Transfer = std::function<float (float)>;
    using LivePoint = std::function<std::optional<juce::Point<float>>()>;

    TransferView (Transfer transfer, Axis x, Axis y, LivePoint livePoint);
    ~TransferView() override;

    juce::Rectangle<float> plotArea() const;
    float xFor (float value) const;
    float yFor (float value) const;

    /** The curve's points in pixels, one per plot column and at least three. */
    std::vector<juce::Point<float>> curvePoints() const;

    /** A tick value as its label: whole numbers without a point, others in their shortest form. */
    static juce::String tickText (float value);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    Transfer transfer;
    Axis xAxis;
    Axis yAxis;
    LivePoint livePoint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransferView)
};

} // namespace nq::plugins::ui
