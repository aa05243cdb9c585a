/*
 * Shows one MIDI clip as drum hits and passes the user's edits on to the services. reload() reads
 * the clip, its track's map and the sampler regions, builds the row list and hands it to the grid
 * and the name column. Edits travel the other way, from the grid's callbacks to the clip service,
 * whose change notice runs reload() again. trackId and the clip's start and length are cached by
 * the last reload that found a clip; map choices, sample drops and the play-head work from them.
 * The play-head moves on a timer, without a reload.
 */
#include "nq/ui/editors/DrumEditor.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/midi/DrumMapService.h"
#include "nq/services/midi/NotePreviewService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/plugins/i18n/NoteName.h"

#include <set>

namespace nq::ui
{
namespace theme = plugins::ui::theme;
using plugins::i18n::format;

namespace
{
/** The absolute paths of a media-browser drag ("nq-media:" and one path a line); blank lines and
    anything that is no absolute path are left out. */
juce::StringArray filesFromMediaDrag (const juce::var& description)
{
    static const juce::String prefix ("nq-media:");
    const auto text = description.toString();
    juce::StringArray paths;
    // The empty list is how callers recognise a drag from elsewhere: both refuse to act on it.
    if (!text.startsWith (prefix))
        return paths;
    // trim() serves only the blank test. The path is checked and stored as it stands, so a line
    // with a leading space is no absolute path and drops out.
    for (const auto& line : juce::StringArray::fromLines (text.fromFirstOccurrenceOf (prefix, false, false)))
        if (line.trim().isNotEmpty() && juce::File::isAbsolutePath (line))
            paths.add (line);
    return paths;
}

// Split at the semicolons and compared with a lower-cased extension without its dot, so entries
// must be lower case.
const juce::String sampleExtensions ("wav;aif;aiff;flac;ogg;mp3");
} // namespace

// Also runs on horizontal scrolling and resizing, so onScrolled can receive the same y several
// times.
void DrumEditor::ScrollReportingViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    if (onScrolled)
        onScrolled (newVisibleArea.getY());
}

// Component's default handler forwards the event to the parent, which is how a Ctrl step climbs to
// DrumEditor::mouseWheelMove.
void DrumEditor::ScrollReportingViewport::mouseWheelMove (const juce::MouseEvent& e,
                                                          const juce::MouseWheelDetails& wheel)
{
    // Ctrl+wheel zooms: the editor above decides.
    if (e.mods.isCtrlDown())
        juce::Component::mouseWheelMove (e, wheel);
    else
        juce::Viewport::mouseWheelMove (e, wheel);
}

