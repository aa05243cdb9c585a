#pragma once

#include "nq/services/midi/MidiLearnService.h"
#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace nq::ui
{
/** The MIDI mappings of the open project, one line each with a button that removes it, and
    "Remove all". Follows the MIDI learn service: every notification rebuilds the lines.
    Message thread only. */
class MappingsList
    : public juce::Component
    , private services::MidiLearnService::Listener
{
public:
    /** Opens a new "MIDI mappings" dialog over the service each time; it deletes itself when closed. */
    static void show (services::MidiLearnService&);

    explicit MappingsList (services::MidiLearnService&);
    ~MappingsList() override;

    void resized() override;

    struct Row
    {
        std::unique_ptr<juce::Label> label;
        std::unique_ptr<IconButton> removeButton;
    };

    const std::vector<Row>& getRows() const noexcept { return rows; }
    juce::Label& getHintLabel() noexcept { return hint; }
    juce::TextButton& getRemoveAllButton() noexcept { return removeAll; }

private:
    void midiLearnChanged() override;
    void rebuild();

    services::MidiLearnService& midiLearn;
    juce::Label hint;
    juce::TextButton removeAll;
    std::vector<Row> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingsList)
};
} // namespace nq::ui
