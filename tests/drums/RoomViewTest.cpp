/*
 * Checks what a room view shows for a given room and microphone setup: its lines of text, when it
 * takes up new values, and its two layouts. The view gets both inputs through callbacks, so a test
 * changes a local variable and the view picks it up on its next timer tick. The layouts are
 * checked by the colour of single pixels in a snapshot.
 */
#include "EditorFixtures.h"

#include "nq/drums/ui/RoomView.h"

#include "nq/plugins/ui/Theme.h"

namespace
{
using namespace nq::drums;

TEST (DrumRoomView, FiguresOfTheSmallStudio)
{
    // The figure is 0.057 times the square root of volume over reverberation time: 0.057 x √(200 /
    // 0.5) = 0.057 x 20 = 1.14.
    EXPECT_EQ (juce::String (criticalDistance (200.0, 0.5), 2), "1.14");

    MicSetup mics;
    mics.roomDistance = 3.0;
    RoomView view ([] { return RoomShape (roomDefinitions()[0]); }, [&mics] { return mics; });
    const auto lines = view.textLines();
    ASSERT_EQ (lines.size(), 9);
    EXPECT_EQ (lines[0], "Small Studio");
    EXPECT_EQ (lines[1], juce::String::fromUTF8 ("5.0 \xc3\x97 4.0 \xc3\x97 2.7 m, 54 m\xc2\xb3"));
    EXPECT_TRUE (lines[2].startsWith ("Mean absorption ")) << lines[2];
    EXPECT_TRUE (lines[4].startsWith ("low (< 300 Hz): ")) << lines[4];
    EXPECT_TRUE (lines[6].endsWith (" s")) << lines[6];
    const RoomShape room (roomDefinitions()[0]);
    EXPECT_EQ (lines[7],
               "Critical distance " + juce::String (criticalDistance (room.volume(), room.reverbTime (1)), 2) + " m");
    EXPECT_EQ (lines[8], "Room mics 3.0 m in front of the kick");
}

TEST (DrumRoomView, OnlyDrawnValuesAskForARepaint)
{
    MicSetup mics;
    RoomShape room (roomDefinitions()[1]);
    RoomView view ([&room] { return room; }, [&mics] { return mics; });
    const auto key = view.getDrawnKey();
    // Close distances are not among the drawn values, so this change must leave the key as it was.
    mics.closeDistances[0] = 0.4;
    view.timerCallback();
    EXPECT_EQ (view.getDrawnKey(), key);
    mics.roomDistance = 6.0;
    view.timerCallback();
    EXPECT_NE (view.getDrawnKey(), key);
}

TEST (DrumRoomView, PlanAndSectionBesideTheTextUnlessCompact)
{
    RoomView view ([] { return RoomShape (roomDefinitions()[0]); }, [] { return MicSetup {}; });
    view.setSize (1180, 400);
    const auto full = nq::drums::test::snapshot (view, "kettavo_room_view");
    // The plan's floor is drawn right of the 270 px text column.
    EXPECT_EQ (full.getPixelAt (420, 100), nq::plugins::ui::theme::backgroundPanel);

    view.setCompact (true);
    const auto compact = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (compact.getPixelAt (16 + 270 + 8 + 200, 200), nq::plugins::ui::theme::backgroundBase);
}
} // namespace
