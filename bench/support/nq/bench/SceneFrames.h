#pragma once

#include "nq/plugins/ui3d/SceneView.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace nq::bench
{
/** Runs the message loop until the condition holds or a minute has passed; the condition's last answer. */
template <typename Condition>
bool pumpUntil (Condition condition)
{
    const double until = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (!condition() && juce::Time::getMillisecondCounterHiRes() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    return condition();
}

/** Prints the median and the worst of the values. */
inline void printSpread (const char* what, std::vector<double> values, const char* unit)
{
    if (values.empty())
        return;
    std::sort (values.begin(), values.end());
    std::printf ("%s: Median %.3f %s, schlechtester %.3f %s (%zu Werte)\n", what, values[values.size() / 2], unit,
                 values.back(), unit, values.size());
}

/** Turns the view's camera a little 30 times, each time waiting for the new frame, and prints the
    frames' wall and render-thread times and their draw calls; 1 when a frame does not come. */
inline int printTurnedFrames (plugins::ui3d::SceneView& view)
{
    std::vector<double> wall, cpu;
    int fewestCalls = 1 << 30, mostCalls = 0;
    for (int frame = 0; frame < 30; ++frame)
    {
        auto camera = view.getCamera();
        camera.yaw += 0.002f * static_cast<float> (frame % 2 == 0 ? 1 : -1);
        const int before = view.getFrameCount();
        view.setCamera (camera, false);
        if (!pumpUntil ([&] { return view.getFrameCount() > before; }))
        {
            std::printf ("Kein neues Bild nach einer Drehung\n");
            return 1;
        }
        wall.push_back (view.getLastFrameMilliseconds());
        cpu.push_back (view.getLastFrameCpuMilliseconds());
        fewestCalls = std::min (fewestCalls, view.getLastDrawCalls());
        mostCalls = std::max (mostCalls, view.getLastDrawCalls());
    }
    printSpread ("Bildzeit", wall, "ms");
    printSpread ("CPU-Zeit des Zeichenfadens je Bild", cpu, "ms");
    std::printf ("Zeichenaufrufe je Bild: %d bis %d\n", fewestCalls, mostCalls);
    return 0;
}
} // namespace nq::bench
