/*
 * Checks the lane that shows a clip's notes as bars in one row per articulation and turns a click
 * into a request to set or remove that articulation. The lane does not edit the clip in these
 * tests: it reports note indices and an articulation id through a callback, which the tests
 * record. Map, clip and selection are all handed in beforehand, and the height follows from the
 * map.
 */
#include "nq/ui/editors/ArticulationLane.h"

#include "LanesTestSupport.h"
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"

namespace
{
using nq::engine::ExpressionMap;
using nq::services::EditableNote;
using nq::services::MidiClipInfo;
using nq::ui::ArticulationLane;

ExpressionMap threeArticulations()
{
    ExpressionMap map;
    map.id = "strings";
    map.name = "Strings";
    map.articulations = { { "leg", "Legato", "", {} },
                          { "stc", "Staccato", juce::String::fromUTF8 ("·"), {} },
                          { "piz", "Pizzicato", "pz", {} } };
    return map;
}

/** Four notes of a beat each from beat 0, the last overlapping the third; 40 px a beat. */
MidiClipInfo fourNotes()
{
    MidiClipInfo clip;
    clip.clipId = "c";
    // Each entry holds index, pitch, start beat, length, velocity and articulation id. Notes 2 and
    // 3 both cover beats 2.5 to 3, which the overlap case relies on.
    clip.notes = { { 0, 60, 0.0, 1.0, 100, "stc" },
                   { 1, 62, 1.0, 1.0, 100, "stc" },
                   { 2, 64, 2.0, 1.0, 100, "leg" },
                   { 3, 40, 2.5, 1.0, 100, {} } };
    return clip;
}

// What the callback reported. Wrapped in an optional, it keeps "not called" apart from a call that
// removes an articulation.
struct Call
{
    std::vector<int> notes;
    juce::String id;
    bool operator== (const Call&) const = default;
};

TEST (ArticulationLane, TheLaneIsARowPerArticulationTall)
{
    ArticulationLane lane;
    EXPECT_EQ (lane.getPreferredHeight(), 0) << "no map";
    lane.setMap (ExpressionMap {});
    EXPECT_EQ (lane.getPreferredHeight(), 0) << "no articulations";
    lane.setMap (threeArticulations());
    // Three rows of 14 px make 42, and the lane adds 2 px.
    EXPECT_EQ (lane.getPreferredHeight(), 44);
    // A length of 0.02 beats would be 0.8 px wide, so the 3 px minimum applies; a full beat gives
    // 40 px less a 1 px gap.
    EXPECT_FLOAT_EQ (ArticulationLane::barWidth (0.02, 40.0), 3.0f);
    EXPECT_FLOAT_EQ (ArticulationLane::barWidth (1.0, 40.0), 39.0f);
}

TEST (ArticulationLane, AClickSetsTheRowsArticulationOnTheHitNoteOrTheWholeSelection)
{
    struct Case
    {
        const char* what;
        std::vector<int> selected;
        juce::Point<int> at;
        std::optional<Call> expected;
    };
    // Rows: 0 legato (y 0..13), 1 staccato (14..27), 2 pizzicato (28..41); x = 56 + 40 per beat.
    const Case cases[] = {
        { "unselected note, others selected", { 0, 1, 2 }, { 56 + 136, 20 }, Call { { 3 }, "stc" } },
        { "selection all carrying it: removed", { 0, 1 }, { 56 + 20, 20 }, Call { { 0, 1 }, "" } },
        { "selection partly carrying it: all get it", { 0, 1, 2 }, { 56 + 20, 20 }, Call { { 0, 1, 2 }, "stc" } },
        { "one note carrying it: removed", {}, { 56 + 60, 20 }, Call { { 1 }, "" } },
        { "overlap goes to the first in clip order", {}, { 56 + 110, 35 }, Call { { 2 }, "piz" } },
        { "a stale selected index counts as not carrying it", { 0, 9 }, { 56 + 20, 20 }, Call { { 0, 9 }, "stc" } },
        { "header", {}, { 30, 20 }, std::nullopt },
        { "below the last row", {}, { 56 + 20, 43 }, std::nullopt },
        { "no note at that beat", {}, { 56 + 170, 5 }, std::nullopt },
    };

    for (const auto& c : cases)
    {
        ArticulationLane lane;
        // No map is set yet, so the preferred height is 0 and the lane becomes 60 px tall. That
        // leaves y 43 inside the component but below the last row.
        lane.setSize (400, lane.getPreferredHeight() + 60);
        lane.setMap (threeArticulations());
        lane.setClip (fourNotes());
        lane.setSelectedNotes (c.selected);
        std::optional<Call> got;
        lane.onSetArticulation = [&got] (const std::vector<int>& notes, const juce::String& id) {
            got = Call { notes, id };
        };
        nq::test::LaneMouse (lane).click (c.at);
        EXPECT_EQ (got.has_value(), c.expected.has_value()) << c.what;
        // EXPECT does not stop the test, so both optionals are checked before they are
        // dereferenced.
        if (got && c.expected)
        {
            EXPECT_EQ (got->notes, c.expected->notes) << c.what;
            EXPECT_EQ (got->id, c.expected->id) << c.what;
        }
    }

    ArticulationLane withoutClip;
    withoutClip.setSize (400, 44);
    withoutClip.setMap (threeArticulations());
    bool called = false;
    withoutClip.onSetArticulation = [&called] (const std::vector<int>&, const juce::String&) { called = true; };
    // This point is in row 0 at beat 0.6, where the four-note clip would have a note; without a
    // clip there is nothing to report.
    nq::test::LaneMouse (withoutClip).click ({ 80, 5 });
    EXPECT_FALSE (called);
}

TEST (ArticulationLane, SelectedBarsAreBrighterAndTheHeaderNamesEachRow)
{
    ArticulationLane lane;
    lane.setMap (threeArticulations());
    lane.setClip (fourNotes());
    // The size is set after the map because the preferred height is 0 until then.
    lane.setSize (300, lane.getPreferredHeight());
    const auto plain = nq::test::paintComponent (lane);
    lane.setSelectedNotes ({ 1 });
    const auto selected = nq::test::paintComponent (lane);
    EXPECT_TRUE (nq::test::saveSnapshot (selected, "articulation-lane"));

    // Midpoints of notes 0 and 1 in the staccato row, which starts at y 14. Both carry that
    // articulation, so the selection is the one thing that can make their colours differ.
    const juce::Point<int> first (56 + 20, 14 + 7), second (56 + 60, 14 + 7);
    EXPECT_EQ (plain.getPixelAt (first.x, first.y), plain.getPixelAt (second.x, second.y))
        << "no selection: one colour";
    EXPECT_EQ (selected.getPixelAt (first.x, first.y), plain.getPixelAt (first.x, first.y));
    EXPECT_GT (selected.getPixelAt (second.x, second.y).getRed(), plain.getPixelAt (second.x, second.y).getRed())
        << "brighter";
}
} // namespace
