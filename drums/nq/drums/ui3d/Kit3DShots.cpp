// The studio photographing itself for documentation and visual checks: a fixed series of camera
// shots and browser pages, one step per frame step, each written as a PNG.
#include "nq/drums/ui3d/Kit3DView.h"

#include "nq/files/FileWrite.h"

namespace nq::drums::ui3d
{
namespace
{
using Preset = Kit3DView::CameraPreset;

// One camera shot. piece becomes the selection before the preset is applied; plays asks for a few
// hits first, so the picture shows the kit in motion.
struct Shot
{
    const char* name;
    Preset preset;
    Piece piece;
    bool plays;
};

constexpr Shot shots[] = { { "01_overview", Preset::overview, Piece::snare, false },
                           { "02_drummer", Preset::drummer, Piece::snare, false },
                           { "03_front", Preset::front, Piece::snare, false },
                           { "04_top", Preset::top, Piece::snare, false },
                           { "05_detail_snare", Preset::detail, Piece::snare, false },
                           { "06_detail_kick", Preset::detail, Piece::kick, false },
                           { "07_detail_ride", Preset::detail, Piece::ride, false },
                           { "08_detail_hihat", Preset::detail, Piece::hihat, false },
                           { "09_detail_crash", Preset::detail, Piece::crash1, false },
                           { "10_detail_tom", Preset::detail, Piece::tom3, false },
                           { "11_detail_fx", Preset::detail, Piece::fx, false },
                           { "12_overview_playing", Preset::overview, Piece::snare, true },
                           { "13_room", Preset::room, Piece::snare, false } };

// One browser page. category is the index of the tab in the order the view's constructor passes to
// setCategories(): 0 model, 1 microphone, 2 overheads, 3 room.
struct Strip
{
    const char* name;
    Piece piece;
    int category;
};

constexpr Strip strips[] = { { "browser_kick", Piece::kick, 0 },       { "browser_snare", Piece::snare, 0 },
                             { "browser_tom", Piece::tom1, 0 },        { "browser_hihat", Piece::hihat, 0 },
                             { "browser_crash", Piece::crash1, 0 },    { "browser_ride", Piece::ride, 0 },
                             { "browser_fx", Piece::fx, 0 },           { "browser_mic", Piece::snare, 1 },
                             { "browser_overheads", Piece::snare, 2 }, { "browser_room", Piece::snare, 3 } };

constexpr int shotCount = static_cast<int> (std::size (shots));
constexpr int stripCount = static_cast<int> (std::size (strips));

/** Writes a valid image atomically, so an earlier shot survives a failed capture and no empty
    file is ever left behind. */
void writePng (const juce::Image& image, const juce::File& file)
{
    if (!image.isValid())
        return;
    files::AtomicFileStream out (file);
    juce::PNGImageFormat png;
    if (out.result() && png.writeImageToStream (image, out))
        (void)out.commit(); // a shot that cannot be stored is taken again at the next run
}
} // namespace

// Called by advance() on each tick while the shot index is not negative. Every picture takes two
// indices, an even one to set up and an odd one to capture, so the renderer and browser can catch
// up in between. Index 13 gives p = 6, the capture of 07_detail_ride; 13 shots use indices 0 to
// 25, 10 strips use 26 to 45, and 46 ends the run.
void Kit3DView::runSnapshots()
{
    // Set before the early return, so advance() publishes a frame on waiting ticks too and the
    // capture does not depend on something having moved.
    needsPublish = true;
    if (stills.waiting())
        return;
    const int k = stills.getShotIndex();
    const int p = k / 2;
    const bool setUp = k % 2 == 0;
    if (p < shotCount)
    {
        const auto& shot = shots[p];
        if (setUp)
        {
            selected = shot.piece;
            setCameraPreset (shot.preset, false);
            stills.waitFor (8);
            // Without an audition callback the shot is still taken, just with the kit at rest.
            if (shot.plays && onAudition)
            {
                for (const Piece piece :
                     { Piece::crash1, Piece::ride, Piece::kick, Piece::hihat, Piece::crash2, Piece::fx })
                    onAudition (auditionNote (piece), 1.0f);
                stills.waitFor (14);
            }
        }
        else
        {
            const auto file = stills.shotFile (shot.name);
            const auto image = sceneView.getImage();
            writePng (image, file);
            // An invalid image writes no PNG but still gets its line, with a size of 0x0.
            const auto line = file.getFileName() + ": " + sceneView.getDeviceDescription() + ", " +
                              juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()) + ", " +
                              juce::String (sceneView.getLastFrameMilliseconds(), 2) + " ms, Prozessor " +
                              juce::String (sceneView.getLastFrameCpuMilliseconds(), 2) + " ms, Anzeigen " +
                              juce::String (sceneView.getLastPaintMilliseconds(), 2) + " ms, " +
                              juce::String (sceneView.getLastDrawCalls()) + " Zeichenaufrufe, " +
                              juce::String (static_cast<int> (shared.nodes.size())) + " Knoten\r\n";
            (void)file.getSiblingFile ("info.txt").appendText (line, false, false, nullptr);
            stills.waitFor (10);
        }
        stills.nextShot();
        return;
    }
    if (p < shotCount + stripCount)
    {
        const auto& strip = strips[p - shotCount];
        if (setUp)
        {
            selected = strip.piece;
            if (onPieceSelected)
                onPieceSelected (strip.piece);
            browser.setCategory (strip.category);
            // Dropping the signature makes the rebuildBrowser() call that follows in the same
            // advance() fill the page for the new piece and category.
            browserSignature.clear();
            // Longer than for camera shots, because advance() takes at most one thumbnail from the
            // queue per tick.
            stills.waitFor (75);
        }
        else if (browser.getWidth() > 0)
            writePng (browser.createComponentSnapshot (browser.getLocalBounds(), true, 1.0f),
                      stills.shotFile (strip.name));
        stills.nextShot();
        return;
    }
    stills.endRun();
    // Quitting stops the message loop for good; inside a host that loop is the host's, and every
    // timer and repaint of the plug-in would stop while the host runs on.
    if (juce::SystemStats::getEnvironmentVariable ("KETTAVO_3D_SHOT_QUIT", {}).isNotEmpty() &&
        juce::JUCEApplicationBase::isStandaloneApp())
        juce::JUCEApplicationBase::quit();
}
} // namespace nq::drums::ui3d
