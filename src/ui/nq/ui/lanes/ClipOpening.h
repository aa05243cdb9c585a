#pragma once

#include "nq/ui/lanes/BakeAction.h"
#include "nq/ui/lanes/TrackActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ui
{
class ArrangeView;
class DrumEditor;
class KeyEditor;
class ListEditor;

/** The lower zone's editors a MIDI clip opens in. */
struct MidiEditors
{
    ListEditor& listEditor;
    KeyEditor& keyEditor;
    DrumEditor& drumEditor;
    std::function<void (int tab)> showLowerZoneTab;
};

inline constexpr int keyEditorTab = 2;
inline constexpr int drumEditorTab = 5;

/** Bakes, bakes the first `insertCount` inserts (-1: all) or unbakes; a cancelled render is
    silent, every other failure goes to the error box. */
void performBake (UiServices&, te::AudioTrack*, BakeAction, int insertCount, const ErrorSink&);

/** The list editor always follows; a track with a drum map opens the drum editor, any other
    (or an unknown clip) the key editor. */
void openMidiClip (UiServices&, MidiEditors&, const juce::String& clipId);

/** When the arrangement's selection is one MIDI clip (a plain click on it), the list editor
    shows that clip; the other editors wait until it is opened. */
void followSelectedMidiClip (UiServices&, ListEditor&, const juce::StringArray& selectedClipIds);

/** One empty bar at the play position on the selected instrument or MIDI track, then opened. */
void insertMidiClipAtCursor (UiServices&, ArrangeView&, MidiEditors&, const ErrorSink&);
} // namespace nq::ui
