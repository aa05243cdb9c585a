#pragma once

#include "nq/ampsim/schematic/CircuitView.h"

#include <optional>

namespace nq::ampsim
{
/** The circuit view's right-hand panel: one part with its value editor, slider or choices, its
    factory value and reset, help and note; or, with no part, an overview of a section or the whole
    circuit with one row per changed part. It only reports through its callbacks. */
class CircuitView::Inspector : public juce::Component
{
public:
    /** One choice of a part, with a detail line; an unavailable one reports its reason when clicked. */
    class ChoiceButton : public juce::Button
    {
    public:
        explicit ChoiceButton (const juce::String& name) : juce::Button (name) {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        juce::String detail;
        bool unavailable = false;
    };

    Inspector();
    ~Inspector() override;

    std::function<void()> onGestureStart;
    std::function<void (double)> onDragValue;
    std::function<void (double)> onValue;
    std::function<void()> onGestureEnd;
    std::function<void()> onReset;
    std::function<void (const juce::String&)> onShowPart;
    std::function<void (const juce::String&)> onMessage;

    void show (const schematic::Description& description, const juce::String& partId, const juce::String& sectionId);

    /** Slider position of a value and back (logarithmic for wide positive ranges). */
    static double positionOf (const schematic::Component& part, double value);
    static double valueAt (const schematic::Component& part, double position);

    const std::optional<schematic::Component>& getCurrent() const noexcept { return current; }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getSubtitle() const noexcept { return subtitle; }
    const juce::String& getSectionLine() const noexcept { return sectionLine; }
    const std::vector<std::unique_ptr<ChoiceButton>>& getChoiceButtons() const noexcept { return choiceButtons; }
    const std::vector<std::unique_ptr<juce::TextButton>>& getChangedRows() const noexcept { return changedRows; }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label factoryLabel;
    juce::TextEditor valueEditor;
    juce::Slider valueSlider;
    plugins::ui::IconButton resetButton;
    juce::TextEditor helpText, noteText;

private:
    void showOverview (const schematic::Description& description, const juce::String& sectionId);
    void buildChoices();
    void refreshValue();
    juce::Rectangle<int> workArea() const;

    std::optional<schematic::Component> current;
    juce::String title, subtitle, sectionLine;
    std::vector<std::unique_ptr<ChoiceButton>> choiceButtons;
    std::vector<std::unique_ptr<juce::TextButton>> changedRows;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Inspector)
};
} // namespace nq::ampsim
