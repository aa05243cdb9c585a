/*
 * Plays the scene's keyboard by casting rays onto its keys and checks the notes that come out of
 * the processor's keyboard state. Sound and picture take separate paths: a press, slide or release
 * sends note events at once, which the log records, while a key's tilt changes only when refresh
 * reads the keyboard state. The tests therefore look at the log straight after a gesture, but call
 * refresh before they look at nodes or notifications.
 */
#include "WaveUiFixture.h"

#include "nq/wave/ui/PlayView.h"
#include "nq/wave/ui3d/WaveScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using nq::wave::ui::PlayView;
using nq::wave::ui3d::Ray;
using nq::wave::ui3d::Vec3;
using nq::wave::ui3d::WaveScene;
using nq::wave::ui3d::WaveKeyboard;
using nq::wave::ui3d::WavePicks;

/** Records what the scene sends through the keyboard state. */
struct NoteLog : juce::MidiKeyboardState::Listener
{
    struct Event
    {
        bool on;
        int channel, note;
        float velocity;
    };
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ true, channel, note, velocity });
    }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ false, channel, note, velocity });
    }
    std::vector<Event> events;
};

class WaveSceneKeyboardTest : public nq::test::WaveUiFixture
{
protected:
    void SetUp() override
    {
        WaveUiFixture::SetUp();
        view = std::make_unique<PlayView> (*processor);
        scene = std::make_unique<WaveScene> (*processor, *view);
        scene->onChanged = [this] (bool geometry) { notifications.push_back (geometry); };
        processor->getKeyboardState().addListener (&log);
    }
    void TearDown() override
    {
        // The log is still listening while the scene goes, so it hears the note-off of a key left
        // down. The keyboard state holds a bare pointer to the log, so the log must be taken off
        // before the fixture is destroyed.
        scene.reset();
        processor->getKeyboardState().removeListener (&log);
        view.reset();
        WaveUiFixture::TearDown();
    }

    // A press on the key: the view asks controlAt for the press's ray first.
    void press (const Ray& ray)
    {
        const auto id = scene->controlAt (ray);
        // A failed ASSERT leaves only this helper, not the test that called it; pressed then keeps
        // its earlier value, which is -1 before the first press.
        ASSERT_GE (id, WavePicks::keyIdBase);
        scene->controlPressed (id, nq::test::mouseAt (*view, {}, {}));
        pressed = id;
    }

    std::unique_ptr<PlayView> view;
    std::unique_ptr<WaveScene> scene;
    std::vector<bool> notifications;
    NoteLog log;
    int pressed = -1;
};

TEST_F (WaveSceneKeyboardTest, FiveOctavesOfKeysSpanThePlate)
{
    // The plate is 0.762 wide and 36 white keys share it: 0.762 / 36 = 0.021167. The mesh keys end
    // in the same width to six decimals, so another key width gives another mesh key.
    EXPECT_NEAR (scene->getKeyboard().getWhiteKeyWidth(), 0.021167f, 1e-6f);
    EXPECT_TRUE (WaveKeyboard::whiteKeyMeshKey (scene->getKeyboard().getWhiteKeyWidth()).endsWith ("0.021167"));
    EXPECT_TRUE (WaveKeyboard::blackKeyMeshKey (scene->getKeyboard().getWhiteKeyWidth()).endsWith ("0.021167"));

    int whites = 0, blacks = 0;
    const auto first = scene->getKeyboard().getKeyNode (36);
    // Notes 36 to 96 are five octaves and a closing C: 5 * 7 + 1 = 36 white keys and 5 * 5 = 25
    // black ones, 61 in all. Black keys are told apart by their higher centres, above y = 0.05.
    for (int note = 36; note <= 96; ++note)
    {
        EXPECT_EQ (scene->getKeyboard().getKeyNode (note), first + note - 36)
            << "keys follow one another in note order";
        (scene->getKeyCentre (note).y > 0.05f ? blacks : whites) += 1;
    }
    EXPECT_EQ (whites, 36);
    EXPECT_EQ (blacks, 25);
    EXPECT_EQ (first, scene->getPrint().getMatrixButtonNode() + 1) << "the keys follow the jacks and the matrix button";
    EXPECT_EQ (scene->getPowerStage().getGroup (0).first, first + 61) << "and come before the power stage";
    // Notes below the lowest key give node -1 and a centre with x = 0 rather than a failure.
    EXPECT_EQ (scene->getKeyboard().getKeyNode (35), -1);
    EXPECT_EQ (scene->getKeyCentre (30).x, 0.0f);
    // The lowest and highest white keys reach the plate's edges.
    EXPECT_NEAR (scene->getKeyCentre (36).x, -0.381f + 0.5f * scene->getKeyboard().getWhiteKeyWidth(), 1e-5f);
    EXPECT_NEAR (scene->getKeyCentre (96).x, 0.381f - 0.5f * scene->getKeyboard().getWhiteKeyWidth(), 1e-5f);
}

