// Prints Ondrel's 3D scene under the machine's GL (Mesa's software renderer under xvfb-run): the
// time from opening the editor at its own size until the first frame, then 30 frames each after a
// small turn of the camera, with the frame's wall and render-thread CPU time (median and worst) and
// its draw calls, and the renderer the view runs on.
#include "nq/test/TemporaryHome.h"
#include "nq/test/XDisplaySupport.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui/WaveEditor.h"
#include "nq/wave/ui3d/ViewSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
/** Runs the message loop until the condition holds or a minute has passed. */
template <typename Condition>
bool pumpUntil (Condition condition)
{
    const double until = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (!condition() && juce::Time::getMillisecondCounterHiRes() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    return condition();
}

void printSpread (const char* what, std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    std::printf ("%s: Median %.2f ms, schlechtester %.2f ms (%zu Bilder)\n", what, values[values.size() / 2], values.back(), values.size());
}

int run()
{
    ::unsetenv ("NQ_UI3D");
    nq::wave::ui3d::ViewSettings::setEnabled (true);
    nq::wave::WaveProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    const double opened = juce::Time::getMillisecondCounterHiRes();
    nq::wave::WaveEditor editor (processor);
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto* panel = editor.getPanel3d();
    if (panel == nullptr || !pumpUntil ([&]
                                        { return panel->getView().getFrameCount() > 0 || panel->getView().hasFailed(); }) ||
        panel->getView().hasFailed())
    {
        std::printf ("Die 3D-Ansicht zeichnet hier nicht\n");
        return 1;
    }
    auto& view = panel->getView();
    std::printf ("Renderer: %s\n", view.getDeviceDescription().toRawUTF8());
    std::printf ("Editor %d x %d px, 3D-Ansicht %d x %d px; bis zum ersten Bild: %.0f ms\n", editor.getWidth(), editor.getHeight(),
                 view.getWidth(), view.getHeight(), juce::Time::getMillisecondCounterHiRes() - opened);

    std::vector<double> wall, cpu;
    int fewestCalls = 1 << 30, mostCalls = 0;
    for (int frame = 0; frame < 30; ++frame)
    {
        auto camera = view.getCamera();
        camera.yaw += 0.002f * static_cast<float> (frame % 2 == 0 ? 1 : -1);
        const int before = view.getFrameCount();
        view.setCamera (camera, false);
        if (!pumpUntil ([&]
                        { return view.getFrameCount() > before; }))
        {
            std::printf ("Kein neues Bild nach einer Drehung\n");
            return 1;
        }
        wall.push_back (view.getLastFrameMilliseconds());
        cpu.push_back (view.getLastFrameCpuMilliseconds());
        fewestCalls = std::min (fewestCalls, view.getLastDrawCalls());
        mostCalls = std::max (mostCalls, view.getLastDrawCalls());
    }
    printSpread ("Bildzeit", wall);
    printSpread ("CPU-Zeit des Zeichenfadens je Bild", cpu);
    std::printf ("Zeichenaufrufe je Bild: %d bis %d\n", fewestCalls, mostCalls);
    editor.removeFromDesktop();
    return 0;
}
} // namespace

int main()
{
    nq::test::useTemporaryHome();
    nq::test::prepareXDisplay();
    juce::ScopedJuceInitialiser_GUI framework;
    if (!nq::test::hasXDisplay())
    {
        std::printf ("Braucht eine X-Anzeige (xvfb-run)\n");
        return 1;
    }
    return run();
}