// The parts are added hidden; the reload() at the end decides what shows. Initial choices are set
// without notification, so no handler runs half-way through construction.
DrumEditor::DrumEditor (Services services)
    : midiClips (services.midiClips), notePreview (services.notePreview), transport (services.transport),
      timeline (services.timeline), drumMaps (services.drumMaps), tracks (services.tracks), sampler (services.sampler),
      noteValues (services::NoteValue::all()),
      usedOnlyButton (Icon::eye, TRANS ("Show only instruments that occur in the clip"), {}),
      quantiseButton (Icon::magnet, TRANS ("Quantize: snap all hits to the grid"), {}),
      auditionButton (Icon::keys, TRANS ("Audition: placing a hit or clicking a name plays the instrument"), {})
{
    titleLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    addChildComponent (titleLabel);

    mapBox.setTooltip (TRANS ("Drum map of the track: names and order of the instruments. \"None\" "
                              "opens clips of this track in the Key Editor again."));
    mapBox.onChange = [this] { chooseMap(); };
    addChildComponent (mapBox);

    // The button flips its state before onClick runs, so reload() already reads the new value.
    usedOnlyButton.setClickingTogglesState (true);
    usedOnlyButton.onClick = [this] { reload(); };
    addChildComponent (usedOnlyButton);

    // Ids are index + 1 because a ComboBox uses 0 for "nothing selected"; currentGridBeats() takes
    // the 1 off again.
    for (int i = 0; i < noteValues.size(); ++i)
        gridBox.addItem (noteValues[i].name(), i + 1);
    // The default is found by value, so the order of the list may change without touching this.
    for (int i = 0; i < noteValues.size(); ++i)
        if (noteValues[i] == services::NoteValue { 16, 0 })
            gridBox.setSelectedId (i + 1, juce::dontSendNotification);
    gridBox.setTooltip (TRANS ("Grid: where new hits snap to, target when quantizing"));
    gridBox.onChange = [this] { grid.setGridBeats (currentGridBeats()); };
    addChildComponent (gridBox);

    // Each item's id is the velocity itself and goes to the service unconverted, so a new choice
    // needs a distinct id from 1 to 127.
    velocityBox.addItem (TRANS ("Soft (40)"), 40);
    velocityBox.addItem (TRANS ("Medium (80)"), 80);
    velocityBox.addItem (TRANS ("Loud (110)"), 110);
    velocityBox.addItem (TRANS ("Full (127)"), 127);
    velocityBox.setSelectedId (110, juce::dontSendNotification);
    velocityBox.setTooltip (TRANS ("Velocity of new hits"));
    velocityBox.onChange = [this] { grid.auditionVelocity = velocityBox.getSelectedId(); };
    addChildComponent (velocityBox);

    quantiseButton.onClick = [this]
    {
        if (clipId.isEmpty())
            return;
        if (auto result = midiClips.quantise (clipId, currentGridBeats(), {}); !result)
            reportError (result.error());
    };
    addChildComponent (quantiseButton);

    auditionButton.setClickingTogglesState (true);
    auditionButton.setToggleState (true, juce::dontSendNotification);
    addChildComponent (auditionButton);

    grid.setGridBeats (currentGridBeats());
    // The silent selection above ran no onChange, so the grid gets its velocity by hand; it must
    // equal the box's initial choice.
    grid.auditionVelocity = 110;
    grid.onAddHit = [this] (int note, double beats)
    {
        if (auto result = midiClips.addNote (clipId, note, beats, currentGridBeats(), velocityBox.getSelectedId());
            !result)
            reportError (result.error());
    };
    // The index is the one the service gave the note, not a position in the grid's list.
    grid.onRemoveHit = [this] (int index)
    {
        if (auto result = midiClips.removeNote (clipId, index); !result)
            reportError (result.error());
    };
    grid.onVelocityChange = [this] (int index, int velocity)
    {
        if (auto result = midiClips.setNoteVelocity (clipId, index, velocity); !result)
            reportError (result.error());
    };
    grid.onAudition = [this] (int note, int velocity) { audition (note, velocity); };
    names.onNameClicked = [this] (int note) { audition (note, velocityBox.getSelectedId()); };

    // False keeps ownership here: the grid is a member, and a viewport that owned it would delete
    // it as well.
    viewport.setViewedComponent (&grid, false);
    viewport.setScrollBarsShown (true, true, true, true);
    // The names lie outside the viewport and have to follow it. Scrolled down by 48 px, the column
    // sits at y = -48 inside namesHolder, which clips it.
    viewport.onScrolled = [this] (int y) { names.setTopLeftPosition (0, -y); };
    addChildComponent (viewport);
    namesHolder.addAndMakeVisible (names);
    addChildComponent (namesHolder);

    emptyLabel.setText (
        TRANS ("Drum Editor: double-click a MIDI clip on a drum track to open it here. The track needs a drum map "
               "(automatic with Kettavo and drum plugins, otherwise choose one here). Your own kit: Track > "
               "Sampler Track (empty drum kit), then drag samples onto the rows."),
        juce::dontSendNotification);
    emptyLabel.setJustificationType (juce::Justification::centred);
    emptyLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    addChildComponent (emptyLabel);

    midiClips.addListener (*this);
    startTimerHz (30);
    reload();
}

// Unregisters while the members still exist; a later notice would run reload() on a destroyed
// editor. The service must therefore outlive the editor.
DrumEditor::~DrumEditor() { midiClips.removeListener (*this); }

// The id is kept even if no clip is found for it, so the next change notice looks it up again.
void DrumEditor::setClip (const juce::String& newClipId)
{
    clipId = newClipId;
    reload();
}

void DrumEditor::setShowUsedOnly (bool usedOnly)
{
    usedOnlyButton.setToggleState (usedOnly, juce::dontSendNotification);
    reload();
}

