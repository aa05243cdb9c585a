/*
 * Shows the library's search results as rows and turns clicks on them into library calls. Search
 * text, tag choice and favourites switch feed refresh(), which replaces the row list that painting
 * and the row actions index. Changes to a favourite or a tag go to the library first and are
 * followed by a fresh search; tag edits rebuild the tag filter in between, since the search reads
 * it. Menu and dialog answers come back through callbacks that check whether the browser still
 * exists.
 */
#include "nq/ui/plugins/InstrumentBrowser.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/ui/plugins/FavouriteStars.h"
#include "nq/ui/window/MenuSeam.h"

#include <memory>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{

// A kind outside the three cases gives an empty text, so a row then shows its source with nothing
// before the dot.
juce::String kindText (int kind)
{
    switch (kind)
    {
        case services::LibraryItem::plugin: return TRANS ("Instrument");
        case services::LibraryItem::sfz: return TRANS ("Library");
        case services::LibraryItem::preset: return TRANS ("Preset");
        default: return {};
    }
}
} // namespace

// The tag filter is filled before the first refresh because the search reads its selection. The
// lambdas capture this, which is fine as long as the widgets stay members and die with the
// browser.
InstrumentBrowser::InstrumentBrowser (services::LibraryService& libraryService)
    : library (libraryService), favourites (Icon::star, TRANS ("Show favorites only"), {}),
      newTrack (Icon::instrument, TRANS ("New track with the selected entry (or double-click)"), TRANS ("New Track")),
      libraries (Icon::export_, TRANS ("Content Manager: download free libraries"), TRANS ("Libraries"))
{
    searchField.setTextToShowWhenEmpty (TRANS ("Search: name, vendor, tag (e.g. piano, strings, favorite)"),
                                        theme::textSecondary);
    searchField.onTextChange = [this] { refresh(); };

    tagFilter.setTooltip (TRANS ("Filter by tag"));
    tagFilter.onChange = [this] { refresh(); };

    favourites.setClickingTogglesState (true);
    favourites.onClick = [this] { refresh(); };
    newTrack.onClick = [this] { createTrackForRow (list.getSelectedRow()); };
    libraries.onClick = [this]
    {
        if (onOpenContentManager)
            onOpenContentManager();
    };

    list.setModel (this);
    list.setRowHeight (26);
    list.setColour (juce::ListBox::backgroundColourId, theme::backgroundPanel);
    list.setTooltip (TRANS ("Double-click: new track. Star: favorite. Right-click: tags."));

    emptyHint.setText (TRANS ("Nothing found. The Content Manager downloads libraries, your own "
                              "presets are made by right-clicking an insert > Presets."),
                       juce::dontSendNotification);
    emptyHint.setJustificationType (juce::Justification::centred);
    emptyHint.setColour (juce::Label::textColourId, theme::textSecondary);
    addChildComponent (emptyHint);

    addAndMakeVisible (searchField);
    addAndMakeVisible (tagFilter);
    addAndMakeVisible (favourites);
    addAndMakeVisible (newTrack);
    addAndMakeVisible (libraries);
    addAndMakeVisible (list);
    rebuildTags();
    refresh();
}

// The list holds a plain pointer to its model and is destroyed only after this body, so the
// pointer is taken back while the browser is still whole.
InstrumentBrowser::~InstrumentBrowser() { list.setModel (nullptr); }

void InstrumentBrowser::refresh()
{
    // Id 1 is "All tags" and 0 means nothing is selected; both pass an empty tag. From id 2 on,
    // the item's text is the tag itself.
    const auto tag = tagFilter.getSelectedId() < 2 ? juce::String() : tagFilter.getText();
    // The whole vector is replaced, so references into items and row numbers taken before this
    // line no longer hold.
    items = library.search (searchField.getText(), tag, favourites.getToggleState());
    list.updateContent();
    // The row count may be the same while the entries differ, so the rows are redrawn explicitly.
    list.repaint();
    emptyHint.setVisible (items.empty());
}

void InstrumentBrowser::rebuildTags()
{
    // The choice is remembered by text because ids are positions: with tags "bass, piano", piano
    // has id 3, and once "choir" comes in between it has id 4.
    const auto remembered = tagFilter.getText();
    tagFilter.clear (juce::dontSendNotification);
    tagFilter.addItem (TRANS ("All tags"), 1);
    const auto tags = library.getAllTags();
    for (int i = 0; i < tags.size(); ++i)
        tagFilter.addItem (tags[i], i + 2);
    const auto index = tags.indexOf (remembered);
    // A tag that no longer exists gives index -1 and falls back to id 1. No notification is sent,
    // so the caller must refresh afterwards for the list to follow the new selection.
    tagFilter.setSelectedId (index >= 0 ? index + 2 : 1, juce::dontSendNotification);
}

