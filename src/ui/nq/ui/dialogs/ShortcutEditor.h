#pragma once

#include "nq/ui/window/Commands.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
/** The "Keyboard Commands" dialog's content: every command with its category and keys, a search,
    recording and removing keys and restoring defaults. Works on the window's bindings directly,
    so every change is in force and stored at once. Message thread only. */
class ShortcutEditor
    : public juce::Component
    , private juce::ListBoxModel
{
public:
    /** Opens a new dialog, modal to the application; it deletes itself when closed. */
    static void show (KeyBindings&);

    explicit ShortcutEditor (KeyBindings&);
    ~ShortcutEditor() override;

    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    std::optional<Command> selectedCommand() const;
    void refreshDetails();
    void selectCommand (Command);
    void setSearchText (const juce::String&);
    void applyFilter();
    /** Waits for the next key press to add it to the selected command. */
    void startCapture();
    void removeSelectedKey();
    void resetSelected();
    void resetEverything();

    // For tests and the dialog
    bool isCapturing() const noexcept { return capturing; }
    const std::vector<Command>& getRows() const noexcept { return rows; }
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    juce::ListBox& getCommandList() noexcept { return commandList; }
    juce::ListBox& getKeyList() noexcept { return keyList; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::TextButton& getAddKeyButton() noexcept { return addKeyButton; }
    juce::TextButton& getRemoveKeyButton() noexcept { return removeKeyButton; }
    juce::TextButton& getDefaultButton() noexcept { return defaultButton; }
    juce::TextButton& getResetAllButton() noexcept { return resetAllButton; }

private:
    /** The selected command's keys. */
    class KeyListModel : public juce::ListBoxModel
    {
    public:
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

        juce::Array<juce::KeyPress> keys;
    };

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    void endCapture();
    void setStatus (const juce::String&);

    KeyBindings& bindings;
    std::vector<Command> rows;
    bool capturing = false;
    juce::TextEditor searchField;
    juce::ListBox commandList;
    juce::Label titleLabel;
    KeyListModel keyListModel;
    juce::ListBox keyList;
    juce::TextButton addKeyButton, removeKeyButton, defaultButton, resetAllButton;
    juce::Label statusLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShortcutEditor)
};
} // namespace nq::ui
