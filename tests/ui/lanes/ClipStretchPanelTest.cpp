/*
 * Tests the panel that sets an audio clip's tempo, speed and pitch. A generated click track at 120
 * BPM is imported as a clip, the panel is opened on it, and its controls are worked through their
 * notifications, button clicks or a mouse. The results are read back from the clip, the status
 * line, the undo names and the errors passed to onError. Controls changed without a notification
 * set up a state on purpose, so that only the next click makes the panel act.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/lanes/ClipStretchPanel.h"

#include "AutomPeerMouse.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"
#include "nq/test/XDisplayAvailable.h"

namespace
{
namespace theme = nq::plugins::ui::theme;

/** A rate at which half a second is a whole number (96) of the tempo detection's 512-sample
    frames, fine enough that clicks every 0.5 s detect as 120 BPM to two decimals. */
constexpr double clickRate = 98304.0;

/** Short clicks every `interval` seconds from 0.25 s on: a rhythm the tempo detection finds. */
std::function<float (int, int)> clicks (double interval)
{
    // Called with a channel and a sample index; the channel is ignored. The interval is captured
    // by value because the function outlives this call.
    return [=] (int, int i)
    {
        const double t = i / clickRate - 0.25;
        // Needed for more than the silent start: std::fmod keeps the sign, so a negative t gives a
        // negative phase, which is below 0.002 and would fill the first quarter second with tone.
        if (t < 0.0)
            return 0.0f;
        const double phase = std::fmod (t, interval);
        // The first 2 ms of each interval carry a 2000 Hz sine, four full cycles or about 197
        // samples; the rest is silent.
        return phase < 0.002 ? 0.9f * (float)std::sin (phase * 2.0 * juce::MathConstants<double>::pi * 2000.0) : 0.0f;
    };
}

/** The panel of one audio clip on a track, over real services. The controls are the panel's
    children in their fixed order. */
class ClipStretchPanelTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        clips = std::make_unique<nq::services::ClipService> (*projectService);
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        track = &addTrack ("Drums");
    }

    void TearDown() override
    {
        // The panel refers to both services, so it goes before them.
        panel.reset();
        tracks.reset();
        clips.reset();
        ServicesTest::TearDown();
    }

    /** Imports clicks at 120 BPM (every 0.5 s) and opens the panel on that clip. */
    void openOn (const juce::String& name, double seconds)
    {
        auto file = folder / ("outside/" + name);
        nq::test::writeWav (file, seconds, clickRate, 1, clicks (0.5));
        auto id = clips->importAudioFile (*track, file, 0.0);
        ASSERT_TRUE (id) << nq::test::messageOf (id);
        clipId = *id;
        panel = std::make_unique<nq::ui::ClipStretchPanel> (*clips, *tracks, *track, clipId);
        panel->onError = [this] (const juce::String& message) { errors.add (message); };
    }

    // These accessors go by child index: 0 follow switch, 2 tempo field, 3 detect button, 5 pitch
    // slider, 6 status text. A change in the order of the panel's children must be carried over
    // here.
    juce::ToggleButton& followSwitch() { return *dynamic_cast<juce::ToggleButton*> (panel->getChildComponent (0)); }
    juce::Label& tempoField() { return *dynamic_cast<juce::Label*> (panel->getChildComponent (2)); }
    juce::Button& detectButton() { return *dynamic_cast<juce::Button*> (panel->getChildComponent (3)); }
    juce::Slider& pitchSlider() { return *dynamic_cast<juce::Slider*> (panel->getChildComponent (5)); }
    /** A click as the button's own, delivered before this returns. */
    static void click (juce::Button& button)
    {
        // JUCE posts this click as a message; the handler has not run until the messages are
        // delivered.
        button.triggerClick();
        nq::test::deliverPendingMessages();
    }
    juce::String status() { return dynamic_cast<juce::Label*> (panel->getChildComponent (6))->getText(); }
    // Counts the undo steps with exactly this name, which tells how often a change was applied,
    // not just that it was.
    int countOf (const juce::String& name)
    {
        int n = 0;
        for (const auto& step : undoNames())
            n += step == name ? 1 : 0;
        return n;
    }

    std::unique_ptr<nq::services::ClipService> clips;
    std::unique_ptr<nq::services::TrackService> tracks;
    nq::te::AudioTrack* track = nullptr;
    juce::String clipId;
    std::unique_ptr<nq::ui::ClipStretchPanel> panel;
    juce::StringArray errors;
};

