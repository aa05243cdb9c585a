#pragma once

#include "nq/core/Error.h"

#include <expected>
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
    std::string name; // short label, such as "Ra"
    double minimum = 0.0;
    double maximum = 0.0;
    bool editable = true;
    std::function<double (const AmpModel&)> valueOf; // reads the part's value from a model
    std::function<void (AmpModel&, double)> assign; // writes an accepted value into a model
};

/** The circuit of one amp channel or pedal as the circuit views show it. */
struct Description
{
    std::string title;
    std::string subtitle;
    std::vector<Component> parts;
};

/** The editable parts of one channel of an amp; `coupled` tells whether the coupled power stage plays. */
Description describe (const AmpModel& model, int channel, bool coupled);

/** A part's value in one channel of a model; 0 when the channel has no such part. */
double read (const AmpModel& model, int channel, const std::string& partId);

/** Writes a part's value into one channel of a model; on failure the model is unchanged. */
std::expected<void, core::Error> write (AmpModel& model, int channel, const std::string& partId, double value);

/** The channel a part id belongs to: the number after "ch" up to the first "." (0 when it does not
    begin with a number); -1 for parts that all channels share. */
int channelOf (const std::string& partId);
} // namespace nq::ampsim::schematic
