#pragma once

#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/kit/PieceSettings.h"
#include "nq/drums/model/MembraneModes.h"

namespace nq::drums
{
/** The physical description of a kick, snare or tom of a model at some settings. Played, tune and
    muffling enter the heads and decay divides every rate; untuned (what a measured body is
    compared against), the model's own tuning and muffling stand, the resonant head is offset by
    resoTune alone and decay is 1: a measured body takes tune, muffling and decay separately. */
MembraneSpec membraneSpecFor (Family family, const DrumModel& model, const PieceSettings& settings,
                              bool untuned) noexcept;

/** The stick or beater the settings choose for the family. */
Stick stickFor (Family family, const PieceSettings& settings) noexcept;
} // namespace nq::drums
