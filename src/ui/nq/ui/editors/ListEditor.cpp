/*
 * Shows the notes of one MIDI clip as an editable table and writes changes back through the clip
 * service. reload() fetches the clip, sorts a copy of its notes and decides whether the table or
 * the hint is visible; each row number is an index into that sorted copy. A cell edit runs from
 * the label through editCell to the service and ends in another reload, as does a deletion.
 * Changes made elsewhere arrive through the listener and take the same path, so the service stays
 * the source of truth and row numbers hold only until the next reload.
 */
#include "nq/ui/editors/ListEditor.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/plugins/i18n/NoteName.h"

#include <algorithm>
#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;
using plugins::i18n::format;

namespace
{
/** A table cell's label, knowing which cell it shows. A press selects its row as a press on the
    row would, since the label takes the mouse for its double-click editing. */
class CellLabel : public juce::Label
{
public:
    // Both are rewritten by refreshComponentForCell, because the table reuses a label for other
    // cells while scrolling.
    int row = 0;
    int column = 0;
    std::function<void (int row, const juce::ModifierKeys&)> onPressed;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (onPressed)
            onPressed (row, e.mods);
        juce::Label::mouseDown (e);
    }
};

// In beats. Shorter typed lengths are raised to this, so 0.01 becomes about 0.021.
constexpr double shortestLength = 1.0 / 48.0;

// The separate test for empty text is needed, since containsOnly is also true for an empty string.
bool isDigits (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789"); }

/** A digits-only text as a number, large values held at a bound so that no digit count overflows. */
int boundedNumber (const juce::String& digits, int bound)
{
    // Leading zeros do not count as size: "00064" is 64. Five or more significant digits go
    // straight to the bound, which is right only for bounds below 10000; the callers use 100, 127
    // and 128.
    const auto significant = digits.trimCharactersAtStart ("0");
    return significant.length() > 4 ? bound : std::min (significant.getIntValue(), bound);
}
} // namespace

ListEditor::ListEditor (services::MidiClipService& midiClipsToUse, services::TimelineService& timelineToUse)
    : midiClips (midiClipsToUse), timeline (timelineToUse),
      deleteButton (Icon::trash, TRANS ("Delete selected notes (Del)"), {})
{
    titleLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    // The parts are added hidden, and the reload at the end of the constructor shows those that
    // fit the state.
    addChildComponent (titleLabel);
    deleteButton.onClick = [this] { deleteSelected(); };
    addChildComponent (deleteButton);
    addChildComponent (noteTable);
    addChildComponent (emptyLabel);

    auto& header = noteTable.getHeader();
    header.addColumn (TRANS ("Position"), positionColumn, 120, 30, -1);
    header.addColumn (TRANS ("Note"), noteColumn, 100, 30, -1);
    header.addColumn (TRANS ("Length (beats)"), lengthColumn, 120, 30, -1);
    header.addColumn (TRANS ("Velocity"), velocityColumn, 90, 30, -1);

    noteTable.setModel (this);
    noteTable.setRowHeight (22);
    noteTable.setMultipleSelectionEnabled (true);
    noteTable.setColour (juce::ListBox::backgroundColourId, theme::backgroundPanel);
    noteTable.setTooltip (TRANS ("Double-click a cell to edit it. Position as bar.beat.tick, note as C3 "
                                 "or 60, length in beats (0.25 = sixteenth)."));

    emptyLabel.setText (TRANS ("List Editor: double-clicking a MIDI clip opens it here as well. One "
                               "row per note, edit values by double-clicking."),
                        juce::dontSendNotification);
    emptyLabel.setJustificationType (juce::Justification::centred);
    emptyLabel.setColour (juce::Label::textColourId, theme::textSecondary);

    midiClips.addListener (*this);
    reload();
}

// Both the service and the table hold a pointer to this object, so they are detached before its
// members are destroyed.
ListEditor::~ListEditor()
{
    midiClips.removeListener (*this);
    noteTable.setModel (nullptr);
}

void ListEditor::setClip (const juce::String& newClipId)
{
    clipId = newClipId;
    reload();
}

