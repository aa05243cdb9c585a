#pragma once

#include "nq/services/timeline/TimelineService.h"
#include "nq/ui/window/Commands.h"
#include "nq/ui/lanes/TrackActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
class ArrangeView;

/** The zoom pop-up: whole project, selection, in and out, 1/4/16/64 bars and the user's presets.
    Ids: 1 to 5, 100 + bar index, 200 + preset, 300 + preset to delete. */
juce::PopupMenu buildZoomMenu (const KeyBindings&, const juce::Array<services::ZoomPreset>&);

/** Carries out a zoom choice against the presets the menu showed. */
void performZoomChoice (int result, UiServices&, ArrangeView&, const juce::Array<services::ZoomPreset>&,
                        const ErrorSink&);

/** Opens the zoom pop-up beside the button; nothing without a project. */
void showZoomMenu (UiServices&, ArrangeView&, const KeyBindings&, juce::Component& button, ErrorSink);

/** Asks for a name and stores the visible width as a preset. */
void saveZoomPreset (UiServices&, ArrangeView&, ErrorSink);

/** "Zoom 12 s" for 12.5 visible seconds, "Zoom 14 s" for 13.5: halves go to the even side. */
juce::String defaultZoomPresetName (double seconds);
} // namespace nq::ui
