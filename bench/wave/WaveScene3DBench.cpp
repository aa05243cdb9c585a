// Prints Ondrel's 3D scene under the machine's GL (Mesa's software renderer under xvfb-run): the
// time from opening the editor at its own size until the first frame, then 30 frames each after a
// small turn of the camera, with the frame's wall and render-thread CPU time (median and worst) and
// its draw calls, and the renderer the view runs on.
#include "nq/test/TemporaryHome.h"
#include "nq/bench/SceneFrames.h"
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
using nq::bench::pumpUntil;
/** Runs the message loop until the condition holds or a minute has passed. */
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
    if (panel == nullptr ||
        !pumpUntil ([&] { return panel->getView().getFrameCount() > 0 || panel->getView().hasFailed(); }) ||
        panel->getView().hasFailed())
    {
        std::printf ("Die 3D-Ansicht zeichnet hier nicht\n");
        return 1;
    }
    auto& view = panel->getView();
    std::printf ("Renderer: %s\n", view.getDeviceDescription().toRawUTF8());
    std::printf ("Editor %d x %d px, 3D-Ansicht %d x %d px; bis zum ersten Bild: %.0f ms\n", editor.getWidth(),
                 editor.getHeight(), view.getWidth(), view.getHeight(),
                 juce::Time::getMillisecondCounterHiRes() - opened);

    if (nq::bench::printTurnedFrames (view) != 0)
        return 1;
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
