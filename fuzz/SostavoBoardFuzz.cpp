// Sostavo's board files ("sostavo-board" version 1): parsed as the piano reads its boards, and a board
// the parser takes is built into the soundboard's set-up and the body's plate response, as the engine
// prepares a model, so no accepted number can break what is made of it.
#include "FuzzSupport.h"

#include "nq/piano/body/BodyResponse.h"
#include "nq/piano/board/BoardFile.h"
#include "nq/piano/body/Soundboard.h"

NQ_FUZZ_TARGET
{
    nq::fuzz::setUp();
    auto board = nq::piano::parseBoard (nq::fuzz::textOf (data, size));
    if (!board.has_value())
        return 0;
    nq::piano::Soundboard::Setup setup;
    nq::piano::Soundboard::build (setup, *board, nq::piano::ModelKind::SmallGrand, 48000.0);
    nq::piano::synthesisePlate (*board, 0.5, 48000.0, 1u);
    return 0;
}
