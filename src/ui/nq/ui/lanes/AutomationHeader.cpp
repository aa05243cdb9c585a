/*
 * Shows the controls of one automation lane: its parameter, the track's mode, and buttons to add
 * or remove a lane. The automation service holds the state. User choices go straight to it, and
 * its change callback runs refresh, which rebuilds both selections from what the service reports.
 * The lane is addressed by track and index in every such call.
 */
#include "nq/ui/lanes/AutomationHeader.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
// Combo box ids start at 1, because JUCE uses 0 for "nothing selected". Parameter i of the list
// therefore has id i + 2.
constexpr int noParameterId = 1;
constexpr int firstParameterId = 2;
// Keep this in the order of the enum's values: refresh selects an item by the mode's value plus
// one, while modeChosen looks the mode up here by position.
constexpr services::AutomationMode modes[] = { services::AutomationMode::Read, services::AutomationMode::Touch,
                                               services::AutomationMode::Latch, services::AutomationMode::Write };
} // namespace

AutomationHeader::AutomationHeader (services::AutomationService& automationToUse, te::AudioTrack& trackToUse,
                                    int laneIndexToUse)
    : automation (automationToUse), track (trackToUse), laneIndex (laneIndexToUse),
      addButton (Icon::plus, TRANS ("Another automation track for this track"), {}),
      removeButton (Icon::minus, TRANS ("Remove this automation track"), {})
{
    parameterBox.setTooltip (TRANS ("Parameter whose curve the automation track shows"));
    parameterBox.onChange = [this] { parameterChosen(); };

    for (int i = 0; i < (int)std::size (modes); ++i)
        modeBox.addItem (services::AutomationService::getModeName (modes[i]), i + 1);
    modeBox.onChange = [this] { modeChosen(); };

    addButton.onClick = [this] { automation.addLane (track, {}); };
    removeButton.onClick = [this] { automation.removeLane (track, laneIndex); };

    addAndMakeVisible (parameterBox);
    // The mode is the whole track's: one box for it, on the track's first lane.
    addChildComponent (modeBox);
    // Hidden on the other lanes, though it stays a child there and refresh still keeps it up to
    // date.
    modeBox.setVisible (laneIndex == 0);
    addAndMakeVisible (addButton);
    addAndMakeVisible (removeButton);

    // Presses on the controls select the track too. Each child passes its presses on once; the
    // header's own presses arrive directly.
    for (auto* child : getChildren())
        child->addMouseListener (this, true);

    automation.addListener (*this);
    refresh();
}

AutomationHeader::~AutomationHeader()
{
    // Both registrations are undone while the children still exist, so neither the service nor a
    // control keeps a pointer to a destroyed header.
    automation.removeListener (*this);

    for (auto* child : getChildren())
        child->removeMouseListener (this);
}

void AutomationHeader::refresh()
{
    // The list is kept as a member because parameterChosen translates box ids back through it; the
    // items and this list must be rebuilt together.
    parameters = automation.getParameters (track);
    const auto current = automation.getLaneParameter (track, laneIndex);

    parameterBox.clear (juce::dontSendNotification);
    parameterBox.addItem (TRANS ("No parameter"), noParameterId);
    // Stays selected when the lane has no parameter, or when its parameter is no longer in the
    // track's list.
    int selected = noParameterId;

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& parameter = parameters.getReference (i);
        auto text = parameter.ownerName.isNotEmpty() ? parameter.ownerName + ": " + parameter.name : parameter.name;

        if (parameter.hasAutomation)
            text << " *";

        parameterBox.addItem (text, i + firstParameterId);

        if (current && current->id == parameter.id)
            selected = i + firstParameterId;
    }

    // Set without notification: otherwise a refresh would look like a user's choice and write back
    // to the service, whose callback leads here again.
    parameterBox.setSelectedId (selected, juce::dontSendNotification);
    modeBox.setSelectedId ((int)automation.getMode (track) + 1, juce::dontSendNotification);

    // the modes record nothing while writing is off, which is the default: say so where they are chosen
    auto tip = TRANS ("Read: play back only. Touch: writes while the control is touched. Latch: writes until "
                      "stop. Write: writes from play start");
    if (!automation.isWriteEnabled())
        tip << "\n"
            << TRANS ("\"Write automation\" is off: Touch, Latch and Write record nothing until you switch it on.");
    modeBox.setTooltip (tip);
}

void AutomationHeader::parameterChosen()
{
    // Id 4 gives index 2, the third parameter. The "No parameter" item gives 1 - 2 = -1, which
    // fails the range check and sends an empty id for the lane.
    const int index = parameterBox.getSelectedId() - firstParameterId;
    automation.setLaneParameter (
        track, laneIndex, juce::isPositiveAndBelow (index, parameters.size()) ? parameters[index].id : juce::String());
}

void AutomationHeader::modeChosen()
{
    // With nothing selected the id is 0 and the index -1, so the track's mode is left alone.
    if (const int index = modeBox.getSelectedId() - 1; juce::isPositiveAndBelow (index, (int)std::size (modes)))
        automation.setMode (track, modes[index]);
}

void AutomationHeader::automationChanged() { refresh(); }

// Also receives the presses on the controls, through the listeners added in the constructor. Their
// coordinates are relative to the pressed control, so a use of the event's position would have to
// convert it first.
void AutomationHeader::mouseDown (const juce::MouseEvent&)
{
    if (onPressed)
        onPressed();
}

void AutomationHeader::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float)getWidth());
}

void AutomationHeader::resized()
{
    auto area = getLocalBounds().reduced (8, 4);
    area.removeFromLeft (20);

    parameterBox.setBounds (area.removeFromTop (22));
    area.removeFromTop (4);

    auto row = area.removeFromTop (22);
    // The buttons take their places from the right before the mode box gets up to 90 px of the
    // rest, so in a narrow header the box shrinks first. A width of 140 leaves 104 px for the row
    // and 56 for the box.
    removeButton.setBounds (row.removeFromRight (22));
    row.removeFromRight (4);
    addButton.setBounds (row.removeFromRight (22));
    modeBox.setBounds (row.removeFromLeft (90));
}
} // namespace nq::ui
