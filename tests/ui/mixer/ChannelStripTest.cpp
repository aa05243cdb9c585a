/*
 * Runs a channel strip against real services on a test project, with no mocks between them. Each
 * test adds a track, builds its strip with stripFor and acts on the strip's controls, then reads
 * the outcome back from the services, or changes the services and refreshes the strip. Errors the
 * strip reports collect in the fixture's `shown`, and menus are caught by a scoped handler and
 * answered by the test. Strips are locals of the test bodies, so they are gone before TearDown
 * destroys the services they were given.
 */
#include "nq/services/mixing/MixerService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/mixing/SendService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/test/LogCapture.h"
#include "nq/ui/mixer/ChannelStrip.h"
#include "nq/ui/window/MenuSeam.h"

#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
using nq::ui::ChannelStrip;

/** A project with the built-in plug-ins and the four services a strip works with. */
class ChannelStripTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, as the lines below use its `context` and
        // `projectService`. `tracks` must exist before `sends`, which is constructed with a
        // reference to it.
        ServicesTest::SetUp();
        context->registerInternalPlugins();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        mixer = std::make_unique<nq::services::MixerService> (*projectService);
        plugins = std::make_unique<nq::services::PluginService> (*context, *projectService);
        sends = std::make_unique<nq::services::SendService> (*projectService, *tracks);
    }
    void TearDown() override
    {
        // Takes the services down in the reverse of their construction, so `sends` goes before the
        // `tracks` it was given and all of them before the base class cleans up.
        sends.reset();
        plugins.reset();
        mixer.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }

    // The default size of 90 x 500 is the one the layout test's numbers belong to. The error
    // callback captures the fixture, which outlives the strip.
    std::unique_ptr<ChannelStrip> stripFor (nq::te::AudioTrack& track, int width = 90, int height = 500)
    {
        auto strip = std::make_unique<ChannelStrip> (*tracks, *mixer, *plugins, *sends, track, juce::Colours::orange);
        strip->setSize (width, height);
        strip->onError = [this] (const juce::String& message) { shown.add (message); };
        return strip;
    }

    // Looks up the identifier by name and format, so a plug-in of another format with the same
    // name is not picked. If there is no match the test is marked as failed but runs on with an
    // empty identifier.
    juce::String builtIn (const juce::String& name) const
    {
        for (const auto& info : plugins->getAllPlugins())
            if (info.name == name && info.format == "NQ")
                return info.identifier;
        ADD_FAILURE() << "no built-in " << name;
        return {};
    }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<nq::services::MixerService> mixer;
    std::unique_ptr<nq::services::PluginService> plugins;
    std::unique_ptr<nq::services::SendService> sends;
    juce::StringArray shown;
};