void ListEditor::reload()
{
    std::optional<services::MidiClipInfo> clip;
    // A clip that cannot be fetched, for instance after its removal, is treated like no clip: the
    // hint appears and no error is reported.
    if (clipId.isNotEmpty())
        if (auto found = midiClips.getClip (clipId))
            clip = std::move (*found);

    titleLabel.setVisible (clip.has_value());
    deleteButton.setVisible (clip.has_value());
    noteTable.setVisible (clip.has_value());
    emptyLabel.setVisible (!clip.has_value());

    notes.clear();
    if (clip)
    {
        clipStartSeconds = clip->startSeconds;
        // Note starts count from the clip's start. This offset turns them into song positions for
        // display and back again in editCell.
        clipStartBeats = timeline.secondsToBeats (clipStartSeconds);
        notes = clip->notes;
        // Order is by start, then by pitch, so chords read from the lowest note up. Notes equal in
        // both keep the service's order, which stops rows from swapping places between reloads.
        std::stable_sort (notes.begin(), notes.end(),
                          [] (const auto& a, const auto& b)
                          { return a.startBeats != b.startBeats ? a.startBeats < b.startBeats : a.pitch < b.pitch; });
        titleLabel.setText (
            format (juce::translate (juce::String::fromUTF8 ("{name} \xc2\xb7 {notes}")),
                    { { "name", clip->name },
                      { "notes", plugins::i18n::plural ((int)notes.size(), "{count} note", "{count} notes") } }),
            juce::dontSendNotification);
    }
    noteTable.updateContent();
    noteTable.repaint();
}

void ListEditor::selectRow (int row)
{
    noteTable.selectRow (row);
    noteTable.scrollToEnsureRowIsOnscreen (row);
}

void ListEditor::deleteSelected()
{
    // Rows are turned into the notes' own index values, as sorting makes row numbers differ from
    // them. All are collected before the removal, because a change notification may reload the
    // notes during that call.
    std::vector<int> indices;
    const auto selected = noteTable.getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
        if (const int row = selected[i]; row >= 0 && row < (int)notes.size())
            indices.push_back (notes[(size_t)row].index);
    if (indices.empty())
        return;
    if (auto result = midiClips.removeNotes (clipId, indices); !result)
        reportError (result.error());
    // After the removal the same row numbers would point at other notes, so the selection is
    // dropped.
    noteTable.deselectAllRows();
    reload();
}

std::optional<int> ListEditor::parseNoteName (const juce::String& text)
{
    // A cell shows text such as "C3 (60)"; cutting at the first space lets that text be read back
    // when only the name was changed.
    const auto token = text.trim().upToFirstOccurrenceOf (" ", false, false);
    if (token.isEmpty())
        return std::nullopt;
    if (isDigits (token))
    {
        // A bound of 128 is one above the highest note, so any larger number lands there and is
        // refused rather than becoming 127.
        const int number = boundedNumber (token, 128);
        return number <= 127 ? std::optional (number) : std::nullopt;
    }

    static const juce::String letters ("CDEFGAB");
    static constexpr int classes[] = { 0, 2, 4, 5, 7, 9, 11 };
    // Only the first character is made upper case. "b3" is therefore the note B, and in "bb3" the
    // second b is the flat.
    const int letter = letters.indexOfChar (juce::CharacterFunctions::toUpperCase (token[0]));
    if (letter < 0)
        return std::nullopt;
    // Semitones above C. An accidental may push this to -1 or 12, which carries into the
    // neighbouring octave: Cb3 is -1 + 36 + 24 = 59 and B#3 is 12 + 36 + 24 = 72.
    int pitch = classes[letter];
    auto rest = token.substring (1);
    if (rest.startsWithChar ('#'))
    {
        ++pitch;
        rest = rest.substring (1);
    }
    else if (rest.startsWithChar ('b'))
    {
        --pitch;
        rest = rest.substring (1);
    }

    const auto digits = rest.trimCharactersAtStart ("-");
    if (!isDigits (digits))
        return std::nullopt;
    // The cap of 100 keeps the sum small yet far outside the note range, so a huge octave is still
    // refused.
    const int magnitude = boundedNumber (digits, 100);
    const int octave = digits.length() < rest.length() ? -magnitude : magnitude;
    // The 24 puts C-2 at note 0: 0 - 24 + 24. C3 gives 36 + 24 = 60, and G8, at 7 + 96 + 24 = 127,
    // is the highest note accepted.
    const int note = pitch + 12 * octave + 24;
    return note >= 0 && note <= 127 ? std::optional (note) : std::nullopt;
}

