// The rig editor's first opening as a host shows it: the editor is built and put in a window, and
// the message loop runs for eight seconds. Prints the time to build it, the message thread's longest
// stall (what freezes a host's window) and when the room showed its first picture. Prints figures,
// judges nothing.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/editor/AmpSimEditor.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"
#include "nq/test/XDisplaySupport.h"

#include <iostream>

namespace
{
double now() { return juce::Time::getMillisecondCounterHiRes(); }

/** Ticks every 5 ms and keeps the longest gap between two ticks. */
struct StallWatch : juce::Timer
{
    double last = now(), longest = 0.0;
    void timerCallback() override
    {
        const auto t = now();
        longest = std::max (longest, t - last);
        last = t;
    }
};
} // namespace

int main()
{
    nq::test::prepareXDisplay();
    juce::ScopedJuceInitialiser_GUI juce;
    {
        nq::ampsim::AmpSimProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        {
            const auto t0 = now();
            nq::ampsim::RigAssetStore store;
            const auto t1 = now();
            nq::ampsim::ui3d::RoomPanel room (*processor.getChain(), processor.getParameterState(), store);
            const auto t2 = now();
            nq::ampsim::ui3d::RoomPanel again (*processor.getChain(), processor.getParameterState(), store);
            std::cout << "asset store: " << (t1 - t0) << " ms, room panel cold: " << (t2 - t1) << " ms, warm: " << (now() - t2) << " ms" << std::endl;
        }
        StallWatch watch;
        watch.startTimer (5);
        const auto start = now();
        std::unique_ptr<nq::ampsim::AmpSimEditor> editor (dynamic_cast<nq::ampsim::AmpSimEditor*> (processor.createEditorIfNeeded()));
        const auto built = now() - start;
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        double firstRoomFrame = -1.0;
        watch.last = now();
        while (now() - start < 8000.0)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            if (firstRoomFrame < 0.0 && editor->getRoomPanel() != nullptr && editor->getRoomPanel()->view.getFrameCount() > 0)
                firstRoomFrame = now() - start;
        }
        std::cout << "editor built: " << built << " ms" << std::endl;
        std::cout << "longest message-thread stall in the first 8 s: " << juce::jmax (watch.longest, built) << " ms" << std::endl;
        std::cout << "room's first picture: " << (firstRoomFrame < 0.0 ? juce::String ("none") : juce::String (firstRoomFrame, 0) + " ms") << std::endl;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
    return 0;
}