TEST_F (WaveSceneKeyboardTest, PickingPrefersTheBlackKeyAndVelocityFollowsTheStrike)
{
    const auto cSharp = scene->getKeyCentre (61);
    // A key's control id is 1000 plus its note, so C sharp, note 61, is 1061 and stays clear of
    // the ids of the knobs.
    EXPECT_EQ (scene->controlAt (WaveScene::rayOnto (cSharp)), 1061);
    // The same x further forward lies only over white keys: the border gives the lower note.
    EXPECT_EQ (scene->keyAt (WaveScene::rayOnto ({ cSharp.x, 0.044f, scene->getKeyCentre (60).z + 0.05f })), 60);
    EXPECT_EQ (scene->keyAt ({ { 0.0f, 0.1f, 0.0f }, { 1.0f, 0.0f, 0.0f } }), -1) << "parallel to the keys";
    EXPECT_EQ (scene->controlName (1060), "C3");
    EXPECT_FALSE (scene->controlTakesWheel (1060));

    const auto c = scene->getKeyCentre (60);
    // A white key is 0.135 long, so its back edge lies 0.0675 behind its centre. Velocity grows
    // evenly from 0.35 at the back to 1 at the front; halfway, at the centre, it is 0.35 + 0.65 *
    // 0.5 = 0.675. Both edges still count as the key.
    const auto back = c.z - 0.0675f;
    struct Case
    {
        float z, velocity;
    };
    for (const auto k : { Case { back + 0.135f, 1.0f }, Case { back, 0.35f }, Case { c.z, 0.675f } })
    {
        log.events.clear();
        press (WaveScene::rayOnto ({ c.x, 0.044f, k.z }));
        scene->controlReleased (pressed, nq::test::mouseAt (*view, {}, {}));
        ASSERT_EQ (log.events.size(), 2u);
        EXPECT_TRUE (log.events[0].on);
        EXPECT_EQ (log.events[0].channel, 1);
        EXPECT_EQ (log.events[0].note, 60);
        EXPECT_NEAR (log.events[0].velocity, k.velocity, 0.01f) << k.z;
        EXPECT_FALSE (log.events[1].on);
        EXPECT_EQ (scene->getKeyboard().getHeldKey(), -1);
    }

    log.events.clear();
    // Velocities are held within 0.05 to 1, so 0 still sounds and 2 becomes 1. Only one key is
    // held at a time: pressing 64 first lets go of 62, which makes the four events on 62, off 62,
    // on 64, off 64.
    scene->pressKey (62, 0.0f);
    scene->pressKey (64, 2.0f);
    scene->releaseKey();
    ASSERT_EQ (log.events.size(), 4u);
    EXPECT_NEAR (log.events[0].velocity, 0.05f, 1e-3f);
    EXPECT_EQ (log.events[1].note, 62);
    EXPECT_FALSE (log.events[1].on);
    EXPECT_NEAR (log.events[2].velocity, 1.0f, 1e-3f);
}

