/*
 * Drives StudioPanel without putting it on screen and checks how parameter changes reach its
 * scene, camera, labels and buttons. Every test builds its own rig, finds the cab module in the
 * processor's chain and hands both to a panel. A change travels from the parameter through
 * refresh() into a new state and a rebuilt scene, and the tests read the outcome back through the
 * panel's scene and view. Label texts are asked for directly, with no refresh in between.
 */
#include "DeviceFixtures.h"

#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/ui3d/StudioPanel.h"

namespace
{
using namespace nq::ampsim::devices3d::test;
using nq::ampsim::CabModule;
using nq::ampsim::ui3d::StudioPanel;
using nq::ampsim::ui3d::StudioScene;

// Compares floats exactly. That works because both cameras are copies of the same values or
// results of the same calculation, so no rounding can differ.
bool sameCamera (const ui3d::OrbitCamera& a, const ui3d::OrbitCamera& b)
{
    return a.target == b.target && a.yaw == b.yaw && a.pitch == b.pitch && a.distance == b.distance;
}

TEST (StudioPanel, DistanceChangesKeepTheCameraAndCabOrRoomChangesGoHome)
{
    Rig rig;
    const nq::ampsim::RigAssetStore assets;
    auto& cab = *dynamic_cast<CabModule*> (rig.processor.getChain()->findModule ("cab"));
    StudioPanel panel (rig.parameters, assets, cab);
    panel.setSize (1000, 360);
    const ui3d::OrbitCamera userCamera { { 0.1f, 0.3f, 0.2f }, 1.2f, 0.5f, 2.0f };

    struct Change
    {
        const char* parameter;
        float plain;
        bool goesHome;
    };
    // One panel lives through all rows, so each value must differ from the current one: cab.room
    // goes to 3, then to 2. A repeated value would leave the geometry equal and fail the first
    // check.
    for (const auto& c : { Change { "cab.mic1Distance", 9.0f, false }, Change { "cab.model", 2.0f, true },
                           Change { "cab.room", 3.0f, true }, Change { "cab.room", 2.0f, true },
                           Change { "cab.mic2Angle", 30.0f, false } })
    {
        SCOPED_TRACE (c.parameter);
        panel.getView().setCamera (userCamera, false);
        // Read back after setCamera, so any limit the view applies is already part of the
        // reference.
        const auto before = panel.getView().getCamera();
        const auto state = panel.getScene().state;
        setPlain (rig, c.parameter, c.plain);
        panel.refresh();
        EXPECT_FALSE (panel.getScene().state.sameGeometry (state)) << "the scene was rebuilt";
        const auto home = panel.getView().cameraFor (panel.getScene().getFraming (StudioScene::View::room));
        EXPECT_EQ (sameCamera (panel.getView().getCamera(), before), !c.goesHome);
        if (c.goesHome)
        {
            // The panel's camera has been through the view's limits, so the raw framing must pass
            // through them too before the exact comparison.
            auto expected = home;
            panel.getView().applyLimits (expected);
            EXPECT_TRUE (sameCamera (panel.getView().getCamera(), expected));
        }
    }

    // An unchanged state builds nothing; the grille button only changes what is shown.
    const auto nodes = panel.getScene().scene.nodes.size();
    panel.refresh();
    EXPECT_EQ (panel.getScene().scene.nodes.size(), nodes);
    panel.setGrilleVisible (false);
    EXPECT_FALSE (panel.getScene().state.grille);
    EXPECT_FALSE (panel.grilleButton.getToggleState());
}

TEST (StudioPanel, LabelsNameTheMicrophoneAndItsPlacementOrItsImpulseResponse)
{
    Rig rig;
    const nq::ampsim::RigAssetStore assets;
    auto& cab = *dynamic_cast<CabModule*> (rig.processor.getChain()->findModule ("cab"));
    StudioPanel panel (rig.parameters, assets, cab);
    const auto distance = rig.parameter ("cab.mic2Distance").getCurrentValueAsText();
    EXPECT_TRUE (panel.labelText (1).startsWith ("Mic 2  " + distance)) << panel.labelText (1);
    // The property holds a full path while the label shows only the file name, which takes the
    // place of the distance text. Microphone 1 keeps its placement label.
    rig.parameters.state.setProperty ("cab.irFile2", "/some/folder/Greenback 57.wav", nullptr);
    EXPECT_EQ (panel.labelText (1), "Mic 2  Greenback 57.wav");
    EXPECT_TRUE (panel.labelText (0).startsWith ("Mic 1  "));
    EXPECT_FALSE (panel.labelText (0).contains (".wav"));
}

TEST (StudioPanel, ButtonRowKeepsTheGrilleButtonOffTheRightEdge)
{
    Rig rig;
    const nq::ampsim::RigAssetStore assets;
    auto& cab = *dynamic_cast<CabModule*> (rig.processor.getChain()->findModule ("cab"));
    StudioPanel panel (rig.parameters, assets, cab);
    panel.setSize (1000, 360);
    EXPECT_EQ (panel.roomButton.getBounds(), juce::Rectangle<int> (8, 330, 66, 22));
    // Buttons start 70 apart from x = 8, so this one is at 288. The row's y is 360 - 22 - 8 = 330.
    EXPECT_EQ (panel.aboveButton.getBounds(), juce::Rectangle<int> (8 + 4 * 70, 330, 84, 22));
    EXPECT_EQ (panel.grilleButton.getBounds(), juce::Rectangle<int> (1000 - 132 - 104, 330, 104, 22));
    // Too small for the row: sizes must stop at zero instead of turning negative.
    panel.setSize (100, 10);
    EXPECT_EQ (panel.roomButton.getHeight(), 0);
    EXPECT_EQ (panel.mic2Button.getWidth(), 0);
}
} // namespace
