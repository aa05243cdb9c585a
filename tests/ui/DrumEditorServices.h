#pragma once

#include "nq/services/midi/DrumMapService.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/midi/NotePreviewService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/ui/editors/DrumEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{
/** The real services a drum editor runs on, over an open project; user drum maps in a folder of
    the test's own. */
struct DrumEditorServices
{
    DrumEditorServices (engine::EngineContext& context, services::ProjectService& project, const juce::File& mapFolder)
        : midiClips (project), notePreview (project), transport (project), timeline (project), tracks (project),
          drumMaps (project, tracks, mapFolder), plugins (context, project), sampler (project, tracks, plugins)
    {
    }

    ui::DrumEditor::Services forEditor()
    {
        return { midiClips, notePreview, transport, timeline, drumMaps, tracks, sampler };
    }

    services::MidiClipService midiClips;
    services::NotePreviewService notePreview;
    services::TransportService transport;
    services::TimelineService timeline;
    services::TrackService tracks;
    services::DrumMapService drumMaps;
    services::PluginService plugins;
    services::SamplerService sampler;
};

/** A left-button press, drag and release on a component at points of its own, straight to its
    handlers (no window needed). */
class DrumGridPress
{
public:
    DrumGridPress (juce::Component& target, juce::Point<int> at) : component (target), down (at.toFloat())
    {
        component.mouseDown (eventAt (down, false));
    }
    void dragBy (int dy) { component.mouseDrag (eventAt (down.translated (0.0f, (float)dy), true)); }
    void release() { component.mouseUp (eventAt (last, last != down)); }

private:
    juce::MouseEvent eventAt (juce::Point<float> at, bool dragged)
    {
        last = at;
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &component, &component, now, down, now, 1, dragged);
    }

    juce::Component& component;
    juce::Point<float> down;
    juce::Point<float> last;
};
} // namespace nq::test