void InstrumentBrowser::setSearchText (const juce::String& text)
{
    // TextEditor takes a bool here, and dontSendNotification converts to false. onTextChange
    // therefore stays quiet and the search runs once, in the call below.
    searchField.setText (text, juce::dontSendNotification);
    refresh();
}

void InstrumentBrowser::setTagFilter (const juce::String& tag)
{
    // Rebuilding first lets a tag added since the last fill be found. A tag that is not in the
    // filter leaves the previous choice in place.
    rebuildTags();
    for (int i = 0; i < tagFilter.getNumItems(); ++i)
        if (tagFilter.getItemText (i) == tag)
            tagFilter.setSelectedId (tagFilter.getItemId (i), juce::dontSendNotification);
    refresh();
}

void InstrumentBrowser::setFavouritesOnly (bool on)
{
    favourites.setToggleState (on, juce::dontSendNotification);
    refresh();
}

void InstrumentBrowser::visibilityChanged()
{
    // This is called on hiding too. Tags and rows are read again only on showing, since the
    // library may have changed in the meantime.
    if (isVisible())
    {
        rebuildTags();
        refresh();
    }
}

void InstrumentBrowser::createTrackForRow (int row)
{
    // The button passes -1 when nothing is selected. Unlike the other row actions, which return
    // silently, this one tells the user.
    if (!isRow (row))
    {
        if (onError)
            onError (TRANS ("Select an entry in the list first."));
        return;
    }
    if (auto created = library.createTrack (items[(size_t)row].id); !created && onError)
        onError (juce::String::fromUTF8 (created.error().message.c_str()));
}

void InstrumentBrowser::toggleFavourite (int row)
{
    if (!isRow (row))
        return;
    // The reference points into items and is dead once refresh() has replaced the vector, so it
    // must not be used after that call.
    const auto& item = items[(size_t)row];
    report (library.setFavourite (item.id, !item.favourite));
    refresh();
}

void InstrumentBrowser::showItemMenu (int row)
{
    if (!isRow (row))
        return;
    // A copy, because the menu is answered later, when a refresh may have replaced items.
    const auto item = items[(size_t)row];
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("New track with this"));
    menu.addItem (2, item.favourite ? TRANS ("Remove favorite") : TRANS ("Mark as favorite"));
    menu.addItem (3, TRANS ("Add tag..."));
    juce::PopupMenu ownTags;
    // Tag ids start at 100 to stay clear of the fixed entries 1 to 3: the third tag has id 102 and
    // is read back as tags[2].
    for (int i = 0; i < item.tags.size(); ++i)
        ownTags.addItem (100 + i, item.tags[i]);
    menu.addSubMenu (TRANS ("Remove own tag"), ownTags);

    showMenu (std::move (menu), juce::PopupMenu::Options(),
              [browser = juce::Component::SafePointer<InstrumentBrowser> (this), row, item] (int result)
              {
                  // The browser may be gone by the time the answer arrives; 0 means the menu was
                  // dismissed without a choice.
                  if (browser == nullptr || result == 0)
                      return;
                  if (result == 1)
                      browser->createTrackForRow (row);
                  else if (result == 2)
                      browser->toggleFavourite (row);
                  else if (result == 3)
                      browser->askForTag (row);
                  else if (result >= 100 && result - 100 < item.tags.size())
                  {
                      browser->report (browser->library.removeTag (item.id, item.tags[result - 100]));
                      // The removed tag may have been the last of its name, so the filter is
                      // rebuilt before the search uses it.
                      browser->rebuildTags();
                      browser->refresh();
                  }
              });
}

