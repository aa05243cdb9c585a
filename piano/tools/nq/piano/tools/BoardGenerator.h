#pragma once

#include "nq/piano/board/ScaleDesign.h"

#include <string>

namespace nq::piano
{
/**
    Writes a model's board file from physical models: the soundboard as a thin orthotropic spruce plate over
    the bounding box of the model's outline, its bridges where the strings of computeNote end, radiation
    from the plate's elements as monopoles to microphones placed at the zones' distances, frame resonances
    from the bending modes of the cast-iron bars, and the calibration values the instrument is voiced with.
    Deterministic: the same model always gives the same text, byte for byte. Run on purpose only (the
    sostavo_board_generator tool); its output is the embedded board resource.
*/
std::string generateBoardJson (ModelKind model);

/** The resource file name of a model's board, e.g. "smallgrand_board.json". */
const char* boardFileName (ModelKind model) noexcept;
} // namespace nq::piano
