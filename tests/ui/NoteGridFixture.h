#pragma once

#include "ServicesFixture.h"

#include "nq/services/midi/MidiClipService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/test/LogCapture.h"
#include "nq/ui/editors/NoteGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <tuple>
#include <vector>

namespace nq::test
{
/** A note as (pitch, start, length, velocity), for comparing clips. */
using NoteTuple = std::tuple<int, double, double, int>;

/** The newest undo step's name, empty for none. */
inline juce::String lastOf (const juce::StringArray& names)
{
    return names.isEmpty() ? juce::String() : names[names.size() - 1];
}

/** Mouse events delivered straight to a component's handlers, with any modifiers, at any point:
    a gesture needs no window and no event loop. */
class DirectMouse
{
public:
    explicit DirectMouse (juce::Component& target) : component (target) {}

    static constexpr int shift = juce::ModifierKeys::shiftModifier;
    static constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    static constexpr int alt = juce::ModifierKeys::altModifier;

    void press (juce::Point<int> at, int keys = 0)
    {
        down = at;
        modifiers = keys;
        component.mouseDown (eventAt (at, juce::ModifierKeys::leftButtonModifier | keys, false));
    }
    void dragTo (juce::Point<int> at)
    {
        component.mouseDrag (eventAt (at, juce::ModifierKeys::leftButtonModifier | modifiers, true));
    }
    void release (juce::Point<int> at) { component.mouseUp (eventAt (at, modifiers, at != down)); }
    void click (juce::Point<int> at, int keys = 0)
    {
        press (at, keys);
        release (at);
    }
    void drag (juce::Point<int> from, juce::Point<int> to, int keys = 0)
    {
        press (from, keys);
        dragTo (to);
        release (to);
    }
    void doubleClick (juce::Point<int> at)
    {
        click (at);
        press (at);
        component.mouseDoubleClick (eventAt (at, juce::ModifierKeys::leftButtonModifier, false));
        release (at);
    }

private:
    juce::MouseEvent eventAt (juce::Point<int> at, int mods, bool dragged) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                                 juce::ModifierKeys (mods), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now,
                                 down.toFloat(), now, 1, dragged);
    }

    juce::Component& component;
    juce::Point<int> down;
    int modifiers = 0;
};

/** A note grid over real services on a 4-beat clip (two seconds at 120 BPM) that reloads on the clip
    service's notifications, as the key editor does. */
class NoteGridTest
    : public ServicesTest
    , private services::MidiClipService::Listener
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        clips = std::make_unique<services::MidiClipService> (*projectService);
        timeline = std::make_unique<services::TimelineService> (*projectService);
        timeline->setTempoBpm (120.0);
        auto id = clips->createEmptyClip (addTrack ("Keys"), 0.0, 2.0);
        ASSERT_TRUE (id) << messageOf (id);
        clipId = *id;
        grid = std::make_unique<ui::NoteGrid> (*clips, *timeline);
        grid->onError = [this] (const juce::String& message) { errors.add (message); };
        settle(); // the clip's creation is old news
        clips->addListener (*this);
        reload();
        mouse = std::make_unique<DirectMouse> (*grid);
    }

    void TearDown() override
    {
        clips->removeListener (*this);
        mouse.reset();
        grid.reset();
        timeline.reset();
        clips.reset();
        ServicesTest::TearDown();
    }

    /** Adds notes outside the grid, then lets it reload. */
    void addNotes (std::vector<services::EditableNote> notes)
    {
        ASSERT_TRUE (clips->addNotes (clipId, notes, "Setup"));
        settle();
    }

    /** Delivers the service's notification, which reloads the grid. */
    void settle() { deliverPendingMessages(); }
    void reload()
    {
        auto clip = clips->getClip (clipId);
        grid->setClip (clip ? std::optional (*clip) : std::nullopt);
    }

    std::vector<NoteTuple> notes() const
    {
        std::vector<NoteTuple> result;
        const auto clip = clips->getClip (clipId);
        for (const auto& n : clip->notes)
            result.emplace_back (n.pitch, n.startBeats, n.lengthBeats, n.velocity);
        std::sort (result.begin(), result.end());
        return result;
    }

    /** The selected notes as tuples, sorted. */
    std::vector<NoteTuple> selectedNotes() const
    {
        std::vector<NoteTuple> result;
        for (const auto& n : grid->getEditing().getSelectedNotes())
            result.emplace_back (n.pitch, n.startBeats, n.lengthBeats, n.velocity);
        std::sort (result.begin(), result.end());
        return result;
    }

    /** The index of the note at that pitch and start in the current snapshot, -1 for none. */
    int indexOf (int pitch, double start) const
    {
        for (const auto& n : grid->getEditing().getClip()->notes)
            if (n.pitch == pitch && std::abs (n.startBeats - start) < 0.0001)
                return n.index;
        return -1;
    }

    /** The middle of a note's rectangle. */
    juce::Point<int> centreOf (int pitch, double start) const
    {
        for (const auto& n : grid->getEditing().getClip()->notes)
            if (n.pitch == pitch && std::abs (n.startBeats - start) < 0.0001)
                return grid->rectForNote (n).getCentre();
        ADD_FAILURE() << "no note " << pitch << " at " << start;
        return {};
    }

    /** The point of a beat and pitch, in the middle of the row. */
    juce::Point<int> pointAt (double beats, int pitch) const
    {
        return { static_cast<int> (beats * grid->getPixelsPerBeat()), 12 * (127 - pitch) + 6 };
    }

    std::unique_ptr<services::MidiClipService> clips;
    std::unique_ptr<services::TimelineService> timeline;
    std::unique_ptr<ui::NoteGrid> grid;
    std::unique_ptr<DirectMouse> mouse;
    juce::String clipId;
    juce::StringArray errors;

private:
    void midiClipChanged() override { reload(); }
};
} // namespace nq::test
