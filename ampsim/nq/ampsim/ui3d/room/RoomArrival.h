#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace nq::ampsim::ui3d
{
class RoomScene;

/**
    Brings a room into a panel that is already on screen: once the panel's placeholder has been
    painted, each turn of the message loop builds one device model of the room scene, so the
    window keeps answering while a rig of many devices arrives; then it calls `arrived` once.
    Message thread only.
*/
class RoomArrival : private juce::Timer
{
public:
    /** Whether a panel builds its room at once, or brings it in after it has been shown. */
    enum class When
    {
        atOnce,
        afterShowing
    };

    /** `shown` tells whether the placeholder has reached the screen yet. */
    RoomArrival (RoomScene& scene, std::function<bool()> shown, std::function<void()> arrived);
    ~RoomArrival() override;

    bool hasArrived() const noexcept { return done; }
    /** Models built so far. */
    int getStepsTaken() const noexcept { return steps; }

private:
    void timerCallback() override;

    RoomScene& scene;
    std::function<bool()> shown;
    std::function<void()> arrived;
    int steps = 0;
    bool done = false;
};
} // namespace nq::ampsim::ui3d
