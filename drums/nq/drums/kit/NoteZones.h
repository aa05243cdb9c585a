#pragma once

#include "nq/drums/kit/KitPieces.h"

#include <cstdint>
#include <optional>
#include <span>

namespace nq::drums
{
/** The kind of stroke a note asks for. */
enum class Articulation : std::int32_t
{
    hit,
    rimshot,
    crossStick,
    hoop,
    press, ///< kick beater stays on the head
    edge, ///< cymbal edge
    bell, ///< cymbal bell
    choke, ///< the piece is stopped, not struck
    closedTip, ///< closed hi-hat, tip
    closedEdge, ///< closed hi-hat, edge
    open, ///< open or partly open hi-hat
    pedal, ///< hi-hat closed by the pedal
    footSplash,
    muted ///< muted percussion stroke
};

/** One row of the note map: 48 of the 128 notes play a zone. */
struct Zone
{
    std::int32_t note;
    Piece piece;
    Articulation articulation;
    float position; ///< centre 0 to edge 1; -1 when the zone has none
    float openness; ///< hi-hat closed 0 to open 1; -1 when it does not apply
    const char* name; ///< English, translated where shown
};

/** The 48 zones in table order (first matches depend on that order). Any thread. */
std::span<const Zone> allZones() noexcept;

/** The zone a note plays; nothing for notes without one (any int accepted). */
std::optional<Zone> zoneForNote (int note) noexcept;

/** The zone of that piece and articulation nearest the given position and
    openness; a value at or below -1.5 is not given. Ties keep the earlier zone. */
std::optional<Zone> findZone (Piece piece, Articulation articulation, float position, float openness) noexcept;

/** The note of the piece's first zone, which the editor plays to preview it; 38 for a piece without one. */
int auditionNote (Piece piece) noexcept;
} // namespace nq::drums
