#pragma once

#include "nq/dsp/circuit/NonlinearCircuit.h"
#include "nq/dsp/circuit/Topology.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nq::ampsim
{
/**
    The bias of an LFO's OTAs at control rate. An OTA whose bias pin (a junction to ground) reaches
    the rest of its circuit through one resistor alone draws a current set by the voltage at that
    resistor's far end, which the LFO moves over milliseconds. Solved there at the start of each knob
    chunk and taken on along the line through the last two solves to the chunk's middle (so that it
    neither lags the LFO nor steps behind it), the OTA takes it as an external bias, and each sample's
    solve has one port less per OTA (its input pair alone) and no exponential of the pin.

    takeOver runs on the message thread (allocates); update runs on the audio thread and neither
    allocates nor locks.
*/
class HeldOtaBias
{
public:
    /** Turns the netlist's self-biased OTAs into externally biased ones and notes how to bias them,
        where every OTA of the netlist is so wired; false (the netlist as it was) otherwise. */
    bool takeOver (dsp::circuit::Topology& netlist);

    bool isActive() const noexcept { return !pins.empty(); }

    /** Before a run of `samples` samples: solves each noted pin at the circuit's node voltages now
        (the last sample's) and sets its OTA's bias for the run, where the line through this solve
        and the last one stands at the run's middle. */
    void update (dsp::circuit::NonlinearCircuit& circuit, int samples) noexcept;

    /** Forgets the pins' last voltages (the next update starts its solves afresh). */
    void reset() noexcept;

private:
    struct Pin
    {
        std::int32_t feed = 0; // the node at the resistor's far end
        double siemens = 0.0; // the resistor's
        double is = 0.0, inverseThermal = 0.0; // the pin's junction
        double volts = 0.0; // its last solve
        double bias = 0.0; // the bias its last solve gave
        double given = 0.0; // the bias its OTA takes for the run
        int same = -1; // an earlier pin wired and made alike, whose solve it takes (-1: none)
    };
    std::vector<Pin> pins; // per OTA, in element order
    int lastSamples = 0; // the run the last update was for
    bool solved = false; // whether an update since the last reset gave each pin its bias
};
} // namespace nq::ampsim
