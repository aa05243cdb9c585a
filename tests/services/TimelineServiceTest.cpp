/*
 * Tests the conversion between seconds, bars and beats, the grid built on it, the zoom presets and
 * the change notification, then the formatting of times and note values. The timeline service is
 * made anew for each test on the fixture's project, whose 120 BPM and 4/4 underlie the expected
 * numbers: a beat lasts 0.5 s and a bar 2 s. The last two tests need no engine and call the
 * formatting code directly.
 */
#include "ServicesFixture.h"

#include "nq/services/timeline/TimeDisplay.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/model/TempoSequence.h"

using nq::services::GridResolution;
using nq::services::TimelineService;
using nq::services::TimeSignature;
using Type = nq::services::GridResolution::Type;

class TimelineServiceTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Presets are kept in the engine's property storage and not in the project, so those of an
        // earlier test could still be there.
        context->getEngine().getPropertyStorage().removePropertyItem (nq::te::SettingID::invalid, "nqZoomPresets");
        timeline = std::make_unique<TimelineService> (*projectService);
    }
    void TearDown() override
    {
        timeline.reset();
        ServicesTest::TearDown();
    }

    // Turns grid lines into short texts: the time with three decimals and, for a bar line, its
    // number, such as "2.000|2". A plain beat line has the time only.
    juce::StringArray describe (const juce::Array<nq::services::GridLine>& lines)
    {
        juce::StringArray out;
        for (auto& l : lines)
            out.add (juce::String (l.seconds, 3) + (l.isBar ? "|" + juce::String (l.barNumber) : juce::String()));
        return out;
    }

    std::unique_ptr<TimelineService> timeline;
};

TEST_F (TimelineServiceTest, BarsAndBeatsAreFormattedAndParsed)
{
    // The last part counts ticks, 480 to the beat: 2.25 s are 4.5 beats, that is one full bar and
    // half a beat, hence bar 2, beat 1, tick 240.
    const std::pair<double, const char*> formatted[] { { 0.0, "001.01.000" },
                                                       { 0.5, "001.02.000" },
                                                       { 2.25, "002.01.240" } };
    for (auto [seconds, text] : formatted)
        EXPECT_EQ (timeline->formatBarsBeats (seconds), text) << seconds;

    // Parts left out mean the first beat and tick 0, and a doubled separator counts as one.
    // "3:2:240" is two bars (4 s), one beat (0.5 s) and half a beat (0.25 s), together 4.75 s.
    const std::pair<const char*, double> accepted[] {
        { "3", 4.0 }, { "3.2", 4.5 }, { "3:2:240", 4.75 }, { " 3..2 ", 4.5 }
    };
    for (auto [text, seconds] : accepted)
    {
        auto parsed = timeline->parseBarsBeats (text);
        ASSERT_TRUE (parsed.has_value()) << text;
        EXPECT_NEAR (*parsed, seconds, 1e-9) << text;
    }
    // Bars and beats count from 1, so a zero there is refused; ticks end at 479, and a fourth part
    // is one too many.
    for (auto* text : { "", "0", "3.0", "1.1.480", "1.-1", "a.b", "1.2.3.4" })
        EXPECT_FALSE (timeline->parseBarsBeats (text).has_value()) << text;

    // With no project, parsing and beat conversion still reckon with 120 BPM and 4/4, but
    // formatting shows the very first position whatever the time. The grid is off: its step is 0
    // and snapping returns the time unchanged.
    closeProject();
    EXPECT_EQ (timeline->formatBarsBeats (2.25), "001.01.000");
    EXPECT_DOUBLE_EQ (*timeline->parseBarsBeats ("2.1.0"), 2.0);
    EXPECT_DOUBLE_EQ (timeline->secondsToBeats (3.0), 6.0);
    EXPECT_DOUBLE_EQ (timeline->gridStepSeconds (1.0, { Type::beat, {} }), 0.0);
    EXPECT_DOUBLE_EQ (timeline->snapSeconds (1.3, { Type::beat, {} }), 1.3);
}

