/*
 * Drives a strip that steps through, picks and saves presets held by a preset manager it only
 * refers to. Button, menu and field callbacks turn user input into manager calls, and a returned
 * error takes the place of the name. Name changes come back by two routes, the listener callback
 * and a slow poll, and both end in refresh(). The name last taken from the manager is kept apart
 * from the button text, so a " *" or an error on the button doesn't disturb the poll.
 */
#include "nq/plugins/ui/PresetBar.h"

#include "nq/plugins/ui/FolderOpener.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{
namespace
{
constexpr int buttonWidth = 26;
constexpr int gap = 4;

juce::Path chevron (float fromX, float tipX)
{
    juce::Path path;
    path.startNewSubPath (fromX, 0.15f);
    path.lineTo (tipX, 0.5f);
    path.lineTo (fromX, 0.85f);
    return path;
}

juce::Path disk()
{
    juce::Path path;
    path.addRoundedRectangle (0.15f, 0.15f, 0.7f, 0.7f, 0.08f);
    path.addRectangle (0.3f, 0.15f, 0.4f, 0.25f);
    path.addRectangle (0.3f, 0.6f, 0.4f, 0.25f);
    return path;
}
} // namespace

// The name field is added hidden and appears only through beginSave(). The manager is held by
// reference, so it must outlive this bar.
PresetBar::PresetBar (presets::PresetManager& presetManager)
    : manager (presetManager), previousButton (chevron (0.65f, 0.3f), juce::translate ("Previous preset"), false),
      nextButton (chevron (0.35f, 0.7f), juce::translate ("Next preset"), false),
      saveButton (disk(), juce::translate ("Save as your own preset (enter a name, then Enter)"), false)
{
    nameButton.setTooltip (juce::translate ("Choose preset"));
    nameField.setTextToShowWhenEmpty (juce::translate ("Preset name"), theme::textSecondary);

    addAndMakeVisible (previousButton);
    addAndMakeVisible (nameButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (saveButton);
    addChildComponent (nameField);

    // A preset that cannot be read (cut short, emptied by a full disk) says so where its name stands.
    previousButton.onClick = [this] { showFailure (manager.loadPrevious()); };
    nextButton.onClick = [this] { showFailure (manager.loadNext()); };
    saveButton.onClick = [this] { beginSave(); };
    nameButton.onClick = [this] { showMenu(); };
    nameField.onReturnKey = [this] { commitSave(); };
    nameField.onEscapeKey = [this] { cancelSave(); };
    // Clicking elsewhere while typing counts as cancelling, so only Return saves.
    nameField.onFocusLost = [this] { cancelSave(); };

    manager.addListener (this);
    refresh();
    startTimerHz (4);
}

// The manager would otherwise go on calling a destroyed listener.
PresetBar::~PresetBar() { manager.removeListener (this); }

void PresetBar::refresh()
{
    // Stored without the " *" mark, because timerCallback() compares it with the manager's plain
    // name.
    shownName = manager.getCurrentName();
    // Takes back a tooltip that showFailure() may have replaced with an error text.
    nameButton.setTooltip (juce::translate ("Choose preset"));

    if (shownName.isEmpty())
        nameButton.setButtonText (juce::translate ("(no preset)"));
    else if (manager.getCurrentIndex() < 0)
        nameButton.setButtonText (shownName + " *");
    else
        nameButton.setButtonText (shownName);
}

void PresetBar::presetChanged() { refresh(); }

void PresetBar::timerCallback()
{
    // A host restoring the state changes "presetName" without telling the manager.
    if (manager.getCurrentName() != shownName)
        refresh();
}

void PresetBar::beginSave()
{
    nameField.setText (manager.getCurrentName(), juce::dontSendNotification);
    nameField.setVisible (true);
    // A component has to be showing before it can take the keyboard focus, so this follows
    // setVisible().
    nameField.grabKeyboardFocus();
    nameField.selectAll();
}

void PresetBar::commitSave()
{
    // The text is read while the field is still open. Hiding the field can make it lose focus and
    // run cancelSave(), which merely hides it again. The field closes after a failure too, and the
    // next beginSave() puts the current name back in it.
    const auto result = manager.saveUserPreset (nameField.getText());
    nameField.setVisible (false);
    showFailure (result);
}

void PresetBar::showFailure (const core::Result<void>& result)
{
    if (result)
        return;
    // Leaves shownName alone, so the poll sees no change and the message stays until the preset or
    // its name changes.
    const auto message = juce::String::fromUTF8 (result.error().message.c_str());
    nameButton.setButtonText (message);
    nameButton.setTooltip (message);
}

void PresetBar::cancelSave() { nameField.setVisible (false); }

juce::PopupMenu PresetBar::buildMenu() const
{
    juce::PopupMenu menu;
    const auto& presets = manager.getPresets();
    const auto current = manager.getCurrentIndex();

    // One section per category, in the order the categories first appear: presets of one category
    // that lie apart in the list still come under one heading.
    juce::StringArray categories;
    for (const auto& preset : presets)
        categories.addIfNotAlreadyThere (preset.category);

    for (const auto& category : categories)
    {
        menu.addSectionHeader (juce::translate (category));
        for (size_t i = 0; i < presets.size(); ++i)
        {
            if (presets[i].category != category)
                continue;
            // The id comes from the place in the manager's list, not in the menu, and starts at 1
            // because a menu reports 0 when dismissed. With categories Bass, Lead, Bass, the Bass
            // section holds ids 1 and 3 and Lead holds id 2.
            const auto index = static_cast<int> (i);
            menu.addItem (index + 1, presets[i].name, true, index == current);
        }
    }

    if (presets.empty())
        menu.addItem (-1, juce::translate ("No presets yet"), false);

    menu.addSeparator();
    menu.addItem (openFolderItem, juce::translate ("Open preset folder..."));
    return menu;
}

// Undoes the offset of buildMenu(): id 3 loads index 2. A dismissed menu gives 0, which matches
// neither branch.
void PresetBar::handleMenuResult (int id)
{
    if (id > 0)
    {
        showFailure (manager.load (id - 1));
    }
    else if (id == openFolderItem)
    {
        const auto& folder = manager.getUserDirectory();
        if (folder.createDirectory())
            showFolder (folder);
    }
}

void PresetBar::showMenu()
{
    // The menu is asynchronous and the bar may be deleted while it is open; the safe pointer then
    // turns null and the choice is dropped.
    juce::Component::SafePointer<PresetBar> self (this);
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&nameButton),
                               [self] (int id)
                               {
                                   if (self != nullptr)
                                       self->handleMenuResult (id);
                               });
}

void PresetBar::resized()
{
    auto area = getLocalBounds();
    previousButton.setBounds (area.removeFromLeft (std::min (area.getWidth(), buttonWidth)));
    // Save is cut off before next, so it sits at the outer edge. In a strip 40 wide, previous gets
    // 26, save the remaining 14 and next 0.
    saveButton.setBounds (area.removeFromRight (std::min (area.getWidth(), buttonWidth)));
    nextButton.setBounds (area.removeFromRight (std::min (area.getWidth(), buttonWidth)));

    // At 200 wide this is 200 - 78 - 8 = 114: the name spans 30 to 144 and next starts at 148,
    // leaving a gap on both sides.
    const auto nameWidth =
        std::max (0, getWidth() - previousButton.getWidth() - nextButton.getWidth() - saveButton.getWidth() - 2 * gap);
    nameButton.setBounds (previousButton.getRight() + gap, 0, nameWidth, getHeight());
    nameField.setBounds (nameButton.getBounds());
}
} // namespace nq::plugins::ui
