/*
 * Checks the lookup tables of the kit in both directions. findZone goes from a piece,
 * articulation, position and openness to a zone, zoneForNote from a note to a zone, auditionNote
 * from a piece to a note, and pieceForChannel from a channel to its owner. Besides known entries,
 * the tests cover inputs with no match and values just outside the valid range.
 */
#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/kit/NoteZones.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using namespace nq::drums;
using A = Articulation;
using P = Piece;

TEST (NoteZones, FindZonePicksTheNearestZoneOfThePieceAndArticulation)
{
    struct Case
    {
        Piece piece;
        Articulation articulation;
        // A value of -2 means not given, and the search then goes by the other value, or takes the
        // first zone if both are missing.
        float position, openness;
        int expectedNote; // 0: no zone
    };
    // The two ride rows differ in position alone: 0.3 finds note 82 and 0.5 finds 51. The snare
    // has no bell, so that row must find nothing rather than fall back to another articulation.
    const Case cases[] {
        { P::hihat, A::open, 0.9f, 0.5f, 24 }, // 0.15 beats 0.25, 0.6 and 0.57
        { P::snare, A::hit, 0.5f, -2.0f, 39 },
        { P::snare, A::hit, -2.0f, -2.0f, 38 }, // nothing given: the first zone
        { P::snare, A::rimshot, 0.1f, -2.0f, 40 }, // the only one, though its position is -1
        { P::snare, A::bell, 0.5f, -2.0f, 0 },
        { P::hihat, A::closedTip, -2.0f, 0.9f, 42 },
        { P::ride, A::hit, 0.3f, -2.0f, 82 },
        { P::ride, A::hit, 0.5f, -2.0f, 51 },
        { P::kick, A::hit, 0.5f, -2.0f, 36 }, // a tie keeps the earlier zone
        { P::hihat, A::open, -2.0f, 0.75f, 25 }, // openness alone
        { P::crash2, A::choke, -2.0f, -2.0f, 81 },
    };
    for (const auto& c : cases)
    {
        const auto zone = findZone (c.piece, c.articulation, c.position, c.openness);
        SCOPED_TRACE (testing::Message() << pieceInfo (c.piece).id << " articulation " << int (c.articulation) << " at "
                                         << c.position << ", " << c.openness);
        // Note 0 can serve as the marker because the lowest note in use is 21.
        if (c.expectedNote == 0)
            EXPECT_FALSE (zone.has_value());
        else
        {
            ASSERT_TRUE (zone.has_value());
            EXPECT_EQ (zone->note, c.expectedNote);
            EXPECT_EQ (zone->piece, c.piece);
        }
    }
}

TEST (NoteZones, EachNoteInUsePlaysExactlyOneZone)
{
    // These 4 notes plus 5, 25, 4 and 10 from the ranges make 48. Adding a zone means extending
    // this set and both counts.
    std::set<int> inUse { 31, 59, 65, 66 };
    for (int note = 21; note <= 25; ++note)
        inUse.insert (note);
    for (int note = 33; note <= 57; ++note)
        inUse.insert (note);
    for (int note = 71; note <= 74; ++note)
        inUse.insert (note);
    for (int note = 76; note <= 85; ++note)
        inUse.insert (note);
    ASSERT_EQ (inUse.size(), 48u);
    // As many zones as notes: since every note in the set must find a zone carrying that same
    // note, no two zones can share one.
    ASSERT_EQ (allZones().size(), 48u);

    // Runs past both ends of the MIDI range of 0 to 127, where no zone may be found.
    for (int note = -1; note <= 200; ++note)
    {
        const auto zone = zoneForNote (note);
        EXPECT_EQ (zone.has_value(), inUse.count (note) == 1) << "note " << note;
        if (zone)
        {
            EXPECT_EQ (zone->note, note);
        }
    }

    const auto snare = zoneForNote (38);
    ASSERT_TRUE (snare.has_value());
    EXPECT_EQ (snare->piece, P::snare);
    EXPECT_EQ (snare->articulation, A::hit);
    EXPECT_FLOAT_EQ (snare->position, 0.12f);
    EXPECT_EQ (std::string (snare->name), "Center");
    EXPECT_FALSE (zoneForNote (60).has_value());
}

TEST (NoteZones, AuditionNoteIsEachPiecesFirstZone)
{
    // Indexed by the piece's enum value, so the order must follow Piece.
    const int expected[pieceCount] { 36, 38, 50, 47, 43, 41, 42, 49, 57, 52, 51, 56 };
    for (const Piece piece : allPieces)
    {
        const int note = auditionNote (piece);
        EXPECT_EQ (note, expected[int (piece)]) << pieceInfo (piece).id;
        ASSERT_TRUE (zoneForNote (note).has_value());
        EXPECT_EQ (zoneForNote (note)->piece, piece);
    }
    // A piece outside the enum gets the snare's note, 38.
    EXPECT_EQ (auditionNote (static_cast<Piece> (40)), 38);
}

TEST (KitPieces, ChannelsBelongToTheirPieces)
{
    // In Channel order. Kick and snare own two channels each, and the last two channels belong to
    // no piece.
    const std::optional<Piece> owner[channelCount] { P::kick, P::kick, P::snare,     P::snare,    P::tom1,   P::tom2,
                                                     P::tom3, P::tom4, P::hihat,     P::crash1,   P::crash2, P::fx,
                                                     P::ride, P::perc, std::nullopt, std::nullopt };
    for (int c = 0; c < channelCount; ++c)
        EXPECT_EQ (pieceForChannel (static_cast<Channel> (c)), owner[c]) << channelId (static_cast<Channel> (c));
    // The values just before the first channel and just after the last of the 16.
    EXPECT_FALSE (pieceForChannel (static_cast<Channel> (-1)).has_value());
    EXPECT_FALSE (pieceForChannel (static_cast<Channel> (16)).has_value());

    // A round trip: the channel listed for a piece must lead back to that piece, also where the
    // piece owns two.
    for (const Piece piece : allPieces)
        EXPECT_EQ (pieceForChannel (pieceInfo (piece).channel), piece) << pieceInfo (piece).id;

    EXPECT_EQ (std::string (channelId (Channel::snareBottom)), "snareBottom");
    EXPECT_EQ (std::string (channelName (Channel::snareBottom)), "Snare Bot");
    EXPECT_EQ (std::string (pieceInfo (P::perc).name), "Cowbell/Perc");
    EXPECT_EQ (pieceInfo (P::ride).family, Family::cymbal);
}
} // namespace