TEST_F (TimelineServiceTest, TempoAndSignatureSettersLimitOrIgnoreTheirValues)
{
    // A tempo out of range is moved to the nearest limit, 20 or 400, whereas an unusable time
    // signature is dropped and the old one stays.
    timeline->setTempoBpm (10.0);
    EXPECT_DOUBLE_EQ (timeline->getTempoBpm(), 20.0);
    timeline->setTempoBpm (1000.0);
    EXPECT_DOUBLE_EQ (timeline->getTempoBpm(), 400.0);

    timeline->setTimeSignature ({ 7, 8 });
    EXPECT_EQ (timeline->getTimeSignature(), (TimeSignature { 7, 8 }));
    for (auto s : { TimeSignature { 5, 6 }, TimeSignature { 0, 4 }, TimeSignature { 33, 4 } })
        timeline->setTimeSignature (s);
    EXPECT_EQ (timeline->getTimeSignature(), (TimeSignature { 7, 8 }));
    // Three entries for six calls: the ignored signatures leave no undo step behind.
    EXPECT_EQ (undoNames(), juce::StringArray ({ "Change tempo", "Change tempo", "Change time signature" }));

    // A reversed range is put in order. A negative start is raised to 0 without shifting the end,
    // so the loop gets shorter.
    timeline->setLoopRange ({ 8.0, 2.0 });
    EXPECT_DOUBLE_EQ (timeline->getLoopRange().start, 2.0);
    EXPECT_DOUBLE_EQ (timeline->getLoopRange().end, 8.0);
    timeline->setLoopRange ({ -3.0, 4.0 });
    EXPECT_DOUBLE_EQ (timeline->getLoopRange().start, 0.0);
    EXPECT_DOUBLE_EQ (timeline->getLoopRange().end, 4.0);
    timeline->setMetronomeEnabled (true);
    EXPECT_TRUE (timeline->isMetronomeEnabled());
}

TEST_F (TimelineServiceTest, SnappingAndStepsFollowTheGrid)
{
    // Halfway between two lines goes up, from 2.5 to 3.0, and nothing snaps to before 0.
    EXPECT_DOUBLE_EQ (timeline->snapSeconds (2.5, { Type::seconds, {} }), 3.0);
    EXPECT_DOUBLE_EQ (timeline->snapSeconds (-0.4, { Type::seconds, {} }), 0.0);
    // 0.3 s is 0.6 of a beat, so the nearest beat is at 0.5 s; with eighths, 0.25 s apart, the
    // line at 0.25 is nearer.
    EXPECT_DOUBLE_EQ (timeline->snapSeconds (0.3, { Type::beat, {} }), 0.5);
    EXPECT_DOUBLE_EQ (timeline->snapSeconds (0.3, { Type::noteValue, { 8, 0 } }), 0.25);
    EXPECT_DOUBLE_EQ (timeline->gridStepSeconds (0.0, { Type::bar, {} }), 2.0);
    // The second number of a note value is its kind: 0 plain, 1 dotted, 2 triplet. An eighth
    // triplet is 1/2 * 2/3 = 1/3 of a quarter.
    EXPECT_DOUBLE_EQ (timeline->resolutionInQuarterNotes ({ Type::noteValue, { 8, 2 } }), 1.0 / 3.0);
    EXPECT_EQ (GridResolution ({ Type::noteValue, { 8, 1 } }).shortName(), "1/8.");
    EXPECT_EQ (GridResolution ({ Type::bar, {} }).shortName(), "Bar");
}

