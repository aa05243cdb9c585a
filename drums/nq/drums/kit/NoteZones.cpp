/*
 * Maps MIDI-style note numbers to the strokes of the kit through one constant table that every
 * function scans from the top. A note finds its zone by exact match, while findZone goes from
 * piece and articulation to the row with the nearest position and openness. Row order is part of
 * the behaviour: it settles ties, unqualified searches and the preview note of a piece.
 */
#include "nq/drums/kit/NoteZones.h"

#include <array>
#include <cmath>

namespace nq::drums
{
namespace
{
using A = Articulation;
using P = Piece;

// The array size is fixed, so with fewer than 48 rows the remainder would be zero-filled and act
// as kick hits on note 0. Each note appears once; a second row with the same note could never be
// reached through zoneForNote.
constexpr std::array<Zone, 48> zones { {
    { 36, P::kick, A::hit, -1.0f, -1.0f, "Hit" },
    { 35, P::kick, A::hit, -1.0f, -1.0f, "Hit (2)" },
    { 34, P::kick, A::press, -1.0f, -1.0f, "Beater stays on head" },
    { 38, P::snare, A::hit, 0.12f, -1.0f, "Center" },
    { 39, P::snare, A::hit, 0.45f, -1.0f, "Off-center" },
    { 33, P::snare, A::hit, 0.82f, -1.0f, "Rim" },
    { 40, P::snare, A::rimshot, -1.0f, -1.0f, "Rimshot" },
    { 37, P::snare, A::crossStick, -1.0f, -1.0f, "Cross-Stick" },
    { 31, P::snare, A::hoop, -1.0f, -1.0f, "Hoop" },
    { 50, P::tom1, A::hit, 0.15f, -1.0f, "Center" },
    { 48, P::tom1, A::hit, 0.75f, -1.0f, "Rim" },
    { 71, P::tom1, A::rimshot, -1.0f, -1.0f, "Rimshot" },
    { 47, P::tom2, A::hit, 0.15f, -1.0f, "Center" },
    { 45, P::tom2, A::hit, 0.75f, -1.0f, "Rim" },
    { 72, P::tom2, A::rimshot, -1.0f, -1.0f, "Rimshot" },
    { 43, P::tom3, A::hit, 0.15f, -1.0f, "Center" },
    { 65, P::tom3, A::hit, 0.75f, -1.0f, "Rim" },
    { 73, P::tom3, A::rimshot, -1.0f, -1.0f, "Rimshot" },
    { 41, P::tom4, A::hit, 0.15f, -1.0f, "Center" },
    { 66, P::tom4, A::hit, 0.75f, -1.0f, "Rim" },
    { 74, P::tom4, A::rimshot, -1.0f, -1.0f, "Rimshot" },
    { 42, P::hihat, A::closedTip, 0.55f, 0.0f, "Closed, tip" },
    { 22, P::hihat, A::closedEdge, 0.97f, 0.0f, "Closed, edge" },
    { 23, P::hihat, A::open, 0.6f, 0.2f, "Slightly open" },
    { 24, P::hihat, A::open, 0.8f, 0.45f, "Half open" },
    { 25, P::hihat, A::open, 0.95f, 0.7f, "Open" },
    { 46, P::hihat, A::open, 0.97f, 1.0f, "Fully open" },
    { 44, P::hihat, A::pedal, -1.0f, 0.0f, "Pedal" },
    { 21, P::hihat, A::footSplash, -1.0f, 0.85f, "Foot splash" },
    { 49, P::crash1, A::edge, 0.97f, -1.0f, "Edge" },
    { 76, P::crash1, A::hit, 0.6f, -1.0f, "Bow" },
    { 77, P::crash1, A::bell, 0.08f, -1.0f, "Bell" },
    { 78, P::crash1, A::choke, -1.0f, -1.0f, "Choke" },
    { 57, P::crash2, A::edge, 0.97f, -1.0f, "Edge" },
    { 79, P::crash2, A::hit, 0.6f, -1.0f, "Bow" },
    { 80, P::crash2, A::bell, 0.08f, -1.0f, "Bell" },
    { 81, P::crash2, A::choke, -1.0f, -1.0f, "Choke" },
    { 52, P::fx, A::edge, 0.97f, -1.0f, "Edge" },
    { 55, P::fx, A::hit, 0.6f, -1.0f, "Bow" },
    { 84, P::fx, A::bell, 0.08f, -1.0f, "Bell" },
    { 85, P::fx, A::choke, -1.0f, -1.0f, "Choke" },
    { 51, P::ride, A::hit, 0.62f, -1.0f, "Bow" },
    { 59, P::ride, A::edge, 0.97f, -1.0f, "Edge (crash)" },
    { 53, P::ride, A::bell, 0.08f, -1.0f, "Bell" },
    { 82, P::ride, A::hit, 0.35f, -1.0f, "Inner bow" },
    { 83, P::ride, A::choke, -1.0f, -1.0f, "Choke" },
    { 56, P::perc, A::hit, -1.0f, -1.0f, "Open" },
    { 54, P::perc, A::muted, -1.0f, -1.0f, "Muted" },
} };

// The limit lies below -1 because -1 is a legal query: it matches zones without a position at
// distance 0. NaN fails the comparison and so counts as not given.
bool isGiven (float value) noexcept { return value > -1.5f; }
} // namespace

std::span<const Zone> allZones() noexcept { return zones; }

std::optional<Zone> zoneForNote (int note) noexcept
{
    for (const Zone& zone : zones)
        if (zone.note == note)
            return zone;
    return std::nullopt;
}

// Example: a snare hit at position 0.5 with openness -2 measures 0.38 to Center, 0.05 to
// Off-center and 0.32 to Rim, so note 39 wins. When both values are given, their differences add
// with equal weight.
std::optional<Zone> findZone (Piece piece, Articulation articulation, float position, float openness) noexcept
{
    std::optional<Zone> result;
    float best = 1e9f;
    for (const Zone& zone : zones)
    {
        if (zone.piece != piece || zone.articulation != articulation)
            continue;
        // With nothing to measure by, the first row of that piece and articulation wins, such as
        // note 36 for a kick hit.
        if (!isGiven (openness) && !isGiven (position))
            return zone;

        // A zone's own -1 takes part in the distance as it stands.
        float distance = 0.0f;
        if (isGiven (openness))
            distance += std::abs (zone.openness - openness);
        if (isGiven (position))
            distance += std::abs (zone.position - position);
        // The strict comparison keeps the earlier row on a tie. An infinite query value never gets
        // below the starting 1e9, so the result stays empty.
        if (distance < best)
        {
            best = distance;
            result = zone;
        }
    }
    return result;
}

int auditionNote (Piece piece) noexcept
{
    for (const Zone& zone : zones)
        if (zone.piece == piece)
            return zone.note;
    // Every named piece has a row above, so this is reached only for a value outside the enum.
    return 38;
}
} // namespace nq::drums
