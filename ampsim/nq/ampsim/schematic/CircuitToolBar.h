#pragma once

#include "nq/plugins/ui/IconButton.h"
#include "nq/plugins/ui/IconTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace nq::ampsim
{
/**
    The circuit view's tool bar along its top edge: compare, undo, redo, reset, save, and for an
    amplifier start-from-zero, remove and files on the left; zoom, fit and the 3D and vector switches
    on the right; the status line in between. It lays out and paints itself; the circuit view gives
    the buttons their clicks and states. Message thread.
*/
class CircuitToolBar : public juce::Component
{
public:
    enum Tool
    {
        compare, // toggles
        undo,
        redo,
        resetAll,
        save,
        fit,
        zoomIn,
        zoomOut,
        startFromZero, // amplifiers
        remove, // amplifiers
        files, // amplifiers
        toolCount
    };

    /** The bar's height in the view. */
    static constexpr int height = 34;

    /** A bar with the three amplifier tools shown or left out. */
    explicit CircuitToolBar (bool ampTools);

    plugins::ui::IconButton& get (Tool tool) noexcept { return *tools[(size_t)tool]; }
    plugins::ui::IconTextButton& get3dButton() noexcept { return button3d; }
    plugins::ui::IconTextButton& getVectorButton() noexcept { return vectorButton; }

    /** Shows a text in the status line, in the warning colour when asked. */
    void setStatus (const juce::String& text, bool warning);
    juce::String getStatusText() const { return statusLine.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::array<std::unique_ptr<plugins::ui::IconButton>, toolCount> tools;
    plugins::ui::IconTextButton button3d, vectorButton;
    juce::Label statusLine;
    bool ampTools;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CircuitToolBar)
};
} // namespace nq::ampsim
