// Kettavo's plug-in state, as a host restores it.
#include "ProductStateFuzz.h"

#include "nq/drums/DrumsProcessor.h"

NQ_FUZZ_INITIALISE
{
    nq::fuzz::preparedProduct<nq::drums::DrumsProcessor>();
    return 0;
}

NQ_FUZZ_TARGET { return nq::fuzz::fuzzProductState<nq::drums::DrumsProcessor> (data, size); }
