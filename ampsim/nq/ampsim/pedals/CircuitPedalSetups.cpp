#include "nq/ampsim/pedals/CircuitPedalModule.h"

namespace nq::ampsim
{
// The families in the pool's order; every call returns a new record.

CircuitPedalModule::Setup CircuitPedalModule::overdriveSetup()
{
    return { "overdrive", "Overdrive", "Circuit-simulated overdrive pedal" };
}

CircuitPedalModule::Setup CircuitPedalModule::distortionSetup()
{
    return { "distortion", "Distortion", "Circuit-simulated distortion pedal" };
}

CircuitPedalModule::Setup CircuitPedalModule::fuzzSetup()
{
    return { "fuzz", "Fuzz", "Circuit-simulated fuzz pedal" };
}

CircuitPedalModule::Setup CircuitPedalModule::muffSetup()
{
    return { "muff", "Muff", "Circuit-simulated muff fuzz pedal" };
}

CircuitPedalModule::Setup CircuitPedalModule::vintagePhaserSetup()
{
    return { "vintage-phaser", "Vintage Phaser", "Circuit-simulated vintage phaser pedal" };
}

CircuitPedalModule::Setup CircuitPedalModule::tremoloSetup()
{
    return { "tremolo", "Tremolo", "Circuit-simulated tremolo pedal" };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageCompSetup()
{
    return { "vintage-comp", "Vintage Compressor", "Circuit-simulated vintage compressor pedal" };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageChorusSetup()
{
    return { "vintage-chorus", "Vintage Chorus", "Circuit-simulated vintage chorus pedal" };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageFlangerSetup()
{
    return { "vintage-flanger", "Vintage Flanger", "Circuit-simulated vintage flanger pedal" };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageDelaySetup()
{
    return { "vintage-delay", "Vintage Delay", "Circuit-simulated vintage delay pedal" };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageOctaveSetup()
{
    return { "vintage-octave", "Vintage Octave", "Circuit-simulated vintage octave pedal" };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageVibeSetup()
{
    return { "vintage-vibe", "Vintage Vibe", "Circuit-simulated vintage vibe pedal" };
}
} // namespace nq::ampsim
