#pragma once

#include "nq/services/ServicesFwd.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace nq::ui
{
/** Names of the user's own for the physical inputs and outputs of the active audio device,
    kept by the track service for all projects. Lists the ports present when it opens.
    Message thread only. */
class StudioConnectionsDialog : public juce::Component
{
public:
    struct Row
    {
        juce::String portId;
        juce::Label nameLabel;
        juce::TextEditor aliasEditor;
    };

    /** Opens the dialog in a window of its own without blocking. */
    static void show (services::TrackService&);

    explicit StudioConnectionsDialog (services::TrackService&);
    ~StudioConnectionsDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Hands the row's text to the track service, an empty one too (the driver's name then). */
    void applyAlias (Row&);

    // the parts, for tests
    int getNumInputRows() const noexcept { return (int)inputRows.size(); }
    int getNumOutputRows() const noexcept { return (int)outputRows.size(); }
    Row& getInputRow (int index) noexcept { return *inputRows[(size_t)index]; }
    Row& getOutputRow (int index) noexcept { return *outputRows[(size_t)index]; }
    juce::Label& getInputsHeader() noexcept { return inputsHeader; }
    juce::Label& getOutputsHeader() noexcept { return outputsHeader; }
    juce::Label& getNoteLabel() noexcept { return noteLabel; }
    juce::Component& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }

private:
    services::TrackService& tracks;
    juce::Label inputsHeader, outputsHeader;
    juce::Label noteLabel;
    juce::Component content;
    juce::Viewport viewport;
    std::vector<std::unique_ptr<Row>> inputRows, outputRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StudioConnectionsDialog)
};
} // namespace nq::ui