// Builds everything anew instead of patching, so it can run after any change and as often as
// needed.
void DrumEditor::reload()
{
    std::optional<services::MidiClipInfo> clip;
    // A failed lookup is not reported; it leads to the same empty state as an empty id.
    if (clipId.isNotEmpty())
        if (auto found = midiClips.getClip (clipId))
            clip = std::move (*found);

    const bool shown = clip.has_value();
    for (auto* child :
         std::initializer_list<juce::Component*> { &titleLabel, &mapBox, &usedOnlyButton, &gridBox, &velocityBox,
                                                   &quantiseButton, &auditionButton, &viewport, &namesHolder })
        child->setVisible (shown);
    emptyLabel.setVisible (!shown);

    if (!clip)
    {
        // The hidden grid and name column keep their last content until a reload finds a clip
        // again.
        rows.clear();
        return;
    }

    // Must be set before rebuildMapChoices(), which reads it to find the assigned map.
    trackId = clip->trackId;
    clipLengthBeats = clip->lengthBeats;
    clipStartBeats = timeline.secondsToBeats (clip->startSeconds);
    rebuildMapChoices();

    const auto map = drumMaps.getMapForTrack (trackId);
    titleLabel.setText (map ? format (juce::translate (juce::String::fromUTF8 ("{clip} \xc2\xb7 {map}")),
                                      { { "clip", clip->name }, { "map", map->name } })
                            : format (juce::translate (juce::String::fromUTF8 ("{clip} \xc2\xb7 no drum map")),
                                      { { "clip", clip->name } }),
                        juce::dontSendNotification);

    // A set lists each pitch once and in ascending order, which is also the order of the unmapped
    // rows below.
    std::set<int> used;
    for (const auto& n : clip->notes)
        used.insert (n.pitch);

    // With map entries 36 and 38 and notes on 36 and 50, the rows are 36, 38, 50, or 36, 50 with
    // the filter on. A filtered entry is missing from `mapped` but also from `used`, so it cannot
    // come back as an unmapped row.
    rows.clear();
    std::set<int> mapped;
    if (map)
        for (const auto& entry : map->entries)
        {
            if (usedOnlyButton.getToggleState() && used.count (entry.note) == 0)
                continue;
            rows.push_back ({ entry.note, entry.name, entry.group, true, {} });
            mapped.insert (entry.note);
        }
    // Gives every pitch outside the map a row, as a note without one would not be drawn. On a
    // track without a map all rows come from here.
    for (int note : used)
        if (mapped.count (note) == 0)
            rows.push_back (
                { note,
                  format (TRANS ("{note} (not in the map)"), { { "note", plugins::i18n::noteName (note) } }),
                  "?",
                  false,
                  {} });

    // Has to run before the rows are handed over, since the grid keeps its own copy. If two
    // regions share a note, the later one's name stays.
    if (auto* track = tracks.findTrack (trackId); track != nullptr && sampler.isSamplerTrack (*track))
        for (const auto& region : sampler.getRegions (*track))
            if (!region.chromatic)
                for (auto& row : rows)
                    if (row.note == region.note)
                        row.sampleName = region.file.getFileNameWithoutExtension();

    grid.setRows (rows);
    grid.setNotes (clip->notes);
    grid.setLengthBeats (clipLengthBeats);
    names.setRows (rows);
    // New rows or a new length can change the grid's size and scroll position, so the name column
    // is lined up again.
    resized();
}

// Ids 1 and 2 are the fixed choices and 10 + i stands for maps[i], so the third map has id 12.
// chooseMap() reverses this through `maps`, which must stay the list the box was filled from.
void DrumEditor::rebuildMapChoices()
{
    maps = drumMaps.getMaps();
    // Silent, because a notification would run chooseMap() in the middle of a reload.
    mapBox.clear (juce::dontSendNotification);
    mapBox.addItem (TRANS ("Automatic (by instrument)"), 1);
    mapBox.addItem (TRANS ("None (Key Editor)"), 2);
    for (size_t i = 0; i < maps.size(); ++i)
        mapBox.addItem (maps[i].name, 10 + (int)i);

    // Empty stands for automatic and "-" for none. An id that matches no map leaves the box
    // without a selection.
    const auto assigned = drumMaps.getAssignedMapId (trackId);
    if (assigned.isEmpty())
        mapBox.setSelectedId (1, juce::dontSendNotification);
    else if (assigned == "-")
        mapBox.setSelectedId (2, juce::dontSendNotification);
    else
        for (size_t i = 0; i < maps.size(); ++i)
            if (maps[i].id == assigned)
                mapBox.setSelectedId (10 + (int)i, juce::dontSendNotification);
}

void DrumEditor::chooseMap()
{
    auto* track = tracks.findTrack (trackId);
    if (track == nullptr)
        return;
    const int id = mapBox.getSelectedId();
    // Stays empty for id 1, the automatic choice. Id 0 or an index past the list returns without
    // touching the track.
    juce::String mapId;
    if (id == 2)
        mapId = "-";
    else if (id >= 10 && id - 10 < (int)maps.size())
        mapId = maps[(size_t)(id - 10)].id;
    else if (id != 1)
        return;
    if (auto result = drumMaps.setMapForTrack (*track, mapId); !result)
        reportError (result.error());
    // Runs after a failure too, which puts the box back to the map that is really assigned.
    reload();
}

// Clicks in the grid and on a name both pass through here, so one toggle governs both.
void DrumEditor::audition (int note, int velocity)
{
    if (auditionButton.getToggleState() && clipId.isNotEmpty())
        notePreview.startNote (clipId, note, velocity);
}

double DrumEditor::currentGridBeats() const
{
    // With nothing selected the id is 0 and i is -1, which the lower bound catches before the
    // array is read.
    const int i = gridBox.getSelectedId() - 1;
    return i >= 0 && i < noteValues.size() ? noteValues[i].beats() : 0.25;
}

