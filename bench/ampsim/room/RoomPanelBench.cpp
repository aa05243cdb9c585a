// Prints the cost of the rig's 3D room panel at 1280 x 600 px on a large rig (12 pedals, a split to
// two amps and two cabinets, four post effects): controlAt for one pointer ray, over a grid of rays
// across the whole view, and, under the machine's GL (Mesa's software renderer under xvfb-run),
// the time to the first frame and 30 frames each after a small turn of the camera, with their wall
// and render-thread CPU times (median and worst) and draw calls.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"
#include "nq/bench/SceneFrames.h"
#include "nq/test/XDisplaySupport.h"

#include "LargeRig.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using nq::bench::printSpread;
using nq::bench::pumpUntil;
using Clock = std::chrono::steady_clock;
using nq::ampsim::ui3d::RoomPanel;
using nq::bench::routeLargeRig;

void measurePicking (RoomPanel& panel)
{
    // 64 x 30 rays over the view, each timed alone, ten passes.
    std::vector<double> perRay;
    int hits = 0;
    for (int pass = 0; pass < 10; ++pass)
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const auto ray = panel.getView().rayAt ({ (x + 0.5f) * 20.0f, (y + 0.5f) * 20.0f });
                const auto start = Clock::now();
                // The view picks through the panel's interaction, as here.
                const int id = static_cast<nq::plugins::ui3d::SceneInteraction&> (panel).controlAt (ray);
                perRay.push_back (std::chrono::duration<double, std::micro> (Clock::now() - start).count());
                hits += pass == 0 && id >= 0 ? 1 : 0;
            }
    std::printf ("Raum: %zu Geraete, %d von 1920 Strahlen treffen etwas\n", panel.getScene().getItems().size(), hits);
    printSpread ("controlAt je Strahl", perRay, "us");
}

int measureFrames (RoomPanel& panel)
{
    const double opened = juce::Time::getMillisecondCounterHiRes();
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto& view = panel.getView();
    if (!pumpUntil ([&] { return view.getFrameCount() > 0 || view.hasFailed(); }) || view.hasFailed())
    {
        std::printf ("Die 3D-Ansicht zeichnet hier nicht: %s\n", view.getFailureMessage().toRawUTF8());
        return 1;
    }
    std::printf ("Renderer: %s\n", view.getDeviceDescription().toRawUTF8());
    std::printf ("Raumansicht %d x %d px; bis zum ersten Bild: %.0f ms\n", view.getWidth(), view.getHeight(),
                 juce::Time::getMillisecondCounterHiRes() - opened);
    if (nq::bench::printTurnedFrames (view) != 0)
        return 1;
    panel.removeFromDesktop();
    return 0;
}
} // namespace

int main()
{
    nq::test::prepareXDisplay();
    juce::ScopedJuceInitialiser_GUI framework;
    ::unsetenv ("NQ_UI3D");
    nq::ampsim::AmpSimProcessor processor;
    nq::ampsim::RigAssetStore store;
    auto& chain = *processor.getChain();
    auto panel = std::make_unique<RoomPanel> (chain, processor.getParameterState(), store);
    panel->setSize (1280, 600);
    routeLargeRig (chain);
    panel->graphChanged();
    measurePicking (*panel);
    if (!nq::test::hasXDisplay())
    {
        std::printf ("Fuer die Bilder braucht es eine X-Anzeige (xvfb-run)\n");
        return 1;
    }
    if (measureFrames (*panel) == 0)
        return 0;
    // A busy machine can miss the view's six-second watch for the first picture: one fresh panel more.
    panel = std::make_unique<RoomPanel> (chain, processor.getParameterState(), store);
    panel->setSize (1280, 600);
    panel->graphChanged();
    return measureFrames (*panel);
}
