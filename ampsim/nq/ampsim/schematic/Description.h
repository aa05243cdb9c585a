#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nq::ampsim
{
struct AmpModel;
}

namespace nq::ampsim::schematic
{
/** One editable part of a circuit description. */
struct Component
{
    std::string id;
    double value = 0.0; // current value
    double factoryValue = 0.0; // value of the unedited circuit
    bool changed = false;
    std::function<double (const AmpModel&)> valueOf; // reads the part's value from a model
};

/** The circuit of one amp channel or pedal as the circuit views show it. */
struct Description
{
    std::string title;
    std::string subtitle;
    std::vector<Component> parts;
};

/** The channel a part id belongs to: the number after "ch" up to the first "." (0 when it does not
    begin with a number); -1 for parts that all channels share. */
int channelOf (const std::string& partId);
} // namespace nq::ampsim::schematic