TEST_F (ClipStretchPanelTest, TypedTempoAppliesWithEitherDecimalMarkOnlyWhileFollowing)
{
    ASSERT_NO_FATAL_FAILURE (openOn ("beat.wav", 8.0));
    EXPECT_EQ (panel->getWidth(), 340);
    EXPECT_EQ (panel->getHeight(), 150);
    EXPECT_FALSE (followSwitch().getToggleState());

    // While the clip plays at its own tempo a typed tempo is only kept for later.
    const auto before = undoNames();
    tempoField().setText ("90", juce::sendNotificationSync);
    EXPECT_EQ (undoNames(), before);

    // Turning the switch on uses the 90 typed before, so the field's value was kept although no
    // step was made for it.
    click (followSwitch());
    ASSERT_TRUE (panel->currentClip().autoTempo);
    EXPECT_DOUBLE_EQ (panel->currentClip().bpm, 90.0);
    EXPECT_EQ (undoNames().strings.getLast(), "Follow project tempo");
    EXPECT_EQ (status(), "Length follows the project tempo.");

    tempoField().setText ("98,5", juce::sendNotificationSync);
    // The comma is read as a decimal mark, and the field is then rewritten with a point and two
    // decimals.
    EXPECT_DOUBLE_EQ (panel->currentClip().bpm, 98.5);
    EXPECT_EQ (tempoField().getText(), "98.50");

    click (followSwitch());
    EXPECT_FALSE (panel->currentClip().autoTempo);
    EXPECT_EQ (undoNames().strings.getLast(), "Original tempo");
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");
}

TEST_F (ClipStretchPanelTest, DetectedTempoShowsTwoDecimalsAndAppliesOnlyWhileFollowing)
{
    ASSERT_NO_FATAL_FAILURE (openOn ("beat.wav", 8.0));
    const auto before = undoNames();
    // With the switch off, detection fills in the field and leaves clip and undo history alone.
    click (detectButton());
    EXPECT_EQ (tempoField().getText(), "120.00");
    EXPECT_EQ (undoNames(), before);
    EXPECT_FALSE (panel->currentClip().autoTempo);

    // Neither change notifies the panel, so the switch is on and the field empty while the clip
    // does not follow yet. It is the click on the detect button that must make it follow.
    tempoField().setText ("", juce::dontSendNotification);
    followSwitch().setToggleState (true, juce::dontSendNotification);
    click (detectButton());
    EXPECT_TRUE (panel->currentClip().autoTempo);
    EXPECT_DOUBLE_EQ (panel->currentClip().bpm, 120.0);
    EXPECT_EQ (undoNames().strings.getLast(), "Follow project tempo");
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");
}

