#pragma once

#include "nq/piano/board/BoardData.h"

#include "nq/core/Error.h"

#include <string_view>

namespace nq::piano
{
/** Largest board file accepted, and the deepest nesting of its arrays and objects. */
constexpr std::size_t maxBoardFileBytes = 8 * 1024 * 1024;
constexpr int maxBoardNesting = 16;

/**
    Reads one "sostavo-board" version 1 file, checking every field in a fixed order so the first fault
    decides the message. Oversized or too deeply nested text is refused before parsing; every number must
    be finite. Nothing is repaired.
*/
nq::core::Result<BoardData> parseBoard (std::string_view text);

/** The text of a model's embedded board file; empty when the resource is missing. */
std::string_view embeddedBoardText (ModelKind model) noexcept;

/** The embedded board of a model, parsed once on first use (any thread) and kept for the process. A
    missing or damaged resource (a build fault the tests catch) leaves that model without modes. */
const BoardData& boardData (ModelKind model);
} // namespace nq::piano
