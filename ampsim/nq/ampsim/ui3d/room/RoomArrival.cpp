#include "nq/ampsim/ui3d/room/RoomArrival.h"

#include "nq/ampsim/ui3d/room/RoomScene.h"

namespace nq::ampsim::ui3d
{
RoomArrival::RoomArrival (RoomScene& sceneToBuild, std::function<bool()> placeholderShown,
                          std::function<void()> whenArrived)
    : scene (sceneToBuild), shown (std::move (placeholderShown)), arrived (std::move (whenArrived))
{
    // A short interval: the loop still paints and handles input between two steps.
    startTimer (1);
}

RoomArrival::~RoomArrival() { stopTimer(); }

void RoomArrival::timerCallback()
{
    if (done || !shown())
        return;
    if (scene.buildNextItem())
    {
        ++steps;
        return;
    }
    stopTimer();
    done = true;
    if (arrived)
        arrived();
}
} // namespace nq::ampsim::ui3d
