// Brasko's circuit records: the amplifier, cabinet, speaker, microphone and circuit-pedal records as
// the rig reads its built-in and user records, and bare circuit netlists, which are checked, prepared
// and run for a few samples. The first byte picks the kind; the rest is the record's JSON text.
#include "FuzzSupport.h"

#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/cab/CabRecords.h"
#include "nq/ampsim/pedals/CircuitPedal.h"

#include "nq/dsp/circuit/NetlistReader.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <array>

NQ_FUZZ_TARGET
{
    nq::fuzz::setUp();
    if (size == 0)
        return 0;
    const auto text = nq::fuzz::textOf (data, size, 1);
    const auto json = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    switch (data[0] % 6)
    {
        case 0: nq::ampsim::AmpModel::fromJson (json); break;
        case 1: nq::ampsim::CabModel::fromJson (json); break;
        case 2:
            if (const auto speaker = nq::ampsim::SpeakerModel::fromJson (json); speaker.has_value())
                nq::ampsim::toSpec (*speaker);
            break;
        case 3: nq::ampsim::MicModel::fromJson (json); break;
        case 4: nq::ampsim::readCircuitPedal (text); break;
        default:
            if (auto topology = nq::dsp::circuit::readNetlist (text); topology.has_value())
            {
                nq::dsp::circuit::NonlinearCircuit circuit;
                circuit.prepare (48000.0, std::move (*topology));
                const std::array<double, 4> inputs { 0.5, -0.25, 0.1, 0.0 };
                circuit.setControl (0, 0.7);
                for (int i = 0; i < 16; ++i)
                    circuit.process (inputs);
            }
            break;
    }
    return 0;
}