TEST_F (ClipStretchPanelTest, FollowingWithAnEmptyFieldDetectsAndAFailureTurnsTheSwitchBackOff)
{
    struct Case
    {
        const char* file;
        double seconds;
        bool follows;
        const char* error;
    };
    const Case cases[] = {
        { "long.wav", 8.0, true, "" },
        { "short.wav", 3.0, false, "No tempo detected (too short or no clear rhythm). Please enter the tempo." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // openOn() keeps the collected errors, so each case has to start with an empty list.
        errors.clear();
        ASSERT_NO_FATAL_FAILURE (openOn (c.file, c.seconds));
        // The panel is new and no tempo was typed, so the switch must detect one itself. With 3 s
        // of clicks that fails, and the switch has to go back off to match the clip.
        click (followSwitch());
        EXPECT_EQ (followSwitch().getToggleState(), c.follows);
        EXPECT_EQ (panel->currentClip().autoTempo, c.follows);
        // Joining an empty list gives an empty string, so this one line also checks that the good
        // case reports nothing.
        EXPECT_EQ (errors.joinIntoString ("|"), c.error);

        click (detectButton());
        // For the short file the switch gave the first error and the button gives the second; the
        // long file gives none either time.
        EXPECT_EQ (errors.size(), c.follows ? 0 : 2) << "a failed detection is reported too";
    }
}

TEST_F (ClipStretchPanelTest, StatusLineShowsTheSpeedAndAGoneClipShowsAsEmpty)
{
    ASSERT_NO_FATAL_FAILURE (openOn ("beat.wav", 8.0));
    EXPECT_EQ (status(), "Speed: 100 %  (Alt+drag on the right clip edge stretches)");

    // Stretching 8 s to 10 s plays the clip at 8 / 10 = 0.8 of its speed, shown as 80 %.
    ASSERT_TRUE (clips->stretchClip (clipId, 10.0));
    panel->refresh();
    EXPECT_DOUBLE_EQ (panel->currentClip().speedRatio, 0.8);
    EXPECT_EQ (status(), "Speed: 80 %  (Alt+drag on the right clip edge stretches)");

    ASSERT_TRUE (clips->deleteClip (clipId));
    panel->refresh();
    // For a deleted clip the panel falls back to an empty one with speed 1.0, so the status line
    // reads 100 % again.
    const auto gone = panel->currentClip();
    EXPECT_TRUE (gone.id.isEmpty());
    EXPECT_EQ (gone.speedRatio, 1.0);
    EXPECT_EQ (status(), "Speed: 100 %  (Alt+drag on the right clip edge stretches)");

    // Both controls are still usable with the clip gone. Each attempt reports one error and the
    // control returns to the empty clip's value, which makes the two errors counted below.
    click (followSwitch());
    EXPECT_FALSE (followSwitch().getToggleState());
    pitchSlider().setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (pitchSlider().getValue(), 0.0) << "the refresh shows the empty clip";
    EXPECT_EQ (errors.size(), 2) << errors.joinIntoString ("|");
}

TEST_F (ClipStretchPanelTest, PitchAppliesOncePerMouseGestureAndAtOnceWhenTyped)
{
    // Only this test of the fixture uses a mouse and needs a display; the others work the controls
    // directly.
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    ASSERT_NO_FATAL_FAILURE (openOn ("beat.wav", 8.0));
    nq::test::AutomPeerMouse mouse (*panel);
    auto& slider = pitchSlider();
    // Turns a slider value into a point on the panel: the thumb's x is relative to the slider, so
    // the slider's corner within the panel is added, and y is half its height.
    auto at = [&slider] (double value)
    {
        return slider.getBounds().toFloat().getTopLeft() +
               juce::Point<float> (slider.getPositionOfValue (value), slider.getHeight() / 2.0f);
    };

    const int before = countOf ("Pitch");
    mouse.press (at (0.0));
    // Six moves, from 0.5 to 3.0. The step is exact in binary, so the loop does reach 3.0.
    // Applying on each move would leave six undo steps instead of one.
    for (double v = 0.5; v <= 3.0; v += 0.5)
        mouse.dragTo (at (v));
    EXPECT_EQ (countOf ("Pitch"), before) << "nothing applies while the button is held";
    EXPECT_EQ (panel->currentClip().pitchChange, 0.0f);
    mouse.release (at (3.0));
    EXPECT_EQ (countOf ("Pitch"), before + 1);
    // The mouse can only hit positions on the pixel scale, so the value lands near 3 rather than
    // exactly on it.
    EXPECT_NEAR (panel->currentClip().pitchChange, 3.0f, 0.15f);
    EXPECT_NEAR (slider.getValue(), panel->currentClip().pitchChange, 1e-6);

    mouse.pause();
    // Two clicks without a pause make a double-click, which resets the slider to 0. The count
    // below grows by one, so the first click, made where the thumb already is, adds no step.
    mouse.click (at (slider.getValue()));
    mouse.click (at (slider.getValue()));
    EXPECT_EQ (slider.getValue(), 0.0);
    EXPECT_EQ (panel->currentClip().pitchChange, 0.0f) << "the double-click's 0 is applied";
    EXPECT_EQ (countOf ("Pitch"), before + 2);

    // The value box: no button is held on the slider, so the value applies at once.
    slider.setValue (-2.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (panel->currentClip().pitchChange, -2.5f);
    EXPECT_EQ (countOf ("Pitch"), before + 3);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");
}

TEST_F (ClipStretchPanelTest, PaintedInBothStates)
{
    ASSERT_NO_FATAL_FAILURE (openOn ("beat.wav", 8.0));
    // Speed and pitch are moved off their defaults so that the snapshots show real values.
    ASSERT_TRUE (clips->stretchClip (clipId, 10.0));
    ASSERT_TRUE (clips->setPitch ({ clipId }, 3.0f));
    panel->refresh();

    juce::Image original;
    // The unfollowed state must come first: its image is the one the second pass compares with.
    for (const bool following : { false, true })
    {
        if (following)
        {
            // Set silently, so the tempo is applied by the click on the switch and not before.
            tempoField().setText ("98,5", juce::dontSendNotification);
            click (followSwitch());
            ASSERT_TRUE (panel->currentClip().autoTempo);
        }
        auto image = nq::test::makeBackdrop (panel->getWidth(), panel->getHeight(), theme::backgroundPanel);
        {
            // The graphics context ends with this block, so painting is finished before the image
            // is saved and measured.
            juce::Graphics g (image);
            panel->paintEntireComponent (g, false);
        }
        EXPECT_TRUE (
            nq::test::saveSnapshot (image, following ? "ClipStretchPanelFollowing" : "ClipStretchPanelOriginal"));
        EXPECT_GT (nq::test::inkShare (image, followSwitch().getBounds()), 0.02) << "the switch is drawn";
        if (following)
        {
            EXPECT_GT (nq::test::countChangedPixels (original, image, followSwitch().getBounds()), 5)
                << "and shows its state";
        }
        else
        {
            // A juce::Image shares its pixels when assigned. This one stays unchanged because the
            // next pass paints into a new backdrop.
            original = image;
        }
    }
}
} // namespace
