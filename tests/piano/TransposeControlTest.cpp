/*
 * Drives the transpose control of a prepared piano by clicks, direct steps and parameter changes,
 * and checks what it shows and which gestures reach the processor. Each test builds its own
 * fixture, where the control writes to the processor's parameter and a log records the gestures
 * begun and ended. Clicks sent with triggerClick arrive through the message queue, so the tests
 * wait for the value before they count gestures.
 */
#include "PianoViewSupport.h"

#include "nq/piano/ui/TransposeControl.h"
#include "nq/test/WaitUntil.h"

using namespace nq::piano;

namespace
{
struct TransposeFixture
{
    TransposeFixture() { control.setBounds (0, 0, 172, 40); }

    juce::RangedAudioParameter& transpose() { return *piano.processor.getParameterState().getParameter ("transpose"); }
    int begun() const { return (int)std::count (log.begun.begin(), log.begun.end(), index); }
    int ended() const { return (int)std::count (log.ended.begin(), log.ended.end(), index); }

    // Members are built in this order: control takes its parameter from piano, and log and index
    // read its processor, so piano must stay first.
    test::PreparedPiano piano;
    TransposeControl control { transpose() };
    test::GestureLog log { piano.processor };
    int index = test::GestureLog::indexOf (piano.processor, "transpose");
};
} // namespace

TEST (TransposeControl, ValueTextFollowsTheParameterFromAnySource)
{
    TransposeFixture f;
    EXPECT_EQ (f.control.getValueText(), "0");
    struct Case
    {
        float value;
        const char* text;
    };
    for (const auto [value, text] : { Case { 12.0f, "+12" }, Case { -7.0f, "-7" }, Case { 1.0f, "+1" },
                                      Case { 0.0f, "0" }, Case { -24.0f, "-24" } })
    {
        f.piano.set ("transpose", value); // as host automation does
        EXPECT_EQ (f.control.getValueText(), text);
    }
}

TEST (TransposeControl, StepsAndResetAreSingleGesturesAndNothingAtTheEnds)
{
    TransposeFixture f;
    f.control.getUpButton().triggerClick();
    ASSERT_TRUE (nq::test::waitUntil ([&] { return f.piano.plain ("transpose") == 1.0f; }));
    f.control.getUpButton().triggerClick();
    ASSERT_TRUE (nq::test::waitUntil ([&] { return f.piano.plain ("transpose") == 2.0f; }));
    EXPECT_EQ (f.piano.plain ("transpose"), 2.0f);
    EXPECT_EQ (f.control.getValueText(), "+2");
    EXPECT_EQ (f.begun(), 2);
    EXPECT_EQ (f.ended(), 2);

    f.control.getValueButton().triggerClick();
    ASSERT_TRUE (nq::test::waitUntil ([&] { return f.piano.plain ("transpose") == 0.0f; }));
    EXPECT_EQ (f.begun(), 3);
    // A reset at 0 tells the host nothing; the click is handled directly, not posted.
    f.control.getValueButton().onClick();
    EXPECT_EQ (f.begun(), 3);

    for (const float end : { 24.0f, -24.0f })
    {
        f.piano.set ("transpose", end);
        // Counted after set, so the checks below see only what step adds.
        const int before = f.begun();
        // At 24 a step up, and at -24 a step down, must leave the value and the gesture count
        // alone; the step back to 23 or -23 is one gesture.
        f.control.step (end > 0 ? 1 : -1);
        EXPECT_EQ (f.piano.plain ("transpose"), end);
        EXPECT_EQ (f.begun(), before);
        f.control.step (end > 0 ? -1 : 1);
        EXPECT_EQ (f.piano.plain ("transpose"), end > 0 ? 23.0f : -23.0f);
        EXPECT_EQ (f.begun(), before + 1);
        EXPECT_EQ (f.ended(), f.begun());
    }
}

TEST (TransposeControl, HeaderLayoutAndTranslatedTexts)
{
    TransposeFixture f;
    // Across the 172 pixels: label to 86, a gap of 4, then 22 + 38 + 22 from 90 to the right edge.
    // The buttons are centred, (40 - 22) / 2 = 9.
    EXPECT_EQ (f.control.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 86, 40));
    EXPECT_EQ (f.control.getUpButton().getBounds(), juce::Rectangle<int> (150, 9, 22, 22));
    EXPECT_EQ (f.control.getValueButton().getBounds(), juce::Rectangle<int> (112, 9, 38, 22));
    EXPECT_EQ (f.control.getDownButton().getBounds(), juce::Rectangle<int> (90, 9, 22, 22));
    EXPECT_EQ (f.control.getLabel().getText(), "Transpose");
    EXPECT_EQ (f.control.getValueButton().getTooltip(),
               "Transpose: shifts everything you play, in semitones. Click to reset to 0");

    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: German\n\"Transpose\" = \"Transponieren\"\n\"Click to reset "
                                    "to 0\" = \"Zuruecksetzen\"\n\"Transpose up by one semitone\" = "
                                    "\"Hoch\"",
                                    false));
    f.piano.set ("transpose", 5.0f);
    f.control.languageChanged();
    EXPECT_EQ (f.control.getLabel().getText(), "Transponieren");
    EXPECT_EQ (f.control.getUpButton().getTooltip(), "Hoch");
    // The first sentence has no mapping and stays English, so the tooltip has to be joined from
    // parts translated separately.
    EXPECT_EQ (f.control.getValueButton().getTooltip(),
               "Transpose: shifts everything you play, in semitones. Zuruecksetzen");
    EXPECT_EQ (f.control.getValueText(), "+5");
    // Deletes the German mappings, which setCurrentMappings owns; left in place, they would
    // translate the texts of later tests in this process.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
