/*
 * Shows a searchable list of commands beside the keys of the selected one, and edits those keys
 * directly in the shared key bindings. The search decides which commands are in rows, and the
 * selected row number is an index into them, so rows and list box must be updated together. Adding
 * a key is a two-step affair: startCapture arms the editor and takes the focus, and the next key
 * press or a change of selection disarms it. Every edit ends in refreshDetails, which copies the
 * keys out of the bindings again and repaints both lists.
 */
#include "nq/ui/dialogs/ShortcutEditor.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;
using plugins::i18n::format;

namespace
{
constexpr int editorMargin = 16, rowHeight = 28, editorGap = 4, columnGap = 16, resetAllWidth = 200,
              keyListHeight = 110, listRowHeight = 24;

juce::String addKeyText() { return TRANS ("Add Key..."); }
} // namespace

void ShortcutEditor::show (KeyBindings& bindings)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Keyboard Commands");
    options.dialogBackgroundColour = theme::backgroundBase;
    options.content.setOwned (new ShortcutEditor (bindings));
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.launchAsync();
}

ShortcutEditor::ShortcutEditor (KeyBindings& keyBindings) : bindings (keyBindings)
{
    searchField.setTextToShowWhenEmpty (TRANS ("Search command or key, e.g. Zoom or Ctrl+D"), theme::textSecondary);
    searchField.onTextChange = [this] { applyFilter(); };
    addAndMakeVisible (searchField);

    for (auto* list : { &commandList, &keyList })
    {
        list->setRowHeight (listRowHeight);
        list->setColour (juce::ListBox::backgroundColourId, theme::backgroundPanel);
        addAndMakeVisible (*list);
    }
    commandList.setModel (this);
    commandList.setTooltip (TRANS ("Double-click: record a new key for this command"));
    keyList.setModel (&keyListModel);

    titleLabel.setFont (juce::Font (15.0f, juce::Font::bold));
    addAndMakeVisible (titleLabel);

    addKeyButton.setButtonText (addKeyText());
    addKeyButton.setTooltip (TRANS ("Then press the key you want (with Ctrl, Alt, Shift); Esc cancels"));
    addKeyButton.onClick = [this] { startCapture(); };
    removeKeyButton.setButtonText (TRANS ("Remove Key"));
    removeKeyButton.setTooltip (TRANS ("Remove the selected key from this command"));
    removeKeyButton.onClick = [this] { removeSelectedKey(); };
    defaultButton.setButtonText (TRANS ("Default"));
    defaultButton.setTooltip (TRANS ("Give this command its default keys again"));
    defaultButton.onClick = [this] { resetSelected(); };
    resetAllButton.setButtonText (TRANS ("Reset all to the default layout"));
    resetAllButton.setTooltip (TRANS ("Discards every change of your own and loads the default key layout"));
    resetAllButton.onClick = [this] { resetEverything(); };
    for (auto* button : { &addKeyButton, &removeKeyButton, &defaultButton, &resetAllButton })
        addAndMakeVisible (*button);

    statusLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    statusLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (statusLabel);

    // Needed for startCapture: without it the editor could not take the focus and would miss the
    // key to record.
    setWantsKeyboardFocus (true);
    // The rows have to exist before the first one can be selected, and the details depend on that
    // selection.
    applyFilter();
    commandList.selectRow (0);
    refreshDetails();
    setSize (720, 520);
}

ShortcutEditor::~ShortcutEditor()
{
    // Detaches the models before the members are destroyed, so that neither list can call into one
    // that is already gone.
    commandList.setModel (nullptr);
    keyList.setModel (nullptr);
}

void ShortcutEditor::resized()
{
    auto area = getLocalBounds().reduced (editorMargin);
    auto bottom = area.removeFromBottom (rowHeight);
    resetAllButton.setBounds (bottom.removeFromRight (resetAllWidth));

    // At 720 pixels wide, 688 remain inside the margins; three fifths make the left column 412,
    // and after the gap of 16 the right one gets 260.
    auto left = area.removeFromLeft (area.getWidth() * 3 / 5);
    searchField.setBounds (left.removeFromTop (rowHeight));
    left.removeFromTop (editorGap);
    commandList.setBounds (left);

    area.removeFromLeft (columnGap);
    titleLabel.setBounds (area.removeFromTop (rowHeight));
    keyList.setBounds (area.removeFromTop (keyListHeight));
    area.removeFromTop (editorGap);
    for (auto* button : { &addKeyButton, &removeKeyButton, &defaultButton })
    {
        button->setBounds (area.removeFromTop (rowHeight));
        area.removeFromTop (editorGap);
    }
    statusLabel.setBounds (area);
}

