/*
 * Checks the small value types behind the arrangement view without opening a window: conversion
 * between seconds and pixels, zoom and scroll limits, clip and range selection, lane defaults and
 * the numbers behind the enums. Most tests run a table of cases through a function and compare
 * with results worked out by hand, and the failure message tells which row it was. Rows share no
 * state, so they can be added or moved freely. Properties of the types themselves are asserted at
 * compile time.
 */
#include "nq/ui/arrange/ArrangeDrops.h"
#include "nq/ui/arrange/ArrangeView.h"
#include "nq/ui/arrange/ArrangeZoom.h"
#include "nq/ui/arrange/ClipSelection.h"
#include "nq/ui/lanes/BakeAction.h"
#include "nq/ui/lanes/ClipAction.h"
#include "nq/ui/lanes/LaneSettings.h"
#include "nq/ui/arrange/RangeSelection.h"
#include "nq/ui/arrange/TimeMapping.h"
#include "nq/ui/arrange/Tool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace nq::ui
{
namespace
{
// Scoped enums do not convert to integers by themselves, so the tables below need this cast to
// compare them with plain numbers.
template <typename Enum>
std::int32_t number (Enum value)
{
    return static_cast<std::int32_t> (value);
}

// One row serves both directions: the first test goes from `seconds` to `x`, the second from `x`
// to `seconds`.
struct TimeToX
{
    double pixelsPerSecond;
    // The time that lies at x 0.
    double startSeconds;
    double seconds;
    int x;
};

// The x is (seconds - start) * pixelsPerSecond with the fraction cut off: 1.59 s at 20 px/s is
// 31.8, so 31. The row with 4.9 s from 5 s also guards against rounding: in doubles 4.9 - 5.0 is a
// hair short of -0.1, so subtracting, multiplying and plainly cutting would give -1 instead of -2.
TEST (TimeMappingTest, TimeToXTruncatesTowardZero)
{
    const std::
        vector<TimeToX>
            cases {
                { 20.0, 0.0, 1.5, 30 },       { 20.0, 0.0, -0.04, 0 }, // 0.8 px left of the start is still x 0, not -1
                { 20.0, 0.0, -0.1, -2 },      { 20.0, 5.0, 4.96, 0 },
                { 20.0, 5.0, 4.9, -2 }, // 0.1 s before a start other than 0
                { 20.0, 0.3, 0.6, 6 },        { 20.0, 0.0, 1.59, 31 },
                { 40.0, 0.0, 1.0, 40 },       { 2000.0, 10.0, 10.0005, 1 },
                { 2.0, 100.0, 3700.0, 7200 },
            };
    for (const auto& c : cases)
    {
        const TimeMapping mapping { c.pixelsPerSecond, c.startSeconds };
        EXPECT_EQ (mapping.secondsToX (c.seconds), c.x)
            << c.seconds << " s at " << c.pixelsPerSecond << " px/s from " << c.startSeconds << " s";
    }
}

// The time is start + x / pixelsPerSecond, also left of the view: x -10 at 20 px/s from 1 s is 1 -
// 0.5 = 0.5 s.
TEST (TimeMappingTest, XToTimeIsLinearFromTheStart)
{
    const std::vector<TimeToX> cases {
        { 20.0, 0.0, 1.55, 31 },
        { 20.0, 5.0, 5.0, 0 },
        { 40.0, 2.0, 2.5, 20 },
        { 20.0, 1.0, 0.5, -10 },
    };
    for (const auto& c : cases)
    {
        const TimeMapping mapping { c.pixelsPerSecond, c.startSeconds };
        EXPECT_DOUBLE_EQ (mapping.xToSeconds (c.x), c.seconds) << "x " << c.x;
    }
    // A fractional x is not rounded to a whole pixel: 30.5 / 20 = 1.525. The extra parentheses are
    // needed because the preprocessor would otherwise split the macro's arguments at the comma
    // inside the braces.
    EXPECT_DOUBLE_EQ ((TimeMapping { 20.0, 0.0 }.xToSeconds (30.5)), 1.525);
}

// A lane turns a mouse x into a time and draws that time again: it must land on the same x.
TEST (TimeMappingTest, TimeOfAnXMapsBackToThatX)
{
    // Rates such as 33.3 and starts such as 0.3 have no exact double, so the time of an x can come
    // out a hair too small, and cutting the fraction would then land one pixel too low. The far
    // start of 3601.1 s leaves fewer digits for the fraction and makes this harder.
    for (const double pixelsPerSecond : { 2.0, 3.0, 7.0, 20.0, 33.3, 97.5, 2000.0 })
        for (const double startSeconds : { 0.0, 0.3, 12.7, 3601.1 })
        {
            const TimeMapping mapping { pixelsPerSecond, startSeconds };
            // Counted rather than checked one by one, so that a broken mapping gives one failure
            // per zoom and start instead of up to 4051.
            int misses = 0;
            for (int x = -50; x <= 4000; ++x)
                if (mapping.secondsToX (mapping.xToSeconds (x)) != x)
                    ++misses;
            EXPECT_EQ (misses, 0) << pixelsPerSecond << " px/s from " << startSeconds << " s";
        }
}

// The overview bar and the sample editor fit a span of time onto their width; drags move by an
// offset rather than to a position.
TEST (TimeMappingTest, ASpanFillsTheWidthAndOffsetsScaleWithTheZoom)
{
    struct Span
    {
        double start, length;
        int width;
        double x, seconds; // the x (from the view's left edge) and the time that lie on each other
    };
    // The rate is width / length: 1000 px for 100 s is 10 px/s, so x 250 is 25 s. A width of 0 or
    // less counts as 1 px: 4 s on it is 0.25 px/s, so x 0.5 lies 2 s after the start of 3 s, at 5
    // s.
    const std::vector<Span> cases {
        { 0.0, 100.0, 1000, 0.0, 0.0 },    { 0.0, 100.0, 1000, 1000.0, 100.0 }, // the right edge is the span's end
        { 0.0, 100.0, 1000, 250.0, 25.0 }, { 12.5, 10.0, 500, 100.0, 14.5 }, // scrolled: x 0 is the span's start
        { 12.5, 10.0, 500, -50.0, 11.5 }, // left of the view lies before the start
        { 2.0, 0.5, 200, 200.0, 2.5 },     { 3.0, 4.0, 0, 1.0, 7.0 }, // no width yet: taken as one pixel, still finite
        { 3.0, 4.0, -5, 0.5, 5.0 },
    };
    for (const auto& c : cases)
    {
        const auto mapping = TimeMapping::spanning (c.start, c.length, c.width);
        EXPECT_DOUBLE_EQ (mapping.xToSeconds (c.x), c.seconds)
            << c.length << " s from " << c.start << " on " << c.width << " px";
        // The exact x keeps its fraction where `secondsToX` cuts it: in the last row they are 0.5
        // and 0.
        EXPECT_DOUBLE_EQ (mapping.secondsToExactX (c.seconds), c.x)
            << c.length << " s from " << c.start << " on " << c.width << " px";
        EXPECT_EQ (mapping.secondsToX (c.seconds), (int)c.x)
            << c.length << " s from " << c.start << " on " << c.width << " px";
        // An offset does not depend on where the view starts.
        EXPECT_DOUBLE_EQ (mapping.secondsForPixels (c.x), c.seconds - c.start);
    }
    // Negative offsets keep their sign, and the start of 7 s plays no part: -30 / 20 = -1.5.
    EXPECT_DOUBLE_EQ ((TimeMapping { 20.0, 7.0 }.secondsForPixels (-30.0)), -1.5);
    EXPECT_DOUBLE_EQ ((TimeMapping { 2000.0, 7.0 }.secondsForPixels (30.0)), 0.015);
}

// `result` is worked out while the table is being built, so a row can call whichever zoom function
// it likes and the loop just compares the two fields.
struct ZoomCase
{
    const char* what;
    TimeMapping result;
    double pixelsPerSecond;
    double startSeconds;
};

// The rate has to stay within 2 to 2000 px/s and the start must not fall below 0. The limit on the
// start wins over the anchor: zooming out at 1 s from 20 to 12.5 px/s would need a start of 1 - 20
// / 12.5 = -0.6 s, so it becomes 0 and the anchor moves.
TEST (ArrangeZoomTest, EveryWayOfZoomingAndScrollingEndsWithinTheLimits)
{
    // Expected starts are written as anchor time minus anchor x over the new rate: 7 - 140 / 32 =
    // 2.625. The wheel changes the rate by 1.2 where the zoom command uses 1.6. For the range from
    // -1 to 20 the start is cut to 0 before the rate is taken, giving 1000 / 20 = 50 px/s. A
    // scroll of -0.5 moves on by 12.5 s, a quarter of the 50 s in view; positive values go back.
    const std::vector<ZoomCase> cases {
        // The anchor keeps its x (140 px at 20 px/s from 0) while the zoom changes by 1.6.
        { "zoom in at 7 s", ArrangeZoom::zoomedAt ({ 20.0, 0.0 }, 7.0, true), 32.0, 7.0 - 140.0 / 32.0 },
        { "zoom out at 7 s", ArrangeZoom::zoomedAt ({ 20.0, 5.0 }, 7.0, false), 12.5, 7.0 - 40.0 / 12.5 },
        { "zoom out near the start", ArrangeZoom::zoomedAt ({ 20.0, 0.0 }, 1.0, false), 12.5, 0.0 },
        { "zoom in at the limit", ArrangeZoom::zoomedAt ({ 1500.0, 0.0 }, 0.0, true), 2000.0, 0.0 },
        { "zoom out at the limit", ArrangeZoom::zoomedAt ({ 2.5, 0.0 }, 0.0, false), 2.0, 0.0 },
        // The time under the mouse (15 s at lane x 100) stays there.
        { "wheel in", ArrangeZoom::wheelZoomedAt ({ 20.0, 10.0 }, 100.0, true), 24.0, 15.0 - 100.0 / 24.0 },
        { "wheel out", ArrangeZoom::wheelZoomedAt ({ 24.0, 10.0 }, 240.0, false), 20.0, 8.0 }, // 20 s stays at x 240
        { "wheel out near the start", ArrangeZoom::wheelZoomedAt ({ 24.0, 1.0 }, 240.0, false), 20.0, 0.0 },
        { "a range", ArrangeZoom::showing (10.0, 20.0, 1000), 100.0, 10.0 },
        { "a range from before 0", ArrangeZoom::showing (-1.0, 20.0, 1000), 50.0, 0.0 },
        { "an empty range", ArrangeZoom::showing (5.0, 5.0, 1000), 2000.0, 5.0 },
        { "scroll back past 0", ArrangeZoom::scrolled ({ 20.0, 10.0 }, 1.0, 1000), 20.0, 0.0 },
        { "scroll on", ArrangeZoom::scrolled ({ 20.0, 100.0 }, -0.5, 1000), 20.0, 112.5 },
        { "a start before 0", ArrangeZoom::limited (2500.0, -3.0), 2000.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (c.result.pixelsPerSecond, c.pixelsPerSecond) << c.what;
        EXPECT_DOUBLE_EQ (c.result.startSeconds, c.startSeconds) << c.what;
    }

    // The table compares rate and start; these two look at the purpose instead, that the anchor
    // stays at its pixel. For the wheel, x 100 was at 10 + 100 / 20 = 15 s before and still is.
    const auto zoomed = ArrangeZoom::zoomedAt ({ 20.0, 0.0 }, 7.0, true);
    EXPECT_EQ (zoomed.secondsToX (7.0), 140);
    EXPECT_DOUBLE_EQ (ArrangeZoom::wheelZoomedAt ({ 20.0, 10.0 }, 100.0, true).xToSeconds (100.0), 15.0);
}

// The end is start + width / rate: 10 + 1000 / 20 = 60 s. A lane without width gives an empty
// range at the start, not an error.
TEST (ArrangeZoomTest, TheVisibleRangeIsTheLaneWidthFromTheStart)
{
    EXPECT_EQ (ArrangeZoom::visibleRange ({ 20.0, 10.0 }, 1000), (std::pair { 10.0, 60.0 }));
    EXPECT_EQ (ArrangeZoom::visibleRange ({ 2000.0, 0.0 }, 0), (std::pair { 0.0, 0.0 }));
}
TEST (ClipSelectionTest, ClicksAndBandsFollowTheModifierKeys)
{
    // `expected` is in sorted order, because `toArray` is compared element by element.
    struct Gesture
    {
        const char* what;
        std::function<void (ClipSelection&)> apply;
        juce::StringArray expected; // from a selection of "b" and "d"
    };
    // A plain click or band replaces the selection, and shift only adds. Ctrl differs between the
    // two: a ctrl-click toggles, so "d" goes out, while a band with ctrl adds, so "d" stays in
    // although the band caught it again.
    const std::vector<Gesture> gestures {
        { "click", [] (ClipSelection& s) { s.click ("c", false, false); }, { "c" } },
        { "click on a selected clip", [] (ClipSelection& s) { s.click ("b", false, false); }, { "b" } },
        { "ctrl-click adds", [] (ClipSelection& s) { s.click ("c", true, false); }, { "b", "c", "d" } },
        { "ctrl-click removes", [] (ClipSelection& s) { s.click ("d", true, false); }, { "b" } },
        { "ctrl wins over shift", [] (ClipSelection& s) { s.click ("d", true, true); }, { "b" } },
        { "shift-click adds", [] (ClipSelection& s) { s.click ("a", false, true); }, { "a", "b", "d" } },
        { "shift-click keeps", [] (ClipSelection& s) { s.click ("b", false, true); }, { "b", "d" } },
        { "band",
          [] (ClipSelection& s) {
              s.band ({ "e", "a" }, false, false);
          },
          { "a", "e" } },
        { "band catching nothing", [] (ClipSelection& s) { s.band ({}, false, false); }, {} },
        { "band with ctrl",
          [] (ClipSelection& s) {
              s.band ({ "d", "e" }, true, false);
          },
          { "b", "d", "e" } },
        { "band with shift", [] (ClipSelection& s) { s.band ({ "a" }, false, true); }, { "a", "b", "d" } },
        { "exactly",
          [] (ClipSelection& s) {
              s.selectExactly ({ "z", "y" });
          },
          { "y", "z" } },
    };
    for (const auto& gesture : gestures)
    {
        ClipSelection selection;
        // Given in reverse, so that the expected arrays also show that the order of selecting does
        // not matter.
        selection.selectExactly ({ "d", "b" });
        gesture.apply (selection);
        EXPECT_EQ (selection.toArray(), gesture.expected) << gesture.what;
        EXPECT_EQ (selection.size(), (size_t)gesture.expected.size()) << gesture.what;
    }
}

// The return value tells a caller whether something changed, so clearing an empty selection gives
// false, and so does pruning with a list that holds all the selected ids.
TEST (ClipSelectionTest, PruningAndClearingSayWhetherAnythingChanged)
{
    ClipSelection selection;
    EXPECT_FALSE (selection.clear());
    selection.selectExactly ({ "a", "b", "c" });
    EXPECT_FALSE (selection.keepOnly ({ "a", "b", "c", "x" }));
    // "a" and "b" drop out, which counts as a change. "x" was not selected, and keeping it does
    // not add it, as the next check shows.
    EXPECT_TRUE (selection.keepOnly ({ "c", "x" }));
    EXPECT_EQ (selection.toArray(), juce::StringArray { "c" });
    EXPECT_TRUE (selection.contains ("c"));
    EXPECT_FALSE (selection.contains ("a"));
    EXPECT_TRUE (selection.clear());
    EXPECT_TRUE (selection.isEmpty());
}

// A changed default shows up here first. The grid starts on `beat` and yet already carries a note
// value of its own, so both are checked.
TEST (LaneSettingsTest, DefaultsAreWhatEveryRowStartsWith)
{
    const LaneSettings settings;
    EXPECT_EQ (settings.mapping.pixelsPerSecond, 40.0);
    EXPECT_EQ (settings.mapping.startSeconds, 0.0);
    EXPECT_EQ (settings.tool, Tool::select);
    EXPECT_EQ (settings.grid.type, services::GridResolution::Type::beat);
    EXPECT_EQ (settings.grid.noteValue, (services::NoteValue { 16, 0 }));
    EXPECT_TRUE (settings.snapEnabled);
}

// The smaller time becomes the start whichever end the drag began at. A drag without width is kept
// as a range with equal ends, and its position is not lost. The ends are passed through without
// arithmetic, so plain equality is enough.
TEST (RangeSelectionTest, EndsAreOrderedWhicheverWayTheDragWent)
{
    struct Drag
    {
        double from, to, start, end;
    };
    const std::vector<Drag> drags {
        { 1.0, 3.5, 1.0, 3.5 },
        { 3.5, 1.0, 1.0, 3.5 }, // dragged leftwards
        { 2.25, 2.25, 2.25, 2.25 }, // no width
        { 0.0, 0.0, 0.0, 0.0 },
    };
    for (const auto& d : drags)
    {
        const auto range = RangeSelection::between (d.from, d.to, {});
        EXPECT_EQ (range.startSeconds, d.start) << d.from << " to " << d.to;
        EXPECT_EQ (range.endSeconds, d.end) << d.from << " to " << d.to;
        EXPECT_LE (range.startSeconds, range.endSeconds);
    }
}

// Checks both edges, 9 and 10 as well as 0 and -1, and the extremes of the integer type. A new
// action has to move the bound of the first loop and leave the list of refused values.
TEST (ClipActionTest, OnlyTheTenActionsAreAccepted)
{
    for (std::int32_t value = 0; value <= 9; ++value)
        EXPECT_TRUE (isClipAction (static_cast<ClipAction> (value))) << value;
    for (const std::int32_t value : { 10, 11, 19, 1000, -1, INT32_MIN, INT32_MAX })
        EXPECT_FALSE (isClipAction (static_cast<ClipAction> (value))) << value;
}

// Menus, the tool bar and stored settings carry these as numbers.
TEST (ArrangeValueTypesTest, ValuesKeepTheirNumbers)
{
    // The numbers are written out rather than derived, so inserting or reordering an enumerator
    // fails here; new ones belong at the end of their enum.
    const std::vector<std::pair<std::int32_t, std::int32_t>> pairs {
        { number (Tool::select), 0 },
        { number (Tool::split), 1 },
        { number (Tool::erase), 2 },
        { number (Tool::draw), 3 },
        { number (Tool::range), 4 },
        { number (Tool::glue), 5 },
        { number (Tool::zoom), 6 },
        { number (Tool::mute), 7 },
        { number (ClipAction::cut), 0 },
        { number (ClipAction::copy), 1 },
        { number (ClipAction::paste), 2 },
        { number (ClipAction::duplicate), 3 },
        { number (ClipAction::glue), 4 },
        { number (ClipAction::remove), 5 },
        { number (ClipAction::muteToggle), 6 },
        { number (ClipAction::normalize), 7 },
        { number (ClipAction::reverseToggle), 8 },
        { number (ClipAction::invertPhase), 9 },
        { number (BakeAction::bakeTrack), 0 },
        { number (BakeAction::bakeInserts), 1 },
        { number (BakeAction::unbake), 2 },
        { number (ArrangeView::RangeAction::deleteLeavingGap), 0 },
        { number (ArrangeView::RangeAction::removeClosingGap), 1 },
        { number (ArrangeView::RangeAction::insertSilence), 2 },
        { number (ArrangeView::RangeAction::splitAtBoundaries), 3 },
        { number (ArrangeView::RangeAction::loopRange), 4 },
        { number (ArrangeView::RangeAction::clearSelection), 5 },
        { number (ArrangeView::MidiTempo::Ask), 0 },
        { number (ArrangeView::MidiTempo::UseFileTempo), 1 },
        { number (ArrangeView::MidiTempo::KeepProjectTempo), 2 },
    };
    // The failure message gives the index into the table, counted from 0 across all the enums:
    // entry 8 is `ClipAction::cut`.
    for (size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ (pairs[i].first, pairs[i].second) << "entry " << i;
    // With four bytes each, the values fit the 32-bit integer that `number` casts to, without
    // narrowing.
    static_assert (sizeof (Tool) == 4 && sizeof (ClipAction) == 4 && sizeof (BakeAction) == 4);
}

// Yes gives 2 - 1 = 1, `UseFileTempo`, and no gives 2 - 0 = 2, `KeepProjectTempo`. `Ask`, which is
// 0, cannot come out of an answer. The checks by name below tie the formula to the enumerators.
TEST (ArrangeValueTypesTest, TempoAnswerIsTwoMinusTheAnswer)
{
    for (const bool useFileTempo : { true, false })
        EXPECT_EQ (number (ArrangeDrops::midiTempoForAnswer (useFileTempo)), 2 - (useFileTempo ? 1 : 0));
    EXPECT_EQ (ArrangeDrops::midiTempoForAnswer (true), ArrangeView::MidiTempo::UseFileTempo);
    EXPECT_EQ (ArrangeDrops::midiTempoForAnswer (false), ArrangeView::MidiTempo::KeepProjectTempo);
}

// Filling `ArrangeView::Services` from a braced list by position relies on this; a constructor
// added to the struct would end it.
static_assert (std::is_aggregate_v<ArrangeView::Services>);
// A `TimeMapping` can be passed around and copied by value like a pair of numbers, and this holds
// as long as its members stay that plain.
static_assert (std::is_aggregate_v<LaneSettings> && std::is_trivially_copyable_v<TimeMapping>);
} // namespace
} // namespace nq::ui
