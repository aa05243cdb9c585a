#pragma once

#include "nq/plugins/presets/PresetManager.h"
#include "nq/plugins/ui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::plugins::ui
{
/**
    The compact preset strip of a product window: previous, the current preset's name (opens the preset
    menu), next and save; a name field covers the name while a preset is being saved.
*/
class PresetBar
    : public juce::Component
    , private presets::PresetManager::Listener
    , private juce::Timer
{
public:
    explicit PresetBar (presets::PresetManager& manager);
    ~PresetBar() override;

    /** Shows the current name or "(no preset)"; " *" marks a name that matches no preset in the list. */
    void refresh();
    /** Shows a failed save or load in place of the preset's name, with its reason; success shows nothing. */
    void showFailure (const core::Result<void>& result);

    /** Opens the name field with the current name selected, for the user to type a new preset's name. */
    void beginSave();

    /** Saves under the name field's text and hides the field; a failure shows on the name button. */
    void commitSave();

    /** Hides the name field without saving. */
    void cancelSave();

    juce::TextEditor& getNameEditor() noexcept { return nameField; }
    juce::String getDisplayedName() const { return nameButton.getButtonText(); }

    /** The preset menu: presets under their category headers, then "Open preset folder...". */
    juce::PopupMenu buildMenu() const;
    void handleMenuResult (int id);
    void showMenu();

    IconButton& getPreviousButton() noexcept { return previousButton; }
    IconButton& getNextButton() noexcept { return nextButton; }
    IconButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getNameButton() noexcept { return nameButton; }

    static constexpr int openFolderItem = -2;

    void resized() override;

private:
    void presetChanged() override;
    void timerCallback() override;

    presets::PresetManager& manager;
    IconButton previousButton, nextButton, saveButton;
    juce::TextButton nameButton;
    juce::TextEditor nameField;
    juce::String shownName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace nq::plugins::ui
