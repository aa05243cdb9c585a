// Brasko's plug-in state, as a host restores it.
#include "ProductStateFuzz.h"

#include "nq/ampsim/AmpSimProcessor.h"

NQ_FUZZ_INITIALISE
{
    nq::fuzz::preparedProduct<nq::ampsim::AmpSimProcessor>();
    return 0;
}

NQ_FUZZ_TARGET { return nq::fuzz::fuzzProductState<nq::ampsim::AmpSimProcessor> (data, size); }