void DrumEditor::reportError (const core::Error& error)
{
    // The message is decoded as UTF-8 because juce::String's plain char constructor expects ASCII.
    // Without a handler the error is dropped.
    if (onError)
        onError (juce::String::fromUTF8 (error.message.c_str()));
}

// One drop fills one row, hence exactly one file. "Kick.WAV" becomes "wav" and passes; a name
// without an extension does not. Only the name is examined, the file is not opened.
bool DrumEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (clipId.isEmpty() || files.size() != 1)
        return false;
    const auto extension =
        juce::File (files[0]).getFileExtension().fromFirstOccurrenceOf (".", false, false).toLowerCase();
    return extension.isNotEmpty() && juce::StringArray::fromTokens (sampleExtensions, ";", {}).contains (extension);
}

void DrumEditor::filesDropped (const juce::StringArray& files, int, int y)
{
    // The framework asks first, but a drop that was not of interest must never assign anything.
    if (isInterestedInFileDrag (files))
        dropSample (juce::File (files[0]), y);
}

bool DrumEditor::isInterestedInDragSource (const SourceDetails& details)
{
    return isInterestedInFileDrag (filesFromMediaDrag (details.description));
}

void DrumEditor::itemDropped (const SourceDetails& details)
{
    const auto paths = filesFromMediaDrag (details.description);
    // paths[0] converts to a list of one, so the check covers just the path that is then assigned.
    if (!paths.isEmpty() && isInterestedInFileDrag (paths[0]))
        dropSample (juce::File (paths[0]), details.localPosition.y);
}

void DrumEditor::dropSample (const juce::File& file, int y)
{
    auto* track = tracks.findTrack (trackId);
    if (track == nullptr)
        return;
    // From editor to grid coordinates: take off the viewport's top, add the scroll offset. With
    // the viewport at y = 34 and scrolled by 48, a drop at y = 100 is at 114 in the grid. x plays
    // no part, so a drop on the name column counts too.
    const auto row = drumRowAt (y - viewport.getY() + viewport.getViewPositionY(), (int)rows.size());
    if (!row)
        return;
    if (auto result = sampler.assignSample (*track, file, rows[(size_t)*row].note); !result)
        reportError (result.error());
    // Sample names come from the sampler, while the editor listens only to the clip service, so it
    // refreshes itself here.
    reload();
}

void DrumEditor::updatePlayhead()
{
    if (clipId.isEmpty() || !isShowing())
        return;
    // Position relative to the clip: for a clip at beat 8 with length 4, transport beat 10 shows
    // at 2, while beat 13 gives 5 and hides the line. Both ends are inclusive.
    const auto beats = timeline.secondsToBeats (transport.getPositionSeconds()) - clipStartBeats;
    grid.setPlayheadBeats (beats >= 0.0 && beats <= clipLengthBeats ? std::optional (beats) : std::nullopt);
}

void DrumEditor::paint (juce::Graphics& g) { g.fillAll (theme::backgroundPanel); }

void DrumEditor::resized()
{
    auto bounds = getLocalBounds();
    emptyLabel.setBounds (bounds.reduced (16));

    // The full 34 px shrink to 26, which is also the width of the square buttons. removeFromLeft()
    // never takes more than is left, so in a narrow editor the rightmost parts shrink to nothing.
    auto header = bounds.removeFromTop (std::min (bounds.getHeight(), 34)).reduced (4);
    const int item = header.getHeight();
    auto square = [&] (juce::Component& c) { c.setBounds (header.removeFromLeft (item)); };
    titleLabel.setBounds (header.removeFromLeft (220));
    mapBox.setBounds (header.removeFromLeft (200).reduced (2, 0));
    square (usedOnlyButton);
    header.removeFromLeft (8);
    gridBox.setBounds (header.removeFromLeft (110).reduced (2, 0));
    velocityBox.setBounds (header.removeFromLeft (110).reduced (2, 0));
    square (quantiseButton);
    square (auditionButton);

    // Shortened by the horizontal scroll bar's height, so the names end where the visible grid
    // rows end.
    auto namesArea = bounds.removeFromLeft (std::min (DrumNames::columnWidth, bounds.getWidth()));
    namesHolder.setBounds (
        namesArea.withHeight (std::max (0, namesArea.getHeight() - viewport.getScrollBarThickness())));
    viewport.setBounds (bounds);
    names.setTopLeftPosition (0, -viewport.getViewPositionY());
}

void DrumEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!e.mods.isCtrlDown())
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    // The factors are reciprocal: a step up and one down lead from 80 to 96 and back to 80, unless
    // the grid's limits cut in.
    grid.setPixelsPerBeat (grid.getPixelsPerBeat() * (wheel.deltaY > 0.0f ? 1.2 : 0.8333333333333334));
}
} // namespace nq::ui
