#include "RoomSceneProbe.h"
#include "RoomPanelBases.h"
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"
#include "nq/test/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

using nq::ampsim::ui3d::RoomSceneProbe;

namespace nq::ampsim::roompanelsound
{
using nq::ampsim::ui3d::RoomGestures;
using nq::ampsim::ui3d::RoomPanel;
using namespace nq::ampsim::ui3d::test;
using Kind = nq::ampsim::ui3d::RoomScene::Kind;

constexpr double rate = 48000.0;
constexpr int block = 240; // 5 ms

/** Two processors fed the same noise block by block: one with a room panel as the editor wires it,
    one without any editor. */
class RoomPanelSoundTest : public testing::Test
{
protected:
    /** The 3D view is switched off for this test's panels only; other tests of the program keep theirs. */
    nq::test::ScopedEnvironment no3D { "NQ_UI3D", std::string ("0") };

    AmpSimProcessor withRoom, reference;
    RigAssetStore store;
    std::unique_ptr<RoomPanel> panel;
    juce::Random noise { 7 };
    juce::MidiBuffer midi;

    void SetUp() override
    {
        juce::Random::getSystemRandom().setSeed (51);
        for (auto* processor : { &withRoom, &reference })
        {
            processor->setNonRealtime (true); // the cabinets render inside prepare, so both start alike
            processor->setPlayConfigDetails (2, 2, rate, block);
            processor->prepareToPlay (rate, block);
            processor->setNonRealtime (false); // a live render hears the blown amp
        }
        panel = std::make_unique<RoomPanel> (*withRoom.getChain(), withRoom.getParameterState(), store);
        panel->setSize (1000, 700);
        panel->onAmpBlown = [this] (bool blown) { withRoom.setAmpsBlown (blown); };
    }

    void TearDown() override
    {
        panel.reset();
        for (auto* processor : { &withRoom, &reference })
            processor->releaseResources();
    }

    /** Renders n blocks through both and returns the largest difference between them. */
    float render (int blocks)
    {
        float difference = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> a (2, block), r (2, block);
            for (int i = 0; i < block; ++i)
            {
                const auto sample = 0.2f * (noise.nextFloat() * 2.0f - 1.0f);
                for (int c = 0; c < 2; ++c)
                    a.setSample (c, i, sample), r.setSample (c, i, sample);
            }
            withRoom.processBlock (a, midi);
            reference.processBlock (r, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    difference = juce::jmax (difference, std::abs (a.getSample (c, i) - r.getSample (c, i)));
        }
        return difference;
    }

    int firstAmp() const
    {
        for (int i = 0; i < (int)panel->getScene().getItems().size(); ++i)
            if (panel->getScene().getItems()[(size_t)i]->kind == Kind::amp)
                return i;
        return -1;
    }
};

TEST_F (RoomPanelSoundTest, OnlyAKnockedOverDrinkChangesTheSoundAndRepairOrClosingTakesItBack)
{
    for (const bool close : { false, true })
    {
        SCOPED_TRACE (close ? "closing the room" : "repair");
        if (panel == nullptr)
        {
            panel = std::make_unique<RoomPanel> (*withRoom.getChain(), withRoom.getParameterState(), store);
            panel->onAmpBlown = [this] (bool blown) { withRoom.setAmpsBlown (blown); };
        }
        // Standing drinks and the room's own timer change nothing.
        const int amp = firstAmp();
        ASSERT_GE (amp, 0);
        RoomSceneProbe (panel->getScene()).placeDrink (amp, 2);
        for (int tick = 0; tick < 5; ++tick)
            timerOf (*panel).timerCallback();
        EXPECT_EQ (render (20), 0.0f);

        panel->knockDrinkOver (amp);
        EXPECT_GT (render (6), 1.0e-3f); // within 30 ms

        if (close)
            panel.reset();
        else
            panel->repairAmps();
        render (7); // the 30 ms fade back
        EXPECT_EQ (render (20), 0.0f);
    }
}

TEST_F (RoomPanelSoundTest, UndoingTheBlownSecondAmpTakesTheBlownSoundAway)
{
    auto& chain = *withRoom.getChain();
    chain.onRoutingChanged = [this] { panel->graphChanged(); };
    EXPECT_EQ (render (10), 0.0f);
    ASSERT_TRUE (panel->addSecondAmp (-1));
    int second = -1;
    for (int i = 0; i < (int)panel->getScene().getItems().size(); ++i)
        if (panel->getScene().getItems()[(size_t)i]->kind == Kind::amp && i != firstAmp())
            second = i;
    ASSERT_GE (second, 0);
    RoomSceneProbe (panel->getScene()).placeDrink (second, 1);
    panel->knockDrinkOver (second);

    // Undone, the rig is the single amp again and plays as the processor without an editor does.
    chain.undoRouting();
    render (7); // the 30 ms fade back
    EXPECT_EQ (render (20), 0.0f);
    chain.onRoutingChanged = nullptr;
}
} // namespace nq::ampsim::roompanelsound
