/*
 * Declares a page that holds one filter and derives everything it shows from that filter and the
 * processor's library. Two nested components display the results: they keep plain rows or chips
 * that refresh replaces, and hand clicks back through callbacks. The browser is also the list's
 * model and the library's listener, so row selection and library changes both arrive here. The
 * accessors give callers the live controls, not copies.
 */
#pragma once

#include "nq/wave/WaveProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace nq::wave::ui
{
/** The library page: filter the presets by scope, category, tags and words, load one by selecting it,
    mark favourites, and edit or delete your own. Everything is recomputed from the library in refresh. */
class PresetBrowser
    : public juce::Component
    , public juce::ListBoxModel
    , public presets::PresetLibrary::Listener
{
public:
    class Sidebar : public juce::Component
    {
    public:
        // The click action travels with the row, so the sidebar needs no knowledge of scopes or
        // categories. A header carries no action, and its count is not drawn.
        struct Row
        {
            juce::String label;
            int count = 0;
            bool header = false;
            bool selected = false;
            std::function<void()> onClick;
        };
        // The order is the order on screen; paint and mouseDown both walk it from the top to find
        // a row's place.
        std::vector<Row> rows;

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
    };

    class TagCloud : public juce::Component
    {
    public:
        struct Chip
        {
            // Kept untranslated, because the filter compares this text; translation happens on
            // measuring and drawing.
            juce::String tag;
            bool selected = false;
            bool available = false;
            // Written by layOut and read by paint and mouseDown, so it must be renewed whenever
            // the chips or the width change.
            juce::Rectangle<int> bounds;
        };
        std::vector<Chip> chips;
        std::function<void (const juce::String&)> onClick;

        /** Places the chips in rows for a width; returns the height they take. */
        int layOut (int width);
        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
    };

    PresetBrowser (WaveProcessor& processor, std::function<void()> onClose);
    ~PresetBrowser() override;

    const presets::LibraryFilter& getFilter() const noexcept { return filter; }
    // Positions in the library's entry list, in row order, as of the last refresh.
    const std::vector<int>& getShownEntries() const noexcept { return shownEntries; }
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    juce::TextEditor& getTagsField() noexcept { return tagsField; }
    juce::ComboBox& getCategoryBox() noexcept { return categoryBox; }
    juce::TextButton& getFavouriteButton() noexcept { return favouriteButton; }
    juce::TextButton& getDeleteButton() noexcept { return deleteButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::String getNotice() const { return notice.getText(); }
    juce::ListBox& getList() noexcept { return list; }
    Sidebar& getSidebar() noexcept { return *sidebar; }
    TagCloud& getTagCloud() noexcept { return *tagCloud; }

    void setFilter (const presets::LibraryFilter& newFilter);
    void toggleTag (const juce::String& tag);
    std::optional<presets::LibraryEntry> shownEntry (int row) const;
    std::optional<presets::LibraryEntry> currentEntry() const;
    void chooseRow (int row);
    juce::String getRowText (int row) const;
    void commitTags();
    void refresh();

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void libraryChanged() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void()> onClose;

private:
    void updateDetails();
    void commitCategory();
    void deleteClicked();
    void report (const core::Result<void>& result);
    int countFor (const presets::LibraryFilter& f) const;

    WaveProcessor& processor;
    // Not owned: it points into the processor, which therefore has to outlive this page.
    presets::PresetLibrary* library;
    presets::LibraryFilter filter;
    std::vector<int> shownEntries;
    juce::TextEditor searchField;
    std::unique_ptr<Sidebar> sidebar;
    std::unique_ptr<TagCloud> tagCloud;
    juce::ListBox list;
    juce::TextButton closeButton, favouriteButton, deleteButton;
    juce::TextEditor tagsField;
    juce::ComboBox categoryBox;
    juce::Label notice; // why the last change of a preset could not be stored
    // The panel on the right, set in resized and read in paint, so that buttons and drawn text
    // share one origin.
    juce::Rectangle<int> details;
    // True while refresh or updateDetails fills the controls; selectedRowsChanged and
    // commitCategory then return at once.
    bool updating = false;
    // True between the first and second click on the delete button.
    bool confirmDelete = false;
};

/** Tags as shown: each translated, joined by ", ". */
juce::String shownTags (const juce::StringArray& tags);
} // namespace nq::wave::ui
