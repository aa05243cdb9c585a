#pragma once

// The builders' catalogues and document makers, kept apart from the compilers so a program can lend
// compilers of its own (CircuitBuilders) beside these.
#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/builders/PedalCircuit.h"