bool ListEditor::editCell (int row, int column, const juce::String& text)
{
    if (row < 0 || row >= (int)notes.size())
        return false;
    // A copy, so a refused text or failed write leaves the shown notes untouched, and a reload
    // during the write cannot pull the note away.
    auto note = notes[(size_t)row];
    switch (column)
    {
        case positionColumn:
        {
            const auto seconds = timeline.parseBarsBeats (text);
            if (!seconds)
                return false;
            // The typed position is one in the song, so the clip's start is subtracted. A position
            // before the clip is moved to its first beat.
            note.startBeats = std::max (0.0, timeline.secondsToBeats (*seconds) - clipStartBeats);
            break;
        }
        case noteColumn:
        {
            const auto pitch = parseNoteName (text);
            if (!pitch)
                return false;
            note.pitch = *pitch;
            break;
        }
        case lengthColumn:
        {
            // A decimal comma is accepted: "0,25" is 0.25. Text that does not start with a number
            // reads as 0 and is refused below.
            const auto length = text.replace (",", ".").getDoubleValue();
            // An overflowing number reads as infinity, which no note can be long.
            if (!(length > 0.0) || !std::isfinite (length))
                return false;
            note.lengthBeats = std::max (length, shortestLength);
            break;
        }
        case velocityColumn:
        {
            const auto digits = text.trim();
            if (!isDigits (digits))
                return false;
            // Out-of-range velocities are pulled in, unlike note numbers, which are refused: "0"
            // becomes 1 and "300" becomes 127.
            note.velocity = std::max (1, boundedNumber (digits, 127));
            break;
        }
        default: return false;
    }

    if (auto result = midiClips.updateNotes (clipId, { note }, TRANS ("List Editor")); !result)
    {
        reportError (result.error());
        return false;
    }
    // A new start or pitch can change the sort order, so the note may sit in another row after
    // this.
    reload();
    return true;
}

juce::String ListEditor::getCellText (int row, int column) const
{
    // The table can ask for a row that a reload has just removed; it then gets empty text.
    if (row < 0 || row >= (int)notes.size())
        return {};
    const auto& note = notes[(size_t)row];
    switch (column)
    {
        case positionColumn:
            return timeline.formatBarsBeats (timeline.beatsToSeconds (clipStartBeats + note.startBeats));
        case noteColumn: return plugins::i18n::noteName (note.pitch) + " (" + juce::String (note.pitch) + ")";
        case lengthColumn: return juce::String (note.lengthBeats, 3);
        case velocityColumn: return juce::String (note.velocity);
        default: return {};
    }
}

void ListEditor::reportError (const core::Error& error)
{
    if (onError)
        onError (juce::String::fromUTF8 (error.message.c_str()));
}

int ListEditor::getNumRows() { return (int)notes.size(); }

void ListEditor::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (theme::accentSoft);
    else if (row % 2 == 1)
        g.fillAll (theme::backgroundElevated.withAlpha (0.4f));
}

// The table owns the returned component and passes it back for reuse. A component of another kind,
// or none, is replaced, and the old one has to be deleted here.
juce::Component* ListEditor::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    auto* label = dynamic_cast<CellLabel*> (existing);
    if (label == nullptr)
    {
        delete existing;
        label = new CellLabel();
        // Editing starts on a double click only. The last argument keeps typed text when the label
        // loses focus, instead of discarding it.
        label->setEditable (false, true, false);
        label->setColour (juce::Label::textColourId, theme::textPrimary);
        label->setInterceptsMouseClicks (true, true);
        label->onPressed = [this] (int pressedRow, const juce::ModifierKeys& mods)
        { noteTable.selectRowsBasedOnModifierKeys (pressedRow, mods, false); };
        // The cell is read from the label when the edit ends, not captured here, as the label may
        // have moved to another row since. The captured pointer stays valid because the label owns
        // this callback.
        label->onTextChange = [this, label]
        {
            // A refused edit puts the stored value back, so a label never keeps text that was not
            // written.
            if (!editCell (label->row, label->column, label->getText()))
                label->setText (getCellText (label->row, label->column), juce::dontSendNotification);
        };
    }
    label->row = row;
    label->column = column;
    label->setText (getCellText (row, column), juce::dontSendNotification);
    return label;
}

void ListEditor::deleteKeyPressed (int) { deleteSelected(); }

void ListEditor::paint (juce::Graphics& g) { g.fillAll (theme::backgroundPanel); }

void ListEditor::resized()
{
    auto bounds = getLocalBounds();
    // The hint uses the whole area, so this comes before the header strip is cut off.
    emptyLabel.setBounds (bounds.reduced (16));
    // With enough height the strip is 34 high and its contents 26, with 4 above and below. In a
    // lower window both shrink, the contents to no less than 0.
    auto header = bounds.removeFromTop (std::min (bounds.getHeight(), 34));
    const int item = std::max (0, header.getHeight() - 8);
    auto row = header.withTrimmedTop (4).withHeight (item);
    row.removeFromLeft (8);
    titleLabel.setBounds (row.removeFromLeft (std::max (0, std::min (300, bounds.getWidth() - 16))));
    // The button gets what is left of the title, minus a margin. At a width of 500 it starts at
    // 308 and has its full 26; at 200 the title takes 184 and the button's width becomes 0.
    deleteButton.setBounds (row.withWidth (std::max (0, std::min (item, bounds.getWidth() - 16 - row.getX()))));
    noteTable.setBounds (bounds);
}
} // namespace nq::ui