TEST_F (ChannelStripTest, LaysOutItsPartsFromTheTopAndTheBottom)
{
    auto& track = addTrack ("Bass");
    ASSERT_TRUE (sends->createFxTrack ("Reverb"));
    auto strip = stripFor (track);
    ASSERT_EQ (strip->getNumSendRows(), 1);

    using R = juce::Rectangle<int>;
    // Rows are 82 wide, 4 px in from both sides, and insert slots repeat every 22 px: slot 3 sits
    // at 32 + 3 * 22 = 98. Trim and phase form a 52 px group centred in 90, so it starts at 19.
    // From the bottom up, the selector ends at 496, the buttons at 472 and the fader at 446, each
    // 4 px clear of what lies below. The fader and the meter take the height that is left.
    const std::pair<juce::Component*, R> expected[] = {
        { &strip->getNameLabel(), R (4, 8, 82, 20) },      { &strip->getInsertSlot (0), R (4, 32, 82, 20) },
        { &strip->getInsertSlot (3), R (4, 98, 82, 20) },  { &strip->getSendRow (0), R (4, 120, 82, 20) },
        { &strip->getTrimKnob(), R (19, 146, 24, 24) },    { &strip->getPhaseButton(), R (47, 146, 24, 24) },
        { &strip->getPanKnob(), R (25, 174, 40, 40) },     { &strip->getOutputSelector(), R (4, 476, 82, 20) },
        { &strip->getMuteButton(), R (5, 450, 39, 22) },   { &strip->getSoloButton(), R (46, 450, 39, 22) },
        { &strip->getLevelMeter(), R (72, 218, 14, 206) }, { &strip->getFader(), R (4, 218, 64, 228) },
    };
    for (auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();

    strip->setSize (10, 10); // far too small: nothing gets a negative size
    for (auto* child : strip->getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
    // The first strip has just been shrunk to 10 x 10, so the picture needs a new one at full
    // size. In this test the local `shown` hides the fixture's list of messages.
    const auto shownStrip = stripFor (track);
    auto& shown = *shownStrip;
    const auto image = nq::test::paintComponent (shown);
    nq::test::saveSnapshot (image, "channel-strip");
    for (juce::Component* drawn :
         { static_cast<juce::Component*> (&shown.getFader()), static_cast<juce::Component*> (&shown.getPanKnob()),
           static_cast<juce::Component*> (&shown.getMuteButton()) })
        EXPECT_GT (nq::test::inkShare (image, drawn->getBounds()), 0.02) << drawn->getName() << " is drawn";
}

TEST_F (ChannelStripTest, TheFaderBottomIsSilenceAndTheTrimSendsOneChangePerGesture)
{
    auto& track = addTrack ("Lead");
    auto strip = stripFor (track);

    // The synchronous notification makes the strip's handler run before setValue returns, so the
    // mixer can be read on the next line.
    strip->getFader().setValue (-60.0, juce::sendNotificationSync);
    EXPECT_LE (mixer->getVolumeDb (track), -99.0f);
    // The mixer now holds -99 dB or less, far below the fader's scale. Polling must not move the
    // fader off its lowest position.
    strip->poll();
    EXPECT_DOUBLE_EQ (strip->getFader().getValue(), -60.0);

    // Counted after the fader move, so that only the trim gesture can add to it.
    const auto before = undoNames().size();
    auto& trim = strip->getTrimKnob();
    {
        nq::test::MouseGesture drag (trim, 4.0f);
        // Four moves, to 10, 20, 30 and 40, and after each the mixer must still report 0 dB. Only
        // the release sends the value, which is why the whole drag leaves a single undo step.
        for (float x = 10.0f; x <= 40.0f; x += 10.0f)
        {
            drag.dragTo (x);
            EXPECT_FLOAT_EQ (mixer->getTrimDb (track), 0.0f) << "nothing is sent while dragging";
        }
        drag.releaseAt (40.0f);
    }
    EXPECT_GT (mixer->getTrimDb (track), 1.0f);
    EXPECT_EQ (undoNames().size(), before + 1);
    EXPECT_EQ (undoNames().strings.getLast(), "Trim");

    // a double-click puts it back to 0 dB at once
    const auto now = juce::Time::getCurrentTime();
    trim.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 12.0f, 12.0f }, {},
                                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &trim, &trim, now, { 12.0f, 12.0f }, now, 2,
                                             false));
    EXPECT_FLOAT_EQ (mixer->getTrimDb (track), 0.0f);
}

TEST_F (ChannelStripTest, ShowsTheFirstFourOfSixInserts)
{
    auto& track = addTrack ("Drums");
    // Gain and Delay alternate, so neighbouring slots hold different plug-ins.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE (plugins->insertPlugin (track, builtIn (i % 2 == 0 ? "NQ Gain" : "NQ Delay")));
    // A copy of the list, so its ids stay usable below while inserts are being removed.
    const auto inserts = plugins->getInserts (track);
    ASSERT_EQ (inserts.size(), 6);

    auto strip = stripFor (track);
    juce::StringArray opened;
    strip->onOpenInsert = [&opened] (const juce::String& id) { opened.add (id); };
    for (int i = 0; i < ChannelStrip::numInsertSlots; ++i)
    {
        ASSERT_TRUE (strip->getInsertSlot (i).getInsert().has_value());
        EXPECT_EQ (strip->getInsertSlot (i).getInsert()->id, inserts[i].id);
        strip->getInsertSlot (i).onOpenEditor();
    }
    EXPECT_EQ (opened.joinIntoString (","),
               inserts[0].id + "," + inserts[1].id + "," + inserts[2].id + "," + inserts[3].id);

    // an emptied slot drops the insert's callbacks
    ASSERT_TRUE (plugins->removeInsert (inserts[0].id));
    ASSERT_TRUE (plugins->removeInsert (inserts[1].id));
    ASSERT_TRUE (plugins->removeInsert (inserts[2].id));
    strip->refresh();
    EXPECT_TRUE (strip->getInsertSlot (2).getInsert().has_value());
    EXPECT_FALSE (strip->getInsertSlot (3).getInsert().has_value());
    EXPECT_FALSE (strip->getInsertSlot (3).onOpenEditor);
}

