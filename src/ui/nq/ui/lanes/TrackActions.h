#pragma once

#include "nq/ui/window/UiServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace nq::te
{
class AudioTrack;
}

namespace nq::ui
{
class ArrangeView;

/** Where the track, zoom and clip actions show a failure: the window's error box. */
using ErrorSink = std::function<void (const juce::String& message)>;

/** One row of the show/hide menu, in the order of the project's audio tracks. */
struct TrackVisibilityEntry
{
    juce::String name;
    bool hidden = false;
};

/** Item ids of the show/hide menus; 4000 + i is the i-th audio track. */
inline constexpr int firstTrackVisibilityId = 4000;
inline constexpr int showAllTracksId = 28;

std::vector<TrackVisibilityEntry> trackVisibilityEntries (UiServices&);

/** One ticked item per visible track, "No tracks" without any, then "Show all" (enabled only
    with a hidden track). */
void addTrackVisibilityItems (juce::PopupMenu&, const std::vector<TrackVisibilityEntry>&);

/** The default names, counted when the choice is carried out: "Audio 4", "Group 4", "FX 2",
    "Folder 1", "NQ Synth 5", "MIDI 3". */
juce::String nextAudioTrackName (UiServices&);
juce::String nextGroupTrackName (UiServices&);
juce::String nextFxTrackName (UiServices&);
juce::String nextFolderTrackName (UiServices&);
juce::String nextMidiTrackName (UiServices&);
juce::String nextInstrumentTrackName (UiServices&, const juce::String& pluginName);

void addAudioTrack (UiServices&, int channels, const ErrorSink&);
void addGroupTrack (UiServices&, const ErrorSink&);
void addFxTrack (UiServices&, const ErrorSink&);
void addFolderTrack (UiServices&, const ErrorSink&);

/** The tool bar's "Audio" pop-up: mono or stereo. */
void showAddTrackMenu (UiServices&, juce::Component& button, ErrorSink);
/** The tool bar's "Instrument" pop-up; the choice is read from the list as it was shown. */
void showAddInstrumentMenu (UiServices&, juce::Component& button, ErrorSink);
/** The visibility pop-up; a chosen id goes to `onChosen` (the window's item dispatch). */
void showTrackVisibilityMenu (UiServices&, juce::Component& button, std::function<void (int itemId)> onChosen);

/** Shows or hides the track at the id's index of the current list; a stale index does nothing. */
void toggleTrackVisibility (UiServices&, int itemId);
/** One step per hidden track. */
void showAllTracks (UiServices&);

/** Carries out a Track menu id (65-69, 36-38, 27, 28, 1000+, 1500+, 10000+, 4000+); answers
    false for any id that is not one of these. Ids indexing a list fetch it again, and an index
    past its end does nothing. */
bool performTrackMenuItem (UiServices&, ArrangeView&, int itemId, const ErrorSink&);
} // namespace nq::ui
