/*
 * Drives a real transport bar over real project services and checks its layout by width, its text
 * entries, the load display, the roll menus and the locators. Each test gets a new set of services
 * and a bar built on them; the tests act on the bar's public controls and read the result back
 * from the services, or the other way round. Button clicks and service changes reach the other
 * side through the message queue, so these steps are followed by deliverPendingMessages() before
 * anything is compared. Menus are answered by a scripted handler instead of a user.
 */
#include "nq/ui/window/TransportBar.h"

#include "nq/test/Snapshots.h"
#include "LanguageSweep.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/mixing/AutomationService.h"
#include "nq/services/timeline/MarkerService.h"
#include "nq/services/project/ProjectSettingsService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/ui/window/MenuSeam.h"

#include "ServicesFixture.h"

namespace nq::test
{
namespace theme = plugins::ui::theme;

class TransportBarTest : public ServicesTest
{
protected:
    // The base set-up has to run first, because every service is built on its projectService. The
    // bar comes last, since it is given all five services.
    void SetUp() override
    {
        ServicesTest::SetUp();
        transport = std::make_unique<services::TransportService> (*projectService);
        timeline = std::make_unique<services::TimelineService> (*projectService);
        automation = std::make_unique<services::AutomationService> (*projectService);
        markers = std::make_unique<services::MarkerService> (*projectService);
        settings = std::make_unique<services::ProjectSettingsService> (*context, *projectService);
        bar = std::make_unique<ui::TransportBar> (
            ui::TransportBar::Services { *transport, *timeline, *automation, *markers, *settings });
    }
    // Takes everything down in the opposite order: the bar before the services it was given, and
    // the services before the base fixture ends.
    void TearDown() override
    {
        bar.reset();
        settings.reset();
        markers.reset();
        automation.reset();
        timeline.reset();
        transport.reset();
        ServicesTest::TearDown();
    }

    /** Types the text into a label as an edit the user commits. */
    static void enter (juce::Label& label, const juce::String& text)
    {
        // The synchronous notification runs the label's listeners before setText() returns, so a
        // test can compare the service and the label on the next line.
        label.setText (text, juce::sendNotificationSync);
    }