TEST_F (TimelineServiceTest, BeatLinesOverFourSecondsMarkTheBars)
{
    EXPECT_EQ (
        describe (timeline->getGridLines (0.0, 4.0, { Type::beat, {} }, 0.0)),
        juce::StringArray ({ "0.000|1", "0.500", "1.000", "1.500", "2.000|2", "2.500", "3.000", "3.500", "4.000|3" }));
    // The last argument is the smallest distance between lines in seconds. Beats are 0.5 s apart,
    // so a minimum of 1.0 keeps every second one, bar lines included.
    EXPECT_EQ (describe (timeline->getGridLines (0.0, 4.0, { Type::beat, {} }, 1.0)),
               juce::StringArray ({ "0.000|1", "1.000", "2.000|2", "3.000", "4.000|3" }));
    // A range without length has no lines, even though 4.0 is itself a bar line.
    EXPECT_TRUE (timeline->getGridLines (4.0, 4.0, { Type::beat, {} }, 0.0).isEmpty());

    // Just behind a bar line the jump goes to the bar before, so that repeated jumps do not stick:
    // 2.02 leads to 0.0, while 2.5 leads to 2.0.
    EXPECT_DOUBLE_EQ (timeline->getPreviousBarSeconds (2.02), 0.0);
    EXPECT_DOUBLE_EQ (timeline->getPreviousBarSeconds (2.5), 2.0);
    // A time a hair before a line counts as being on it; otherwise this jump would only move from
    // 1.9995 to 2.0.
    EXPECT_DOUBLE_EQ (timeline->getNextBarSeconds (1.9995), 4.0);
}

TEST_F (TimelineServiceTest, BarGridFollowsALaterTimeSignature)
{
    // 4/4 for two bars (8 beats, 4 s at 120 BPM), then 3/4.
    auto& tempo = edit().getTempoSequence();
    auto* change = tempo.insertTimeSig (8.0);
    change->setNumerator (3);
    change->setDenominator (4);

    // From 4 s on a bar has three beats, 1.5 s, so the lines follow at 5.5, 7.0 and 8.5.
    EXPECT_EQ (describe (timeline->getGridLines (0.0, 8.5, { Type::bar, {} }, 0.0)),
               juce::StringArray ({ "0.000|1", "2.000|2", "4.000|3", "5.500|4", "7.000|5", "8.500|6" }));
    EXPECT_DOUBLE_EQ (timeline->getNextBarSeconds (4.2), 5.5);
    EXPECT_DOUBLE_EQ (timeline->getPreviousBarSeconds (6.0), 5.5);
    EXPECT_DOUBLE_EQ (timeline->snapSeconds (6.0, { Type::bar, {} }), 5.5);
    EXPECT_DOUBLE_EQ (timeline->gridStepSeconds (4.0, { Type::bar, {} }), 1.5);
    // Well past the change there must be no line that falls inside a bar.
    for (auto& line : timeline->getGridLines (0.0, 20.0, { Type::bar, {} }, 0.0))
        EXPECT_TRUE (line.isBar) << line.seconds;
}

TEST_F (TimelineServiceTest, ZoomPresetsAreTrimmedReplacedAndSortedByWidth)
{
    // Names are trimmed on saving, so the first and third calls mean the same preset. The third
    // replaces the width of 20 by 5; the list is ordered by width, narrowest first.
    ASSERT_TRUE (timeline->saveZoomPreset ({ "  Verse ", 20.0 }));
    ASSERT_TRUE (timeline->saveZoomPreset ({ "Song", 200.0 }));
    ASSERT_TRUE (timeline->saveZoomPreset ({ "Verse", 5.0 }));
    auto presets = timeline->getZoomPresets();
    ASSERT_EQ (presets.size(), 2);
    EXPECT_EQ (presets[0].name, "Verse");
    EXPECT_DOUBLE_EQ (presets[0].seconds, 5.0);
    EXPECT_EQ (presets[1].name, "Song");

    // Removing takes the name as given: with its leading blank it matches nothing.
    EXPECT_EQ (nq::test::messageOf (timeline->removeZoomPreset (" Verse")), "Zoom preset not found.");
    EXPECT_EQ (nq::test::messageOf (timeline->saveZoomPreset ({ "  ", 5.0 })),
               "A zoom preset needs a name and a width.");
    EXPECT_EQ (nq::test::messageOf (timeline->saveZoomPreset ({ "Wide", 0.0 })),
               "A zoom preset needs a name and a width.");
    ASSERT_TRUE (timeline->removeZoomPreset ("Verse"));
    EXPECT_EQ (timeline->getZoomPresets().size(), 1);
    EXPECT_TRUE (undoNames().isEmpty());

    // Stored text that cannot be parsed reads as an empty list.
    context->getEngine().getPropertyStorage().setPropertyItem (nq::te::SettingID::invalid, "nqZoomPresets", "{broken");
    EXPECT_TRUE (timeline->getZoomPresets().isEmpty());
}

