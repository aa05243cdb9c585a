#pragma once

#include "nq/core/Error.h"
#include "nq/services/content/LibraryService.h"
#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace nq::ui
{
/** The lower zone's list of sound sources (instrument plug-ins, downloaded libraries, presets):
    searched, filtered by tag or to favourites, tagged and starred by the user, and turned into a
    new track. Rows index the list of the last refresh. Message thread only. */
class InstrumentBrowser
    : public juce::Component
    , public juce::ListBoxModel
{
public:
    std::function<void (const juce::String& message)> onError;
    std::function<void()> onOpenContentManager;

    explicit InstrumentBrowser (services::LibraryService&);
    ~InstrumentBrowser() override;

    /** Asks the library again with the search text, the tag and the favourites switch. */
    void refresh();
    /** Refills the tag filter, keeping the chosen tag while it still exists. */
    void rebuildTags();
    void setSearchText (const juce::String& text);
    void setTagFilter (const juce::String& tag);
    void setFavouritesOnly (bool on);

    void createTrackForRow (int row);
    void toggleFavourite (int row);
    void showItemMenu (int row);
    void askForTag (int row);
    void report (const core::Result<void>& result);

    const std::vector<services::LibraryItem>& getItems() const noexcept { return items; }
    juce::ListBox& getList() noexcept { return list; }
    juce::Label& getEmptyHint() noexcept { return emptyHint; }
    juce::ComboBox& getTagFilter() noexcept { return tagFilter; }
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    IconButton& getFavouritesButton() noexcept { return favourites; }
    IconButton& getNewTrackButton() noexcept { return newTrack; }
    IconButton& getLibrariesButton() noexcept { return libraries; }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;

private:
    bool isRow (int row) const noexcept { return row >= 0 && row < (int)items.size(); }

    services::LibraryService& library;
    std::vector<services::LibraryItem> items;
    juce::TextEditor searchField;
    juce::ComboBox tagFilter;
    IconButton favourites;
    IconButton newTrack;
    IconButton libraries;
    juce::ListBox list;
    juce::Label emptyHint;
};
} // namespace nq::ui
