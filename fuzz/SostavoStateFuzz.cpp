// Sostavo's plug-in state, as a host restores it.
#include "ProductStateFuzz.h"

#include "nq/piano/PianoProcessor.h"

NQ_FUZZ_INITIALISE
{
    nq::fuzz::preparedProduct<nq::piano::PianoProcessor>();
    return 0;
}

NQ_FUZZ_TARGET { return nq::fuzz::fuzzProductState<nq::piano::PianoProcessor> (data, size); }
