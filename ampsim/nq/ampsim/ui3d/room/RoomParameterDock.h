#pragma once

#include "nq/ampsim/ui3d/room/RoomPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nq::ampsim::ui3d
{
/** The selected device's parameters as plain controls over the room's right side, a cab's sorted
    into titled groups. Built once; the attachments keep controls and parameters in step. */
class RoomPanel::ParameterDock : public juce::Component
{
public:
    ParameterDock (juce::AudioProcessorValueTreeState& parameters, const juce::String& moduleId,
                   const juce::String& title);
    ~ParameterDock() override;

    /** A group's titled rule. */
    class Header : public juce::Component
    {
    public:
        Header (juce::String title, juce::Path icon, juce::Colour colour);
        void paint (juce::Graphics&) override;

        juce::String title;
        juce::Path icon;
        juce::Colour colour;
    };

    struct Row
    {
        std::unique_ptr<Header> header;
        juce::Label name;
        std::unique_ptr<juce::ComboBox> choice;
        std::unique_ptr<juce::ToggleButton> toggle;
        std::unique_ptr<juce::Slider> slider;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> choiceAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> toggleAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
    };

    int getNumHeaders() const;
    int getNumParameterRows() const;
    /** The header titles in display order. */
    juce::StringArray getGroupTitles() const;
    /** The parameter rows' labels in display order. */
    juce::StringArray getRowNames() const;

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::Label titleLabel;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<Row>> rows;
};
} // namespace nq::ampsim::ui3d
