// Each product's editor opened as a host opens it: the bundle loaded through the VST3 host, its
// editor built and shown in a window, the message loop run for five seconds. Prints, per product,
// the time to build the editor, the message thread's longest stall (what freezes a host's window)
// and the editor's size, and saves what the screen shows 60 ms after the window appeared ("-first")
// and after five seconds under test-artefacts/editors/ of the build tree (named after the product
// and the screen's size). Then opens the editor once more and closes it a tenth of a second later,
// and prints how long the closing took.
// Prints figures, judges nothing.
#include "nq/bench/StallWatch.h"
#include "nq/test/ScreenCapture.h"
#include "nq/test/Vst3Host.h"
#include "nq/test/XDisplaySupport.h"

#include <iostream>

namespace
{
double now() { return juce::Time::getMillisecondCounterHiRes(); }

void savePicture (const nq::test::ScreenPixels& pixels, juce::Rectangle<int> area, const juce::File& file)
{
    area = area.getIntersection ({ 0, 0, pixels.width, pixels.height });
    if (area.isEmpty())
        return;
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (
                x, y,
                juce::Colour (pixels.argb[static_cast<size_t> ((area.getY() + y) * pixels.width + area.getX() + x)]));
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main()
{
    nq::test::prepareXDisplay();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto screen = display != nullptr ? display->totalArea : juce::Rectangle<int>();
    const auto folder = juce::File (NQ_BENCH_ARTEFACTS).getChildFile ("editors");
    nq::test::Vst3Host host;
    for (const char* product : { "Brasko", "Ondrel", "Kettavo", "Sostavo" })
    {
        auto description = host.describe (nq::test::vst3BundleInBuildTree (product));
        if (!description)
        {
            std::cout << product << ": " << description.error().message << std::endl;
            continue;
        }
        auto instance = host.instantiate (*description, 48000.0, 256);
        if (!instance)
        {
            std::cout << product << ": " << instance.error().message << std::endl;
            continue;
        }
        nq::bench::StallWatch watch;
        const auto start = now();
        std::unique_ptr<juce::AudioProcessorEditor> editor ((*instance)->createEditorIfNeeded());
        const auto built = now() - start;
        if (editor == nullptr)
            continue;
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        watch.skipGap();
        const auto shown = now();
        const auto stem =
            juce::String (product) + "-" + juce::String (screen.getWidth()) + "x" + juce::String (screen.getHeight());
        // What the window shows a moment after it appeared (Brasko: the room's placeholder).
        while (now() - shown < 60.0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        savePicture (nq::test::captureScreen(), editor->getScreenBounds(), folder.getChildFile (stem + "-first.png"));
        watch.skipGap(); // the capture is the bench's own stall, not the editor's
        while (now() - start < 5000.0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        const auto picture = nq::test::captureScreen();
        savePicture (picture, editor->getScreenBounds(), folder.getChildFile (stem + ".png"));
        std::cout << product << ": editor built in " << juce::String (built, 1)
                  << " ms, longest message-thread stall in the first 5 s "
                  << juce::String (juce::jmax (watch.longestMs(), built), 1) << " ms, size " << editor->getWidth()
                  << " x " << editor->getHeight() << " on a " << screen.getWidth() << " x " << screen.getHeight()
                  << " screen" << std::endl;
        (*instance)->editorBeingDeleted (editor.get());
        editor.reset();

        // Opened and closed again a tenth of a second later, while a 3D view still starts up (its
        // shaders building when the driver keeps no cache): how long the closing holds the window.
        std::unique_ptr<juce::AudioProcessorEditor> brief ((*instance)->createEditorIfNeeded());
        if (brief == nullptr)
            continue;
        brief->addToDesktop (0);
        brief->setVisible (true);
        const auto opened = now();
        while (now() - opened < 100.0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        const auto closing = now();
        (*instance)->editorBeingDeleted (brief.get());
        brief.reset();
        std::cout << product << ": closed 100 ms after opening in " << juce::String (now() - closing, 1) << " ms"
                  << std::endl;
    }
    return 0;
}
