#pragma once

#include "nq/ampsim/power/PowerStageSpec.h"

#include "nq/dsp/nonlinear/PowerSupplyDesign.h"

namespace nq::ampsim
{
/** The rectifier the coupled power stage models for an amp: the tube/silicon switch when the amp has
    one, else the record's rectifier name (any case), else a tube rectifier for amps that sag. The
    schematic views show the same choice. */
dsp::nonlinear::RectifierType rectifierFor (const PowerStageSpec& spec);
} // namespace nq::ampsim
