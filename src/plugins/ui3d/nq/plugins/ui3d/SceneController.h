#pragma once

#include "nq/plugins/ui3d/Scene.h"
#include "nq/plugins/ui3d/SceneInteraction.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nq::plugins::ui3d
{
/** Control ids of one scene, cut into named ranges that never overlap: a scene asks for a range
    per kind of pickable thing and reads any id back as (range, index in it). */
class PickRanges
{
public:
    /** Ids base to base + count - 1; false, and nothing added, when they overlap a range already
        there, the base is negative or the count is not above 0. */
    bool add (const char* name, int base, int count);
    /** The index of the range holding the id, or -1. */
    int rangeOf (int id) const noexcept;
    /** The id's index inside its range, or -1 when no range holds it. */
    int indexIn (int id) const noexcept;
    /** The id of the index-th thing of the named range (the range must exist), or -1 when the
        index is outside it. */
    int idFor (const char* name, int index) const noexcept;
    bool contains (const char* name, int id) const noexcept;
    int size() const noexcept { return static_cast<int> (ranges.size()); }

private:
    struct Range
    {
        const char* name;
        int base, count;
    };
    const Range* find (const char* name) const noexcept;
    std::vector<Range> ranges;
};

/** The camera and gesture half of a 3D view, without the view: an orbit camera kept inside its
    limits, framings that fit a box into a viewport, timed flights, the orbit, pan and zoom that
    drags and wheel turns make, and the dispatch of presses, drags, releases, double-clicks and
    wheel turns to the scene's SceneInteraction (picked controls) or the camera (empty space).
    Plain data and arithmetic: times are milliseconds handed in by the caller. Message thread. */
class SceneController
{
public:
    // Camera and limits
    void setLimits (const CameraLimits& limits) noexcept { cameraLimits = limits; }
    const CameraLimits& getLimits() const noexcept { return cameraLimits; }
    void applyLimits (OrbitCamera&) const noexcept;
    const OrbitCamera& getCamera() const noexcept { return camera; }
    /** Clamps and applies at once; stops a flight and stops following the framing. */
    void setCamera (const OrbitCamera&) noexcept;
    /** The camera that shows the framing's box whole in a viewport of that many pixels. */
    static OrbitCamera cameraFor (const Framing&, int width, int height) noexcept;

    // Framing
    void setHomeFraming (const Framing& framing, const CameraLimits& limits) noexcept;
    const Framing& getHomeFraming() const noexcept { return homeFraming; }
    const Framing& getCurrentFraming() const noexcept { return currentFraming; }
    /** Makes the framing the current one and follows it (the caller moves the camera). */
    void followFraming (const Framing&) noexcept;
    bool followsFraming() const noexcept { return following; }

    // Flights
    static constexpr double flightMilliseconds = 320.0;
    /** Flies from the current camera to the clamped target camera. */
    void startFlight (const OrbitCamera& to, double nowMilliseconds) noexcept;
    /** Moves the camera along the flight; false once it has landed (or none was under way). */
    bool advanceFlight (double nowMilliseconds) noexcept;
    bool isFlying() const noexcept { return flying; }
    void stopFlight() noexcept { flying = false; }
    static OrbitCamera blend (const OrbitCamera& a, const OrbitCamera& b, float s) noexcept;

    // Geometry of a viewport of width x height pixels
    Ray rayAt (juce::Point<float>, int width, int height) const noexcept;
    /** False (and `out` untouched) for points 0.0001 or less in front of the eye. */
    bool project (Vec3 point, int width, int height, juce::Point<float>& out) const noexcept;
    /** The camera a drag of `delta` pixels makes: an orbit, or a pan in a viewport that high. */
    OrbitCamera dragged (juce::Point<float> delta, bool pan, int height) const noexcept;
    OrbitCamera zoomed (float wheelDelta) const noexcept;

    // Gesture dispatch
    /** Not owned; forgets the pressed and hovered controls. */
    void setInteraction (SceneInteraction* scene) noexcept;
    SceneInteraction* getInteraction() const noexcept { return interaction; }
    int pick (const Ray&) const;
    /** What a gesture asks of the view after the controller took it. */
    enum class Outcome
    {
        none, ///< nothing changed
        control, ///< a control took it: repaint
        camera, ///< move to `getRequestedCamera`, at once
        flyHome ///< fly to the home framing
    };
    Outcome press (const Ray&, const juce::MouseEvent&);
    Outcome drag (const juce::MouseEvent&, int height);
    Outcome release (const juce::MouseEvent&);
    Outcome doubleClick (const Ray&);
    Outcome wheel (const Ray&, float deltaY);
    /** The hovered control changed (returns true) or not. */
    bool hover (const Ray&);
    void unhover() noexcept { hoveredControl = -1; }
    int getPressedControl() const noexcept { return pressedControl; }
    int getHoveredControl() const noexcept { return hoveredControl; }
    bool isDraggingCamera() const noexcept { return dragging; }
    const OrbitCamera& getRequestedCamera() const noexcept { return requested; }

    PickRanges& getPickRanges() noexcept { return pickRanges; }
    const PickRanges& getPickRanges() const noexcept { return pickRanges; }

private:
    OrbitCamera camera, flightStart, flightEnd, requested;
    CameraLimits cameraLimits;
    Framing homeFraming, currentFraming;
    bool following = true;
    bool flying = false;
    double flightStartTime = 0.0;
    SceneInteraction* interaction = nullptr;
    int pressedControl = -1, hoveredControl = -1;
    bool dragging = false, panning = false;
    juce::Point<float> lastMousePosition;
    PickRanges pickRanges;
};
} // namespace nq::plugins::ui3d