TEST_F (ChannelStripTest, TheEmptySlotsMenuInsertsTheChosenEffect)
{
    auto& track = addTrack ("Keys");
    auto strip = stripFor (track);
    const auto effects = plugins->getAvailableEffects();
    int gain = -1;
    for (int i = 0; i < effects.size(); ++i)
        if (effects[i].name == "NQ Gain")
            gain = i;
    ASSERT_GE (gain, 0);

    nq::ui::MenuReply reply;
    // Takes the place of a menu on screen and keeps its reply, so the test decides when and with
    // what to answer.
    nq::ui::ScopedMenuHandler handler ([&reply] (juce::PopupMenu, const juce::PopupMenu::Options&, nq::ui::MenuReply r)
                                       { reply = std::move (r); });
    strip->getInsertSlot (0).onChoosePlugin();
    ASSERT_TRUE (reply);
    // Item ids start at 1, since 0 is the result of a dismissed menu; the effect at index `gain`
    // is therefore 1 + gain.
    reply (1 + gain);
    ASSERT_EQ (plugins->getInserts (track).size(), 1);
    EXPECT_EQ (plugins->getInserts (track)[0].name, "NQ Gain");

    strip->getInsertSlot (0).onChoosePlugin();
    strip.reset();
    reply (1 + gain); // the strip is gone: nothing more is inserted
    EXPECT_EQ (plugins->getInserts (track).size(), 1);
}

TEST_F (ChannelStripTest, SendRowsSurviveANotificationWithTheSameFxTracks)
{
    auto& track = addTrack ("Vocal");
    auto reverb = sends->createFxTrack ("Reverb");
    ASSERT_TRUE (reverb);
    auto strip = stripFor (track);
    ASSERT_EQ (strip->getNumSendRows(), 1);

    // an FX track without a send: off, and no pre-fader switch yet
    auto* row = &strip->getSendRow (0);
    // A SafePointer turns null when its component is deleted, so it can tell whether `row` still
    // points to a living row.
    juce::Component::SafePointer<nq::ui::SendRow> kept (row);
    EXPECT_DOUBLE_EQ (row->getLevelSlider().getValue(), -60.0);
    EXPECT_FALSE (row->getPreFaderButton().isEnabled());

    // dragging the level changes the send, whose notification must not take the row away
    row->getLevelSlider().setValue (-10.0, juce::sendNotificationSync);
    ASSERT_TRUE (sends->getSends (track)[0].hasSend);
    strip->refreshSends();
    ASSERT_EQ (strip->getNumSendRows(), 1);
    ASSERT_NE (kept, nullptr) << "the row was rebuilt";
    EXPECT_TRUE (row->getPreFaderButton().isEnabled());
    EXPECT_NEAR (row->getLevelSlider().getValue(), -10.0, 0.05);

    // fully left switches the send off
    row->getLevelSlider().setValue (-60.0, juce::sendNotificationSync);
    EXPECT_LE (sends->getSends (track)[0].levelDb, -99.0f);

    ASSERT_TRUE (sends->createFxTrack ("Delay"));
    strip->refreshSends();
    EXPECT_EQ (strip->getNumSendRows(), 2);
}

TEST_F (ChannelStripTest, AFailureIsLoggedAndShown)
{
    auto& track = addTrack ("Gtr");
    auto strip = stripFor (track);
    // Has to exist before the error is reported in order to catch the line. The callback gets the
    // bare message, while the log puts a German prefix before it.
    nq::test::LogCapture log;
    strip->reportError ({ nq::core::ErrorCode::invalidRequest, "Nope." });
    EXPECT_EQ (shown, juce::StringArray ({ "Nope." }));
    EXPECT_TRUE (log.take().contains ("Mixer-Aktion fehlgeschlagen: Nope."));
}
} // namespace
