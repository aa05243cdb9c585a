#pragma once

#include "nq/ampsim/schematic/Description.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ampsim
{
class AmpSimProcessor;

/** The circuit of one device. This build shows only the circuit's title; the schematic, its parts
    and sections come with the circuit views. */
class CircuitView : public juce::Component
{
public:
    std::function<void()> onSelectionChanged;
    std::function<void()> onSavePreset;
    std::function<void()> onOpenBoard;
    std::function<void()> onZoomOutAtMinimum;

    CircuitView (AmpSimProcessor& processor, const juce::String& moduleId);

    const juce::String& getModuleId() const noexcept { return moduleId; }
    const schematic::Description& getDescription() const noexcept { return description; }
    bool isElectrical() const noexcept { return true; }
    juce::String getSelectedSection() const { return {}; }
    juce::String getSelectedSectionTitle() const { return {}; }
    juce::String getSelectedComponentName() const { return {}; }
    /** Clears a selected part or section; whether there was one. */
    bool clearSelection() { return false; }
    void selectSection (const juce::String&) {}

    void paint (juce::Graphics&) override;

private:
    juce::String moduleId;
    schematic::Description description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CircuitView)
};
} // namespace nq::ampsim
