#pragma once

#include "nq/ampsim/ui3d/room/RoomScene.h"
#include "nq/plugins/graph/GraphTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace nq::ampsim::ui3d
{
class RoomPanel;

/**
    What the room's picking and gestures do: the control ids of the room's pickable things, the
    order in which a ray picks them, and the state a gesture keeps from press to release (a knob
    turned, a microphone moved, a cable plugged or pulled, a device dragged onto another, onto a
    cable or along its pedal row). The panel's SceneInteraction calls land here; what they end in
    goes through the panel's operations (selection, views, messages, routing edits). Message
    thread only.
*/
class RoomGestures
{
public:
    using Edge = plugins::graph::Edge;

    // Control ids of the room's pickable things
    static constexpr int itemBase = 0x100000;
    static constexpr int jackBase = 0x200000;
    static constexpr int cableBase = 0x300000;
    static constexpr int micBase = 0x400000;
    static constexpr int drinkBase = 0x500000;
    static constexpr int signId = 0x600000;
    static constexpr int deskId = 0x700000;

    explicit RoomGestures (RoomPanel& panel);

    int controlAt (const plugins::ui3d::Ray& ray);
    void controlPressed (int id, const juce::MouseEvent& event);
    void controlDragged (int id, const juce::MouseEvent& event);
    void controlReleased (int id, const juce::MouseEvent& event);
    void controlDoubleClicked (int id);
    void controlWheel (int id, float delta);
    bool controlTakesWheel (int id);
    juce::String controlName (int id);
    juce::String controlValueText (int id);
    void dragMic (int handle, const plugins::ui3d::Ray& ray);
    Module* currentAmp() const;
    Module* currentCab() const;

    // Pedal rows
    void captureRow (int item);
    bool previewRow (int item, const plugins::ui3d::Ray& ray);
    std::optional<Edge> rowEdgeAt (const plugins::ui3d::Ray& ray) const;

    /** The control held by the mouse, or -1. */
    int getPressedControl() const noexcept { return pressedControl; }
    /** The microphone the last microphone card or gesture worked on (0, 1 close, 2 the room pair). */
    int getActiveMic() const noexcept { return activeMic; }
    void setActiveMic (int mic) noexcept { activeMic = mic; }

private:
    /** The pick range of a control id: 0 device controls, 1 items, 2 jacks, 3 cables,
        4 microphones, 5 drinks, 6 the sign, 7 the desk and its keys; -1 for none. */
    int rangeOf (int id) const;
    void releaseJack (const juce::MouseEvent& event);
    void dragItem (int item, const plugins::ui3d::Ray& ray);
    void releaseItem (int item, const plugins::ui3d::Ray& ray);
    /** The row devices standing in line with the item across the row, sorted along it. */
    std::vector<int> rowOf (int item, Vec3 along, Vec3 across) const;
    void dropRow (int item);

    RoomPanel& panel;

    // Gesture state, reset by every press
    int pressedControl = -1;
    juce::Point<float> pressPosition, lastDragPosition;
    bool dragMoved = false;
    bool itemDragActive = false;
    int dragPort = -1;
    std::optional<Edge> grabbedEdge;
    int dropItem = -1;
    int nextToItem = -1;
    bool nextToBefore = false;
    juce::RangedAudioParameter* micDistanceParameter = nullptr;
    juce::RangedAudioParameter* micAxisParameter = nullptr;
    std::vector<int> rowItems;
    std::vector<Vec3> rowHomes;
    Vec3 rowAlong {}, rowAcross {}, rowUp {};
    int rowFromSlot = -1, rowToSlot = -1;
    bool rowCaptured = false;
    int activeMic = 0; // the microphone gestures and cards work on

    JUCE_DECLARE_NON_COPYABLE (RoomGestures)
};
} // namespace nq::ampsim::ui3d
