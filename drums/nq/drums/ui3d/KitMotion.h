#pragma once

#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/ui3d/KitScene.h"

#include <array>
#include <functional>

namespace nq::drums::ui3d
{
/** The animation state of one piece. */
struct PieceMotion
{
    float strike = 0.0f;
    float age = 10.0f;
    float swingA = 0.0f;
    float swingAVelocity = 0.0f;
    float swingB = 0.0f;
    float swingBVelocity = 0.0f;
    float beater = 0.0f;
    float glow = 0.0f;
};

/** How the studio's pieces move when played: head wobble, beater swing, the cymbals' two-axis
    rocking and the glow of a strike, advanced once per frame step from the hit levels. */
class KitMotion
{
public:
    /** Advances every piece by `seconds` from the newest strikes; true while anything moves. */
    bool advance (double seconds, const std::function<float (Piece)>& hitLevel, const KitLook& look);
    /** A drum's head displacement in metres, a cymbal's tilt in radians; 0 for other pieces. */
    float displacement (Piece piece) const noexcept;
    const PieceMotion& of (Piece piece) const noexcept { return motion[static_cast<std::size_t> (piece)]; }

private:
    std::array<PieceMotion, pieceCount> motion {};
};
} // namespace nq::drums::ui3d