    // The bar is declared after the services, so even without TearDown() the members would be
    // destroyed bar first.
    std::unique_ptr<services::TransportService> transport;
    std::unique_ptr<services::TimelineService> timeline;
    std::unique_ptr<services::AutomationService> automation;
    std::unique_ptr<services::MarkerService> markers;
    std::unique_ptr<services::ProjectSettingsService> settings;
    std::unique_ptr<ui::TransportBar> bar;
};

TEST_F (TransportBarTest, At1280TheLocatorGroupOpensTheSecondRow)
{
    // A row takes 48 pixels, a 32 pixel control with 8 above and 8 below, so 96 means two rows.
    EXPECT_EQ (bar->getRequiredHeight (1280), 96);
    bar->setSize (1280, 96);
    EXPECT_EQ (bar->goToStartButton.getBounds(), juce::Rectangle<int> (8, 8, 36, 32));
    // The first button ends at 8 + 36 = 44 and the next one starts at 48, which leaves a gap of 4
    // inside a group.
    EXPECT_EQ (bar->rewindButton.getX(), 48);
    EXPECT_EQ (bar->addMarkerButton.getX(), 208);
    EXPECT_EQ (bar->playButton.getX(), 256);
    EXPECT_EQ (bar->automationReadButton.getX(), 802);
    EXPECT_EQ (bar->positionLabel.getBounds(), juce::Rectangle<int> (890, 8, 128, 32));
    EXPECT_EQ (bar->countInBox.getHeight(), 24);
    EXPECT_EQ (bar->leftLocatorLabel.getBounds(), juce::Rectangle<int> (8, 56, 78, 32));
    EXPECT_EQ (bar->tempoLabel.getX(), 180);
    // The load label takes what is left of its row up to the 8 pixel margin: 344 + 928 = 1272 =
    // 1280 - 8.
    EXPECT_EQ (bar->loadLabel.getBounds(), juce::Rectangle<int> (344, 56, 928, 32));

    // Under 110 pixels after the last control the load label gets a row of its own; a group
    // wider than the bar stays on the row it begins.
    // One row ends at x = 1494, so 1612 leaves exactly 110 pixels for the load.
    EXPECT_EQ (bar->getRequiredHeight (1612), 48);
    // One pixel less leaves 1611 - 8 - 1494 = 109 for the load label, which is under the limit, so
    // a second row is needed.
    EXPECT_EQ (bar->getRequiredHeight (1611), 96);
    bar->setSize (1611, 96);
    // The signature label ends at 1434 + 56 = 1490, and the gap of 4 gives the 1494 used above.
    EXPECT_EQ (bar->signatureLabel.getBounds(), juce::Rectangle<int> (1434, 8, 56, 32));
    EXPECT_EQ (bar->loadLabel.getBounds(), juce::Rectangle<int> (8, 56, 1595, 32));
    // At 100 pixels the transport group, wider than the bar, stays where it begins; its third
    // button no longer fits and wraps on its own.
    const int narrowHeight = bar->getRequiredHeight (100);
    bar->setSize (100, narrowHeight);
    EXPECT_EQ (bar->goToStartButton.getBounds(), juce::Rectangle<int> (8, 8, 36, 32));
    EXPECT_EQ (bar->rewindButton.getBounds(), juce::Rectangle<int> (48, 8, 36, 32));
    // The second button ends at 84, so a third one would run from 88 to 124, past the right margin
    // at 92.
    EXPECT_EQ (bar->forwardButton.getBounds(), juce::Rectangle<int> (8, 56, 36, 32));
    // The label stands in the last row: its 32 pixels and the 8 below it put its top 40 above the
    // bottom edge, and its width is 100 - 16 = 84.
    EXPECT_EQ (bar->loadLabel.getBounds(), juce::Rectangle<int> (8, narrowHeight - 40, 84, 32));
    EXPECT_GT (bar->loadLabel.getY(), bar->signatureLabel.getBottom());

    bar->setSize (1280, 96);
    // A tick writes the load text, so the label has something to draw when the snapshot is taken.
    bar->tick();
    const auto image = bar->createComponentSnapshot (bar->getLocalBounds());
    saveSnapshot (image, "transport-bar-1280");
    for (juce::Component* drawn :
         { static_cast<juce::Component*> (&bar->goToStartButton), static_cast<juce::Component*> (&bar->signatureLabel),
           static_cast<juce::Component*> (&bar->loadLabel) })
        EXPECT_GT (nq::test::inkShare (image, drawn->getBounds()), 0.005) << drawn->getName() << " is drawn";
}

TEST_F (TransportBarTest, TempoAndSignatureEntriesSetOnlyWhatIsValid)
{
    timeline->setTempoBpm (120.0);
    timeline->setTimeSignature ({ 4, 4 });
    struct Case
    {
        const char* text;
        double bpm;
    };
    // The cases build on each other: "128,5" sets 128.5 with a decimal comma, the next two are
    // refused and must leave that value, and "90 BPM" shows that the unit may be typed along.
    for (const auto& c :
         { Case { "128,5", 128.5 }, Case { "abc", 128.5 }, Case { "0", 128.5 }, Case { "90 BPM", 90.0 } })
    {
        enter (bar->tempoLabel, c.text);
        EXPECT_DOUBLE_EQ (timeline->getTempoBpm(), c.bpm) << c.text;
        // The label is rewritten after a refused entry too, always with two decimals, so "abc"
        // turns back into "128.50 BPM".
        EXPECT_EQ (bar->tempoLabel.getText(), juce::String (c.bpm, 2) + " BPM") << c.text;
    }

    struct Signature
    {
        const char* text;
        int numerator, denominator;
    };
    // These cases run in order as well: "4" has no denominator and "4/0" has a zero one, so both
    // keep the 6/8 set before. Spaces around the numbers and the slash are accepted.
    for (const auto& c : { Signature { " 6/8 ", 6, 8 }, Signature { "4", 6, 8 }, Signature { "4/0", 6, 8 },
                           Signature { "3 / 4", 3, 4 } })
    {
        enter (bar->signatureLabel, c.text);
        EXPECT_EQ (timeline->getTimeSignature(), (services::TimeSignature { c.numerator, c.denominator })) << c.text;
        EXPECT_EQ (bar->signatureLabel.getText(), juce::String (c.numerator) + "/" + juce::String (c.denominator))
            << c.text;
    }
}

TEST_F (TransportBarTest, LoadTextAndColourHoldTheOverloadWarningForTwoSeconds)
{
    float load = 0.95f;
    // The bar reads the load through this function. It captures the variable by reference, so each
    // later assignment is what the next tick sees.
    bar->readLoad = [&load] { return load; };
    auto colour = [this] { return bar->loadLabel.findColour (juce::Label::textColourId); };

    bar->tick();
    EXPECT_EQ (bar->loadLabel.getText(), "DSP 95 %  Overload: sound muted");
    EXPECT_EQ (colour(), theme::record);
    load = 0.1f;
    // The number follows the current load at once while warning and colour stay. They last through
    // these 59 ticks and go with the 60th, which is two seconds at 30 ticks a second.
    for (int i = 0; i < 59; ++i)
        bar->tick();
    EXPECT_EQ (bar->loadLabel.getText(), "DSP 10 %  Overload: sound muted");
    EXPECT_EQ (colour(), theme::record);
    bar->tick();
    EXPECT_EQ (bar->loadLabel.getText(), "DSP 10 %");
    EXPECT_EQ (colour(), theme::textSecondary);
    // 75 % is the middle level: it has its own colour but no warning text, and the colour changes
    // on the first tick.
    load = 0.75f;
    bar->tick();
    EXPECT_EQ (bar->loadLabel.getText(), "DSP 75 %");
    EXPECT_EQ (
        bar->loadLabel.getTooltip(),
        "Audio load: share of the time the audio callback computes. From 98 % the engine mutes so nothing hangs. "
        "Remedies: bake tracks, a larger buffer in the audio settings, a release build instead of a debug build.");
    EXPECT_EQ (colour(), theme::solo);
}

TEST_F (TransportBarTest, RollsLoopPunchAndLocators)
{
    transport->setPreRollSeconds (3.0);
    // The bar learns of the new pre-roll through a queued message, so its button is not up to date
    // before this.
    deliverPendingMessages();
    EXPECT_TRUE (bar->preRollButton.getToggleState());
    EXPECT_TRUE (bar->preRollButton.getTooltip().startsWith ("Pre-roll: 3 s."));
    EXPECT_FALSE (bar->postRollButton.getToggleState());
    EXPECT_TRUE (bar->postRollButton.getTooltip().startsWith ("Post-roll: off."));

    juce::PopupMenu taken;
    int answer = 0;
    // Keeps the menu for inspection and replies at once. The answer is read by reference at each
    // call, so the test sets it before the click; 0 stands for no choice.
    ui::ScopedMenuHandler menus (
        [&] (juce::PopupMenu menu, const juce::PopupMenu::Options&, ui::MenuReply reply)
        {
            taken = std::move (menu);
            reply (answer);
        });
    bar->preRollButton.triggerClick();
    deliverPendingMessages();
    // With 3 s set no entry carries a tick. The iterator looks at the top level of the menu only.
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator it (taken); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    EXPECT_TRUE (ticked.isEmpty());
    answer = 2; // 0.5 s
    bar->preRollButton.triggerClick();
    deliverPendingMessages();
    EXPECT_DOUBLE_EQ (transport->getPreRollSeconds(), 0.5);
    EXPECT_TRUE (bar->preRollButton.getTooltip().startsWith ("Pre-roll: 0.5 s."));

    // Loop on while punch is on turns punch off first.
    bar->togglePunch();
    ASSERT_TRUE (transport->isPunchEnabled());
    // Puts the button in a known off state without telling anyone, so the click that follows has
    // to switch the loop on.
    bar->loopButton.setToggleState (false, juce::dontSendNotification);
    bar->loopButton.triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (timeline->isLooping());
    EXPECT_FALSE (transport->isPunchEnabled());

    // "Set to cursor" for the left locator behind the loop end swaps the ends.
    timeline->setLoopRange ({ 2.0, 4.0 });
    transport->setPositionSeconds (6.0);
    // The left end would move to 6 while the right end is at 4. The range is stored in order, so
    // the old end 4 becomes the start and 6 the end.
    bar->setLocatorToPlayhead (true);
    EXPECT_DOUBLE_EQ (timeline->getLoopRange().start, 4.0);
    EXPECT_DOUBLE_EQ (timeline->getLoopRange().end, 6.0);
    bar->jumpToLocator (true);
    EXPECT_DOUBLE_EQ (transport->getPositionSeconds(), 4.0);

    // The text keeps bar and beat without leading zeros and drops the third field, even when it is
    // not zero.
    EXPECT_EQ (ui::TransportBar::locatorText ("L", "001.01.000"), "L  1.1");
    EXPECT_EQ (ui::TransportBar::locatorText ("R", "012.03.240"), "R  12.3");
}
TEST_F (TransportBarTest, SpeaksTheInterfaceLanguage)
{
    nq::test::expectBothLanguagesClean (
        [this]() -> juce::Component&
        {
            // Each call builds a new bar, so texts that are set during construction are made again
            // in the language then in force.
            bar = std::make_unique<ui::TransportBar> (
                ui::TransportBar::Services { *transport, *timeline, *automation, *markers, *settings });
            bar->setSize (1611, 96);
            return *bar;
        });
}

} // namespace nq::test
