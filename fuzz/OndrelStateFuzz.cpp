// Ondrel's plug-in state, as a host restores it.
#include "ProductStateFuzz.h"

#include "nq/wave/WaveProcessor.h"

NQ_FUZZ_INITIALISE
{
    nq::fuzz::preparedProduct<nq::wave::WaveProcessor>();
    return 0;
}

NQ_FUZZ_TARGET { return nq::fuzz::fuzzProductState<nq::wave::WaveProcessor> (data, size); }