// Answers nothing when no row is selected or when the list box still holds a row number beyond the
// current rows.
std::optional<Command> ShortcutEditor::selectedCommand() const
{
    const auto row = commandList.getSelectedRow();
    if (row < 0 || row >= static_cast<int> (rows.size()))
        return std::nullopt;
    return rows[static_cast<size_t> (row)];
}

void ShortcutEditor::refreshDetails()
{
    const auto command = selectedCommand();
    // The key list paints from this copy, so it must be refreshed after every change to the
    // bindings or the selection; with no command it is empty.
    keyListModel.keys = command ? bindings.keysFor (*command) : juce::Array<juce::KeyPress>();
    keyList.updateContent();
    keyList.repaint();
    // The command list shows shortcuts and marks changed commands too, so an edit to the keys
    // alters its rows as well.
    commandList.repaint();

    titleLabel.setText (command ? commandName (*command) : TRANS ("No command selected"), juce::dontSendNotification);
    addKeyButton.setEnabled (command.has_value());
    removeKeyButton.setEnabled (command.has_value() && !keyListModel.keys.isEmpty());
    defaultButton.setEnabled (command.has_value() && !bindings.isDefault (*command));
}

void ShortcutEditor::selectCommand (Command command)
{
    const auto it = std::find (rows.begin(), rows.end(), command);
    // A command hidden by the current search is not in rows; the selection then stays as it was.
    if (it != rows.end())
    {
        const auto row = static_cast<int> (it - rows.begin());
        commandList.selectRow (row);
        commandList.scrollToEnsureRowIsOnscreen (row);
    }
    refreshDetails();
}

void ShortcutEditor::setSearchText (const juce::String& text)
{
    searchField.setText (text, true);
    // The text field posts its change callback as a message for later; filtering here as well
    // makes the rows right as soon as this returns.
    applyFilter();
}

void ShortcutEditor::applyFilter()
{
    const auto search = searchField.getText().trim();
    // Must be read before the rows are cleared, as the selected row number has a meaning only in
    // the old rows.
    const auto before = selectedCommand();

    rows.clear();
    for (const auto& row : allCommands())
    {
        // All keys of a command are joined into one text, so a search can hit any of them, or just
        // a part of one.
        juce::String keyText;
        for (const auto& key : bindings.keysFor (row.command))
            keyText << describeKey (key) << " ";
        if (search.isEmpty() || commandName (row.command).containsIgnoreCase (search) ||
            commandCategory (row.command).containsIgnoreCase (search) || keyText.containsIgnoreCase (search))
            rows.push_back (row.command);
    }

    commandList.updateContent();
    commandList.repaint();
    // Follows the command, not the row number: one that moves from row 12 to row 2 under a new
    // search stays selected.
    if (before)
    {
        const auto it = std::find (rows.begin(), rows.end(), *before);
        if (it != rows.end())
        {
            const auto row = static_cast<int> (it - rows.begin());
            commandList.selectRow (row);
            commandList.scrollToEnsureRowIsOnscreen (row);
        }
    }
    // Called even if the row number did not change, because the same row may now hold another
    // command.
    refreshDetails();
}

void ShortcutEditor::startCapture()
{
    if (!selectedCommand())
        return;
    capturing = true;
    addKeyButton.setButtonText (TRANS ("Press a key... (Esc cancels)"));
    setStatus (TRANS ("Now press the key, with Ctrl, Alt or Shift if you like."));
    // The click left the focus on the button or the list; the next key press has to arrive in
    // keyPressed of this component.
    grabKeyboardFocus();
}

void ShortcutEditor::endCapture()
{
    capturing = false;
    addKeyButton.setButtonText (addKeyText());
}