TEST_F (WaveSceneKeyboardTest, SlidingAcrossTheKeysPlaysEachInTurn)
{
    // The pointer's x maps straight onto a ray down onto the keys' middle row.
    const auto frontZ = scene->getKeyCentre (61).z;
    scene->rayForPoint = [frontZ] (juce::Point<float> p) {
        return WaveScene::rayOnto ({ p.x / 10000.0f, 0.06f, frontZ });
    };
    press (WaveScene::rayOnto ({ scene->getKeyCentre (60).x, 0.044f, frontZ }));
    // Drops the note-on of the press itself, so the sequence below starts with what the drags
    // cause.
    log.events.clear();
    for (int note = 60; note <= 64; ++note)
    {
        // Undoes the division in rayForPoint: note 60 is centred at x = -0.0741, so the pointer
        // goes to about -741. The first drag stays on the pressed key and sends nothing.
        const auto x = scene->getKeyCentre (note).x * 10000.0f;
        scene->controlDragged (pressed, nq::test::mouseAt (*view, { x, 0.0f }, {}));
    }
    scene->controlDragged (pressed, nq::test::mouseAt (*view, { 9000.0f, 0.0f }, {})); // off the keys: 64 goes on
    std::vector<int> sequence;
    for (const auto& e : log.events)
    {
        // Folds on and off into one signed number: 61 is a note-on, -61 its note-off. The order
        // shows that the old key is let go before the next one sounds.
        sequence.push_back (e.on ? e.note : -e.note);
        if (e.on)
        {
            // A key reached by sliding has no strike of its own and gets the fixed velocity 0.75.
            EXPECT_FLOAT_EQ (e.velocity, 0.75f);
        }
    }
    EXPECT_EQ (sequence, (std::vector<int> { -60, 61, -61, 62, -62, 63, -63, 64 }));
    EXPECT_EQ (scene->getKeyboard().getHeldKey(), 64);
}

TEST_F (WaveSceneKeyboardTest, KeysFollowNotesFromAnySourceWithinOneRefresh)
{
    scene->refresh();
    notifications.clear();
    // This is a copy, so it keeps the resting transform while the node in the scene moves; tilted
    // below is a reference to the live node.
    const auto rest = scene->getScene().nodes[static_cast<size_t> (scene->getKeyboard().getKeyNode (60))].world;

    processor->getKeyboardState().noteOn (5, 60, 0.8f);
    processor->getKeyboardState().noteOn (5, 30, 0.8f);
    scene->refresh();
    EXPECT_TRUE (scene->isKeyDown (60));
    // Two notes went on, but just one has a key, and the refresh tells of it once, as a geometry
    // change.
    EXPECT_EQ (notifications, std::vector<bool> { true });
    const auto& tilted = scene->getScene().nodes[static_cast<size_t> (scene->getKeyboard().getKeyNode (60))].world;
    EXPECT_LT (tilted.translationPart().y, rest.translationPart().y) << "front edge down";
    // The y part of the node's z axis: below zero means that points further forward, at greater z,
    // lie lower.
    EXPECT_LT (tilted (1, 2), 0.0f);

    notifications.clear();
    processor->getKeyboardState().noteOff (5, 30, 0.0f);
    scene->refresh();
    EXPECT_TRUE (notifications.empty()) << "note 30 has no key";

    processor->getKeyboardState().noteOff (5, 60, 0.0f);
    scene->refresh();
    EXPECT_FALSE (scene->isKeyDown (60));
    EXPECT_EQ (
        scene->getScene().nodes[static_cast<size_t> (scene->getKeyboard().getKeyNode (60))].world.translationPart().z,
        rest.translationPart().z);
}

TEST_F (WaveSceneKeyboardTest, AHeldKeyIsLetGoWhenTheSceneGoes)
{
    press (WaveScene::rayOnto (scene->getKeyCentre (67)));
    ASSERT_TRUE (processor->getKeyboardState().isNoteOn (1, 67));
    log.events.clear();
    // Destroying the scene must send the note-off itself, as no release follows. The mask 0xffff
    // covers all 16 channels, and the log stays attached until TearDown.
    scene.reset();
    EXPECT_FALSE (processor->getKeyboardState().isNoteOnForChannels (0xffff, 67)) << "no hung note";
    ASSERT_EQ (log.events.size(), 1u);
    EXPECT_FALSE (log.events[0].on);
    EXPECT_EQ (log.events[0].channel, 1);
    EXPECT_EQ (log.events[0].velocity, 0.0f);
}
} // namespace