void InstrumentBrowser::askForTag (int row)
{
    if (!isRow (row))
        return;
    // Only the id is kept: it still names the entry if the rows change while the dialog is open.
    const auto id = items[(size_t)row].id;
    auto window = std::make_shared<juce::AlertWindow> (TRANS ("Tag"), TRANS ("New tag for this entry:"),
                                                       juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("tag", {});
    window->addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // the window keeps itself alive through its own callback until that has run
    window->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [window, id, browser = juce::Component::SafePointer<InstrumentBrowser> (this)] (int result) mutable
            {
                if (result == 1 && browser != nullptr)
                {
                    browser->report (browser->library.addTag (id, window->getTextEditorContents ("tag")));
                    browser->rebuildTags();
                    browser->refresh();
                }
                // The lambda is mutable so that its pointer can be dropped here, after the text
                // has been read. The false below leaves deletion to the shared pointer; otherwise
                // the framework would delete the window as well.
                window.reset();
            }),
        false);
}

void InstrumentBrowser::report (const core::Result<void>& result)
{
    // Without an onError handler a failure passes silently. The message is decoded as UTF-8
    // because a juce::String built from a plain char pointer expects ASCII.
    if (!result && onError)
        onError (juce::String::fromUTF8 (result.error().message.c_str()));
}

int InstrumentBrowser::getNumRows() { return (int)items.size(); }

void InstrumentBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask for rows beyond the end of the model.
    if (!isRow (row))
        return;
    const auto& item = items[(size_t)row];
    if (selected)
        g.fillAll (theme::accentSoft);

    g.setFont (15.0f);
    g.setColour (item.favourite ? theme::solo : theme::textDisabled);
    // The star's 24 pixels are the same 24 that listBoxItemClicked() tests; change both together.
    g.drawText (favouriteStar (item.favourite), 0, 0, 24, height, juce::Justification::centred, false);

    const int w = width - 32;
    // Normally the name gets two fifths. For a row 332 wide, w is 300 and n 120, leaving 90 each
    // for source and tags. Below 32 pixels w is negative and jmin picks w itself, so r becomes 0
    // rather than negative: width 12 gives w = -20, n = -20.
    const int n = juce::jmin (w, 2 * w / 5);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.setColour (theme::textPrimary);
    g.drawText (item.name, 28, 0, n, height, juce::Justification::centredLeft, true);

    const int r = w - n;
    const int h = r / 2;
    g.setFont (11.0f);
    g.setColour (theme::textSecondary);
    // The pattern is translated as a whole before the values go in, so a translation can reorder
    // them.
    g.drawText (
        plugins::i18n::format (juce::translate (juce::String (juce::CharPointer_UTF8 ("{kind} \xc2\xb7 {source}"))),
                               { { "kind", kindText (item.kind) }, { "source", item.detail } }),
        28 + n, 0, h, height, juce::Justification::centredLeft, true);
    g.drawText (item.tags.joinIntoString (", "), 28 + n + h, 0, r - h, height, juce::Justification::centredLeft, true);
}

void InstrumentBrowser::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // Tested first, so that a right-click on the star opens the menu instead of toggling the
    // favourite.
    if (e.mods.isPopupMenu())
        showItemMenu (row);
    else if (e.x < 24)
        toggleFavourite (row);
}

void InstrumentBrowser::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { createTrackForRow (row); }

void InstrumentBrowser::paint (juce::Graphics& g) { g.fillAll (theme::backgroundPanel); }

void InstrumentBrowser::resized()
{
    const auto b = getLocalBounds();
    const int width = juce::jmax (0, b.getWidth() - 16);
    const int height = juce::jmax (0, b.getHeight() - 16);
    const int t = juce::jmin (height, 28);
    juce::Rectangle<int> top (b.getX() + 8, b.getY() + 8, width, t);
    // Cuts a strip off the right end of top, never more than is left. In a narrow browser the
    // search field, which gets the remainder, shrinks first: 500 pixels leave 484 inside, the
    // fixed parts take 454 and the field keeps 30.
    auto take = [&top] (int wanted) { return top.removeFromRight (juce::jmin (top.getWidth(), wanted)); };
    libraries.setBounds (take (130));
    take (4);
    newTrack.setBounds (take (120));
    take (4);
    favourites.setBounds (take (28));
    take (4);
    tagFilter.setBounds (take (160));
    take (4);
    searchField.setBounds (top);

    // The gap only uses height that exists: with 30 pixels inside the margins, the top row takes
    // 28, the gap 2 and the list 0.
    const int g = juce::jmin (height - t, 4);
    const juce::Rectangle<int> listArea (b.getX() + 8, b.getY() + 8 + t + g, width, height - t - g);
    list.setBounds (listArea);
    emptyHint.setBounds (listArea.reduced (16));
}
} // namespace nq::ui