TEST_F (TimelineServiceTest, ChangesReachListenersOncePerTurn)
{
    struct Counter : TimelineService::Listener
    {
        int calls = 0;
        void timelineChanged() override { ++calls; }
    } counter;
    timeline->addListener (counter);
    timeline->setTempoBpm (90.0);
    timeline->setTimeSignature ({ 3, 4 });
    timeline->setLoopRange ({ 1.0, 2.0 });
    // Changes are only noted at first; the listener is called when the message queue runs, once
    // for all three.
    EXPECT_EQ (counter.calls, 0);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (counter.calls, 1);
    closeProject();
    EXPECT_EQ (counter.calls, 2);
    // The counter lives on this function's stack and the timeline outlives it, so it has to be
    // taken off the list here.
    timeline->removeListener (counter);
}

TEST (TimeDisplay, FormatsTheThreeForms)
{
    using nq::services::formatTime;
    using nq::services::TimeDisplay;
    // The narrow no-break space that groups the digits of a sample count in threes.
    const juce::String gap = juce::String::charToString ((juce::juce_wchar)0x202f);
    struct Case
    {
        double seconds;
        TimeDisplay display;
        int fps;
        juce::String expected;
    };
    // Minutes run on past 59 in the first form. Timecode cuts off partial frames: half a second at
    // 25 fps is 12.5 frames and shows 12, and a rate of 0 shows frame 00. Negative and NaN times
    // are shown as zero.
    const Case cases[] {
        { 0.0, TimeDisplay::minSec, 25, "0:00.000" },
        { 61.2345, TimeDisplay::minSec, 25, "1:01.235" },
        { 3600.0, TimeDisplay::minSec, 25, "60:00.000" },
        { -5.0, TimeDisplay::minSec, 25, "0:00.000" },
        { 3725.5, TimeDisplay::timecode, 25, "01:02:05:12" },
        { 1.0, TimeDisplay::timecode, 30, "00:00:01:00" },
        { 3.7, TimeDisplay::timecode, 0, "00:00:03:00" },
        { 1.0, TimeDisplay::samples, 25, "48" + gap + "000" },
        { 0.01, TimeDisplay::samples, 25, "480" },
        { 1000.0, TimeDisplay::samples, 25, "48" + gap + "000" + gap + "000" },
        { std::numeric_limits<double>::quiet_NaN(), TimeDisplay::samples, 25, "0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatTime (c.seconds, c.display, 48000.0, c.fps), c.expected) << c.seconds;
    // A value outside the enumeration falls back to the name of the first form.
    EXPECT_EQ (nq::services::getTimeDisplayName (static_cast<TimeDisplay> (7)), "Time (min:sec)");
    EXPECT_EQ (nq::services::getTimeDisplayName (TimeDisplay::timecode), "Timecode");
}

TEST (NoteValue, LengthsAndNames)
{
    using nq::services::NoteValue;
    // Lengths are in quarter notes: a dotted eighth is 0.5 * 1.5 = 0.75, a 1/128 triplet 4/128 *
    // 2/3 = 1/48.
    const std::tuple<int, int, double, const char*> cases[] {
        { 4, 0, 1.0, "1/4" }, { 8, 1, 0.75, "1/8." },           { 8, 2, 1.0 / 3.0, "1/8T" },
        { 1, 0, 4.0, "1/1" }, { 128, 2, 1.0 / 48.0, "1/128T" },
    };
    for (auto [division, kind, beats, shortName] : cases)
    {
        EXPECT_DOUBLE_EQ ((NoteValue { division, kind }).beats(), beats) << shortName;
        EXPECT_EQ ((NoteValue { division, kind }).shortName(), shortName);
    }
    EXPECT_EQ ((NoteValue { 8, 1 }).name(), "1/8 dotted");
    EXPECT_EQ (NoteValue::all().size(), 24);
    // The plain half note at index 3 follows the three kinds of the whole note, so the list runs
    // division by division.
    EXPECT_EQ (NoteValue::all()[3], (NoteValue { 2, 0 }));
}
