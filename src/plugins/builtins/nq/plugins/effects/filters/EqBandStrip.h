#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace nq::plugins
{

class EqProcessor;

/**
    The EQ's "Bands" row: eight band buttons and the controls of the band they select (on, type, frequency, gain,
    Q, mode). The selection is the processor's, so it survives closing the panel and follows the response view.
*/
class EqBandStrip
    : public juce::Component
    , private juce::Value::Listener
{
public:
    /** 24 (buttons) + 8 (gap) + 94 (controls). */
    static constexpr int preferredHeight = 126;

    explicit EqBandStrip (EqProcessor& processor);
    ~EqBandStrip() override;

    /** The shared selection as a band index, limited to 0..7. */
    int getSelectedBand() const;

    /** Turns button i on and rebuilds the controls for band i. */
    void showBand (int index);

    juce::TextButton& getBandButton (int index) { return *buttons.at (static_cast<std::size_t> (index)); }
    const std::vector<std::unique_ptr<juce::Component>>& getControls() const noexcept { return controls; }

    void resized() override;

private:
    void valueChanged (juce::Value&) override;

    EqProcessor& processor;
    juce::Value selection;
    std::array<std::unique_ptr<juce::TextButton>, 8> buttons;
    std::vector<std::unique_ptr<juce::Component>> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqBandStrip)
};

} // namespace nq::plugins
