#pragma once

#include "nq/services/mixing/AutomationService.h"
#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ui
{
/** One automation row's header: which parameter the lane shows, the track's automation mode
    (on the track's first lane only, since it is the whole track's), and buttons to add and
    remove lanes. Failures of the service calls are ignored: the next notification shows what
    holds. Message thread. */
class AutomationHeader
    : public juce::Component
    , public services::AutomationService::Listener
{
public:
    /** Called on a press anywhere on the header, its controls included; may be empty. */
    std::function<void()> onPressed;

    AutomationHeader (services::AutomationService&, te::AudioTrack&, int laneIndex);
    ~AutomationHeader() override;

    /** Lists the track's parameters again and selects the lane's parameter and the track's mode. */
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void automationChanged() override;

private:
    void parameterChosen();
    void modeChosen();

    services::AutomationService& automation;
    te::AudioTrack& track;
    int laneIndex;
    juce::ComboBox parameterBox;
    juce::ComboBox modeBox;
    IconButton addButton;
    IconButton removeButton;
    juce::Array<services::AutomationParameterInfo> parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationHeader)
};
} // namespace nq::ui