bool ShortcutEditor::keyPressed (const juce::KeyPress& pressed)
{
    // Outside a capture the key is passed on, so other handlers still get it. During one, every
    // path returns true and the key triggers nothing else.
    if (!capturing)
        return false;
    // Disarms before anything else, so that each early return below leaves the editor out of
    // capture.
    endCapture();

    const auto mods = pressed.getModifiers().withoutMouseButtons();
    // Only Esc on its own cancels; with Ctrl, Alt or Shift it can be recorded like any other key.
    if (pressed.getKeyCode() == juce::KeyPress::escapeKey && !mods.isAnyModifierKeyDown())
    {
        setStatus (TRANS ("Cancelled."));
        return true;
    }
    const auto command = selectedCommand();
    if (!command)
        return true;

    // Keeps the key code and modifiers but drops the typed character, so that the binding does not
    // depend on the text the key produced.
    const juce::KeyPress recorded (pressed.getKeyCode(), mods, 0);
    auto list = bindings.keysFor (*command);
    if (list.contains (recorded))
    {
        setStatus (format (TRANS ("{key} already belongs to this command."), { { "key", describeKey (recorded) } }));
        return true;
    }
    list.add (recorded);
    // A key belongs to one command at a time here: setKeys reports the commands that lost it, and
    // each gets a line of its own in the status.
    const auto losers = bindings.setKeys (*command, list);

    auto status = format (TRANS (juce::String::fromUTF8 ("{key} \xe2\x86\x92 {command}.")),
                          { { "key", describeKey (recorded) }, { "command", commandName (*command) } });
    for (const auto loser : losers)
        status << "\n"
               << format (TRANS ("Previously on \"{command}\", removed there."),
                          { { "command", commandName (loser) } });
    setStatus (status);
    // Updates the display without running the search again, so the rows stay as they were filtered
    // until the search text changes.
    refreshDetails();
    return true;
}

void ShortcutEditor::removeSelectedKey()
{
    const auto command = selectedCommand();
    if (!command)
        return;
    auto list = bindings.keysFor (*command);
    if (list.isEmpty())
        return;
    // With no key selected the row is -1 and the first key is taken; a row beyond the end is
    // pulled back to the last one. The list is known not to be empty, so the range is valid.
    const auto index = juce::jlimit (0, list.size() - 1, juce::jmax (0, keyList.getSelectedRow()));
    const auto removed = list.removeAndReturn (index);
    bindings.setKeys (*command, list);
    setStatus (format (TRANS ("{key} is now free."), { { "key", describeKey (removed) } }));
    refreshDetails();
}

void ShortcutEditor::resetSelected()
{
    const auto command = selectedCommand();
    if (!command)
        return;
    bindings.resetToDefault (*command);
    setStatus (format (TRANS ("{command}: default restored."), { { "command", commandName (*command) } }));
    refreshDetails();
}

void ShortcutEditor::resetEverything()
{
    bindings.resetAll();
    setStatus (TRANS ("All commands are back on the default key layout."));
    refreshDetails();
}

void ShortcutEditor::setStatus (const juce::String& text) { statusLabel.setText (text, juce::dontSendNotification); }

int ShortcutEditor::getNumRows() { return static_cast<int> (rows.size()); }

void ShortcutEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The list box may also ask for rows below the last entry, to paint the empty space.
    if (row < 0 || row >= static_cast<int> (rows.size()))
        return;
    const auto command = rows[static_cast<size_t> (row)];
    if (selected)
        g.fillAll (theme::accentSoft);

    g.setColour (theme::textSecondary);
    g.setFont (juce::Font (12.0f));
    g.drawText (commandCategory (command), 8, 0, 90, height, juce::Justification::centredLeft, true);

    g.setColour (theme::textPrimary);
    // Bold marks a command whose keys differ from the default.
    g.setFont (juce::Font (13.0f, bindings.isDefault (command) ? juce::Font::plain : juce::Font::bold));
    // The name ends 130 pixels before the right edge and the shortcut starts at 125, so they
    // cannot overlap. In a row 412 wide, the name covers 100 to 282 and the shortcut 287 to 404.
    g.drawText (commandName (command), 100, 0, width - 230, height, juce::Justification::centredLeft, true);

    g.setColour (theme::textSecondary);
    g.drawText (bindings.shortcutText (command), width - 125, 0, 117, height, juce::Justification::centredRight, true);
}

void ShortcutEditor::selectedRowsChanged (int)
{
    // A capture belongs to the command it was started for; ending it here keeps the next key from
    // landing on the newly selected one.
    endCapture();
    refreshDetails();
}

// The first click of the pair has already selected the row, so the capture applies to the command
// under the mouse.
void ShortcutEditor::listBoxItemDoubleClicked (int, const juce::MouseEvent&) { startCapture(); }

int ShortcutEditor::KeyListModel::getNumRows() { return keys.size(); }

void ShortcutEditor::KeyListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Guards against rows past the end, as in the command list.
    if (row < 0 || row >= keys.size())
        return;
    if (selected)
        g.fillAll (theme::accentSoft);
    g.setColour (theme::textPrimary);
    g.setFont (juce::Font (13.0f));
    g.drawText (describeKey (keys.getReference (row)), 8, 0, width - 16, height, juce::Justification::centredLeft,
                true);
}
} // namespace nq::ui
