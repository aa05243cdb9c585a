/*
 * Lists the MIDI mappings of a learn service and lets the user remove one or all of them. Data
 * runs one way: a button calls the service, the service notifies, and the notification rebuilds
 * the lines from the service's current mappings. So the lines and the indices their buttons hold
 * are only as fresh as the last rebuild.
 */
#include "nq/ui/dialogs/MappingsList.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

void MappingsList::show (services::MidiLearnService& midiLearn)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("MIDI mappings");
    options.dialogBackgroundColour = theme::backgroundPanel;
    options.content.setOwned (new MappingsList (midiLearn));
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

MappingsList::MappingsList (services::MidiLearnService& service) : midiLearn (service)
{
    hint.setJustificationType (juce::Justification::centredTop);
    hint.setColour (juce::Label::textColourId, theme::textSecondary);
    removeAll.setButtonText (TRANS ("Remove all"));
    // The service's notification rebuilds the lines; the list never edits itself.
    removeAll.onClick = [this] { midiLearn.removeAllMappings(); };
    addAndMakeVisible (hint);
    addAndMakeVisible (removeAll);
    midiLearn.addListener (*this);
    // The first fill is done by hand, since the listener reports only later changes.
    rebuild();
    setSize (460, 320);
}

MappingsList::~MappingsList()
{
    // Unregisters first, so that no notification can rebuild lines in a list that is being torn
    // down.
    midiLearn.removeListener (*this);
    rows.clear();
}

void MappingsList::midiLearnChanged() { rebuild(); }

void MappingsList::rebuild()
{
    rows.clear();
    for (const auto& mapping : midiLearn.getMappings())
    {
        Row row;
        row.label = std::make_unique<juce::Label>();
        row.label->setText (mapping.controller + juce::String::fromUTF8 ("  \xe2\x86\x92  ") + mapping.parameterName,
                            juce::dontSendNotification);
        row.removeButton = std::make_unique<IconButton> (Icon::trash, TRANS ("Remove this mapping"), juce::String());
        // Removing notifies at once and rebuilds the list, destroying this button mid-click:
        // the handler touches nothing of the row after the call.
        row.removeButton->onClick = [&service = midiLearn, index = mapping.row]
        {
            const auto result = service.removeMapping (index);
            if (!result.has_value())
                juce::Logger::writeToLog ("MIDI-Zuordnung: " + juce::String::fromUTF8 (result.error().message.c_str()));
        };
        addAndMakeVisible (*row.label);
        addAndMakeVisible (*row.removeButton);
        rows.push_back (std::move (row));
    }

    hint.setText (TRANS ("No mappings yet.\n\nSwitch on MIDI Learn in the toolbar, touch a control in the DAW "
                         "(plugin window or mixer), then move the control or pad on your controller. The mapping is "
                         "saved with the project."),
                  juce::dontSendNotification);
    hint.setVisible (rows.empty());
    removeAll.setEnabled (!rows.empty());
    // New labels and buttons have no bounds yet, and the component's own size did not change, so
    // the layout must be run by hand.
    resized();
}

void MappingsList::resized()
{
    auto area = getLocalBounds().reduced (16);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));

    // Each size is capped by the space left, so a very small window yields empty rectangles
    // instead of negative ones.
    const int buttonWidth = juce::jmin (130, area.getWidth());
    const int buttonHeight = juce::jmin (26, area.getHeight());
    removeAll.setBounds (area.getRight() - buttonWidth, area.getBottom() - buttonHeight, buttonWidth, buttonHeight);
    area.removeFromBottom (buttonHeight);
    area.removeFromBottom (juce::jmin (8, area.getHeight()));

    if (rows.empty())
    {
        hint.setBounds (area);
        return;
    }
    for (auto& row : rows)
    {
        // At 460 by 320 the lines share 254 pixels of height: 288 inside the margins, less 26 for
        // the button and 8 for the gap. A line with its gap takes 28.
        auto line = area.removeFromTop (juce::jmin (26, area.getHeight()));
        const int removeWidth = juce::jmin (26, area.getWidth());
        row.removeButton->setBounds (line.removeFromRight (removeWidth));
        const int rest = area.getWidth() - removeWidth;
        // With 428 pixels inside the margins, the button takes 26 and the gap 4, which leaves 398
        // for the label.
        row.label->setBounds (area.getX(), line.getY(), juce::jmax (0, rest - juce::jmin (4, rest)), line.getHeight());
        area.removeFromTop (juce::jmin (2, area.getHeight()));
    }
}
} // namespace nq::ui
