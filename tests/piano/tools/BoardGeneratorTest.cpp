/*
 * Fails with the file's name when the freshly generated board text of a listed model differs from
 * the embedded one.
 */
#include "nq/piano/board/BoardFile.h"
#include "nq/piano/tools/BoardGenerator.h"

#include <gtest/gtest.h>

using namespace nq::piano;

TEST (BoardGenerator, ReproducesTheCommittedFiles)
{
    for (const auto model : { ModelKind::SmallGrand, ModelKind::Upright, ModelKind::ConcertGrand })
        EXPECT_TRUE (generateBoardJson (model) == embeddedBoardText (model))
            << boardFileName (model) << " differs: run sostavo_board_generator";
}
