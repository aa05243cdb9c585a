/*
 * Runs the preset page as a loop: input changes the filter or asks the library for something, and
 * refresh rebuilds the list, sidebar, tag chips and details from the library. Search text, sidebar
 * rows and chips write to the filter and call refresh directly. Edits to a stored preset go to the
 * library or the preset manager, whose result is passed to report, while libraryChanged handles
 * what the library announces. The updating flag is up while controls are being filled, so their
 * callbacks load and store nothing. The details follow the library's current entry, which the
 * filter may have hidden from the list.
 */
#include "nq/wave/ui/PresetBrowser.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::wave::ui
{
namespace
{
namespace theme = plugins::ui::theme;
using presets::LibraryEntry;
using presets::LibraryFilter;

/** Restores a flag on leaving, so a nested refresh keeps the outer one's guard. */
struct FlagScope
{
    FlagScope (bool& f) : flag (f), previous (f) { flag = true; }
    ~FlagScope() { flag = previous; }
    bool& flag;
    bool previous;
};
} // namespace

// Translation is for display and has to be undone when the text comes back from tagsField;
// commitTags does that.
juce::String shownTags (const juce::StringArray& tags)
{
    juce::StringArray translated;
    for (const auto& tag : tags)
        translated.add (juce::translate (tag));
    return translated.joinIntoString (", ");
}

// The callbacks capture this, which is fine because the controls holding them are members and go
// with the browser. Controls added with addChildComponent start hidden and wait for updateDetails
// to show them for a user preset.
PresetBrowser::PresetBrowser (WaveProcessor& owner, std::function<void()> closeAction)
    : onClose (std::move (closeAction)), processor (owner), library (&owner.getPresetLibrary()),
      sidebar (std::make_unique<Sidebar>()), tagCloud (std::make_unique<TagCloud>())
{
    setOpaque (true);
    setWantsKeyboardFocus (true);

    searchField.setTextToShowWhenEmpty (juce::translate ("Search presets"), theme::textSecondary);
    searchField.setTooltip (juce::translate ("Finds words in the name, the category and the tags"));
    searchField.onTextChange = [this]
    {
        filter.search = searchField.getText();
        refresh();
    };
    searchField.onEscapeKey = [this]
    {
        // The silent setText keeps onTextChange from running as well, so clearing the search costs
        // one refresh, not two.
        searchField.setText ({}, juce::dontSendNotification);
        filter.search = {};
        refresh();
    };
    searchField.onReturnKey = [this] { list.grabKeyboardFocus(); };
    addAndMakeVisible (searchField);

    addAndMakeVisible (*sidebar);
    tagCloud->onClick = [this] (const juce::String& tag) { toggleTag (tag); };
    addAndMakeVisible (*tagCloud);

    list.setModel (this);
    list.setRowHeight (22);
    list.setColour (juce::ListBox::backgroundColourId, theme::backgroundInput);
    list.setColour (juce::ListBox::outlineColourId, theme::borderSubtle);
    list.setOutlineThickness (1);
    addAndMakeVisible (list);

    closeButton.setButtonText (juce::translate ("Close"));
    closeButton.setTooltip (juce::translate ("Back to the instrument"));
    closeButton.onClick = [this]
    {
        // Tested at click time because onClose is public and may be empty or replaced after
        // construction.
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    favouriteButton.setTooltip (juce::translate ("Remember this preset as a favourite"));
    favouriteButton.onClick = [this]
    {
        if (const auto entry = currentEntry())
            report (library->setFavourite (entry->index, !entry->favourite));
    };
    addAndMakeVisible (favouriteButton);

    tagsField.setTextToShowWhenEmpty (juce::translate ("Tags, separated by commas"), theme::textSecondary);
    tagsField.setTooltip (juce::translate ("Tags of your own preset: type them separated by commas, then press Enter"));
    tagsField.onReturnKey = [this] { commitTags(); };
    addChildComponent (tagsField);

    categoryBox.setTooltip (juce::translate ("Category of your own preset"));
    categoryBox.onChange = [this] { commitCategory(); };
    addChildComponent (categoryBox);

    deleteButton.onClick = [this] { deleteClicked(); };
    addChildComponent (deleteButton);

    notice.setJustificationType (juce::Justification::topLeft);
    notice.setColour (juce::Label::textColourId, theme::textSecondary);
    addAndMakeVisible (notice);

    // Registered once the controls are set up, since a library change leads straight into refresh,
    // which touches nearly all of them.
    library->addListener (this);
    refresh();
}

PresetBrowser::~PresetBrowser()
{
    // The library belongs to the processor and lives on after the page, so it must drop its
    // pointer to this listener. The list likewise holds a plain pointer to its model, which is
    // this object.
    library->removeListener (this);
    list.setModel (nullptr);
}

void PresetBrowser::setFilter (const LibraryFilter& newFilter)
{
    filter = newFilter;
    // The field has to show the new words, but without notification: onTextChange would start a
    // refresh of its own before the one below.
    if (searchField.getText() != filter.search)
        searchField.setText (filter.search, juce::dontSendNotification);
    refresh();
}

void PresetBrowser::toggleTag (const juce::String& tag)
{
    // Both contains and removeString compare case-sensitively by default, so a tag must arrive in
    // the library's spelling, untranslated, as the chips hold it.
    if (filter.tags.contains (tag))
        filter.tags.removeString (tag);
    else
        filter.tags.add (tag);
    refresh();
}

// Goes from row to position to entry: with shownEntries { 2, 5, 9 }, row 1 gives library entry 5
// and row 3 gives nullopt. The result is a copy, so it stays usable when a later call changes the
// library.
std::optional<LibraryEntry> PresetBrowser::shownEntry (int row) const
{
    if (row < 0 || row >= static_cast<int> (shownEntries.size()))
        return std::nullopt;
    const auto position = shownEntries[static_cast<size_t> (row)];
    const auto& entries = library->getEntries();
    // The positions date from the last refresh, and the library may have become shorter since
    // then.
    if (position < 0 || position >= static_cast<int> (entries.size()))
        return std::nullopt;
    return entries[static_cast<size_t> (position)];
}

// The library's current number is used here as a position in getEntries, while selectedRowsChanged
// compares it with an entry's index. The page therefore relies on index and position being the
// same number.
std::optional<LibraryEntry> PresetBrowser::currentEntry() const
{
    const int position = library->getCurrentEntry();
    const auto& entries = library->getEntries();
    if (position < 0 || position >= static_cast<int> (entries.size()))
        return std::nullopt;
    return entries[static_cast<size_t> (position)];
}

// Loads even when the row is already the current preset, unlike selectedRowsChanged, which skips
// that case.
void PresetBrowser::chooseRow (int row)
{
    if (const auto entry = shownEntry (row))
        (void)library->load (entry->index);
}

juce::String PresetBrowser::getRowText (int row) const
{
    const auto entry = shownEntry (row);
    if (!entry)
        return {};
    return entry->name + " | " + juce::translate (entry->category) + " | " + shownTags (entry->tags);
}

// Runs a complete find. One refresh does this for the scopes, the categories and the unselected
// tags, so its cost grows with the number of categories and tags.
int PresetBrowser::countFor (const LibraryFilter& f) const { return static_cast<int> (library->find (f).size()); }

// The filter must be up to date before the call. shownEntries is renewed first because the list
// asks getNumRows for its size and the footer prints it.
void PresetBrowser::refresh()
{
    // selectRow and deselectAllRows below call back into selectedRowsChanged; without the guard a
    // mere refresh could load a preset.
    FlagScope guard (updating);
    shownEntries = library->find (filter);

    std::vector<Sidebar::Row> rows;
    rows.push_back ({ juce::translate ("Library"), 0, true, false, {} });
    // The position in this array is the scope number stored in the filter, so the order must agree
    // with what the library's find expects.
    const char* scopes[] { "All presets", "Factory", "Your own", "Favourites" };
    for (int scope = 0; scope < 4; ++scope)
    {
        auto copy = filter;
        // Changing one field of a copy makes the count say what a click would show: with "bass" in
        // the search, the count beside "Favourites" covers just the favourites that match "bass".
        copy.scope = scope;
        rows.push_back ({ juce::translate (scopes[scope]), countFor (copy), false, filter.scope == scope,
                          [this, scope]
                          {
                              filter.scope = scope;
                              refresh();
                          } });
    }
    rows.push_back ({ juce::translate ("Category"), 0, true, false, {} });
    {
        auto copy = filter;
        copy.category = {};
        rows.push_back ({ juce::translate ("All categories"), countFor (copy), false, filter.category.isEmpty(),
                          [this]
                          {
                              filter.category = {};
                              refresh();
                          } });
    }
    for (const auto& category : library->getCategories())
    {
        auto copy = filter;
        copy.category = category;
        rows.push_back ({ juce::translate (category), countFor (copy), false, filter.category == category,
                          [this, category]
                          {
                              // A second click on the chosen category clears it, with the same
                              // effect as "All categories".
                              filter.category = filter.category == category ? juce::String() : category;
                              refresh();
                          } });
    }
    sidebar->rows = std::move (rows);
    sidebar->repaint();

    std::vector<TagCloud::Chip> chips;
    for (const auto& tag : library->getTags())
    {
        const bool selected = filter.tags.contains (tag);
        // A selected tag stays available even if nothing matches, so it can be switched off again.
        // Another tag counts as available if adding it to the present filter leaves at least one
        // preset.
        bool available = selected;
        if (!available)
        {
            auto copy = filter;
            copy.tags.add (tag);
            available = countFor (copy) > 0;
        }
        chips.push_back ({ tag, selected, available, {} });
    }
    tagCloud->chips = std::move (chips);
    // The new chips have empty bounds and could be neither drawn nor hit until they are laid out.
    tagCloud->layOut (tagCloud->getWidth());
    tagCloud->repaint();

    list.updateContent();
    const int current = library->getCurrentEntry();
    // Turns a library position back into a row: for current entry 5 and shownEntries { 2, 5, 9 }
    // the result is row 1. If the filter hides the current preset, no row is selected, though the
    // preset stays loaded.
    const auto found = std::find (shownEntries.begin(), shownEntries.end(), current);
    if (current >= 0 && found != shownEntries.end())
        list.selectRow (static_cast<int> (found - shownEntries.begin()), true, true);
    else
        list.deselectAllRows();
    list.repaint();

    updateDetails();
    // Called by hand because the page size has not changed, yet new chips can take more or fewer
    // rows and so move the top of the list.
    resized();
    repaint();
}

void PresetBrowser::updateDetails()
{
    const auto entry = currentEntry();
    favouriteButton.setEnabled (entry.has_value());
    favouriteButton.setButtonText (entry && entry->favourite ? juce::translate ("Remove from favourites")
                                                             : juce::translate ("Add to favourites"));
    const bool own = entry && !entry->factory;
    tagsField.setVisible (own);
    categoryBox.setVisible (own);
    deleteButton.setVisible (own);
    deleteButton.setButtonText (confirmDelete ? juce::translate ("Click again to delete")
                                              : juce::translate ("Delete preset"));
    if (!own)
        return;

    // While the user is typing, a refresh from elsewhere must not overwrite the unfinished text.
    if (!tagsField.hasKeyboardFocus (true))
        tagsField.setText (shownTags (entry->tags), juce::dontSendNotification);
    // Needed here as well as in refresh, because deleteClicked calls this method directly.
    FlagScope guard (updating);
    categoryBox.clear (juce::dontSendNotification);
    const auto categories = library->getCategories();
    // Ids are the category index plus one, since a ComboBox uses 0 for "nothing selected".
    // commitCategory subtracts the one again.
    for (int i = 0; i < categories.size(); ++i)
        categoryBox.addItem (juce::translate (categories[i]), i + 1);
    const int position = categories.indexOf (entry->category);
    if (position >= 0)
        categoryBox.setSelectedId (position + 1, juce::dontSendNotification);
}

// Brings typed words back to the library's spelling, so that filters and translations still find
// them: if "Warm" is known, "warm" or its translated form is stored as "Warm". A word that matches
// no known tag is kept as typed and becomes a new tag.
void PresetBrowser::commitTags()
{
    const auto entry = currentEntry();
    if (!entry)
        return;
    const auto known = library->getTags();
    juce::StringArray tags;
    for (const auto& typed : presets::PresetLibrary::parseTags (tagsField.getText()))
    {
        auto spelling = typed;
        for (const auto& tag : known)
            if (typed.equalsIgnoreCase (tag) || typed.equalsIgnoreCase (juce::translate (tag)))
                spelling = tag;
        tags.add (spelling);
    }
    report (library->setUserTags (entry->index, tags));
}

void PresetBrowser::commitCategory()
{
    const auto entry = currentEntry();
    const int id = categoryBox.getSelectedId();
    if (updating || !entry || id <= 0)
        return;
    const auto categories = library->getCategories();
    // The list is fetched afresh, so the id is checked against its present length; id 3 stands for
    // categories[2].
    if (id - 1 < categories.size())
        report (library->setUserCategory (entry->index, categories[id - 1]));
}

// Deleting takes two clicks: the first sets confirmDelete and changes the button text, the second
// deletes.
void PresetBrowser::deleteClicked()
{
    const auto entry = currentEntry();
    if (!entry || entry->factory)
        return;
    if (!confirmDelete)
    {
        confirmDelete = true;
        updateDetails();
        return;
    }
    confirmDelete = false;
    report (processor.getPresetManager().deleteUserPreset (entry->index));
}

// Success writes an empty text, which also removes the message of an earlier failure.
void PresetBrowser::report (const core::Result<void>& result)
{
    notice.setText (result ? juce::String() : juce::String::fromUTF8 (result.error().message.c_str()),
                    juce::dontSendNotification);
}

int PresetBrowser::getNumRows() { return static_cast<int> (shownEntries.size()); }

void PresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // Matches the 26 pixel star column of paintListBoxItem: x from 0 to 25 toggles the favourite,
    // anything further right is left to normal row selection.
    if (event.x > 25)
        return;
    if (const auto entry = shownEntry (row))
        report (library->setFavourite (entry->index, !entry->favourite));
}

void PresetBrowser::selectedRowsChanged (int row)
{
    // Row is -1 when the selection has been cleared, and updating means that refresh moved the
    // selection, not the user.
    if (updating || row < 0)
        return;
    const auto entry = shownEntry (row);
    if (!entry || entry->index == library->getCurrentEntry())
        return;
    (void)library->load (entry->index);
}

void PresetBrowser::libraryChanged()
{
    // A pending delete belongs to the state before the change, so the button goes back to asking
    // for a first click.
    confirmDelete = false;
    refresh();
}

void PresetBrowser::visibilityChanged()
{
    if (!isVisible())
        return;
    refresh();
    // refresh selects without scrolling, so that the list does not jump during filtering; when the
    // page opens, the selected row is brought into view here.
    list.scrollToEnsureRowIsOnscreen (list.getSelectedRow());
}

// Width goes to the sidebar first, then to the details, and the list gets the rest. At 1000 by
// 600, cw is 984, the sidebar 176, r 800, the details 232 from x 760, and the list 560 from x 192.
// At width 300, r is 100, the details take all of it and the list shrinks to 0.
void PresetBrowser::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int cw = std::max (W - 16, 0);
    const int ch = std::max (H - 12, 0);
    const int sw = std::min (cw, 176);
    searchField.setBounds (8, 6, sw, std::min (24, ch));
    const int sideTop = 6 + std::min (24, ch) + 2;
    sidebar->setBounds (8, sideTop, sw, std::max (6 + ch - sideTop, 0));

    const int g = std::min (cw - sw, 8);
    const int r = cw - sw - g;
    const int dw = std::min (r, 232);
    details = { 8 + cw - dw, 6, dw, ch };
    const int mx = 8 + sw + g;
    const int mw = std::max (r - dw - std::min (r - dw, 8), 0);

    closeButton.setBounds (details.getRight() - 78, 14, 68, 22);
    const int ix = details.getX() + 10;
    const int iw = std::max (dw - 20, 0);
    // The 182 keeps the buttons below the text that paint draws from the same top: name 22,
    // category 18, tags 40, heading 16 and four macros of 19 make 172, leaving a gap of 10. Change
    // both places together.
    int y = 14 + std::min (std::max (ch - 16, 0), 182);
    favouriteButton.setBounds (ix, y, iw, 24);
    y += 24 + 8;
    tagsField.setBounds (ix, y, iw, 24);
    y += 24 + 6;
    categoryBox.setBounds (ix, y, iw, 22);
    y += 22 + 6;
    deleteButton.setBounds (ix, y, iw, 22);
    y += 22 + 6;
    notice.setBounds (ix, y, iw, std::clamp (details.getBottom() - y - 6, 0, 64)); // above the product mark

    // The chips decide their own height for this width, and the list starts 6 pixels below them: a
    // cloud of 44 puts listTop at 56.
    const int cloudHeight = std::min (tagCloud->layOut (mw), ch);
    tagCloud->setBounds (mx, 6, mw, cloudHeight);
    const int listTop = 6 + cloudHeight + 6;
    list.setBounds (mx, listTop, mw, std::max (6 + ch - listTop, 0));
}
} // namespace nq::wave::ui
