// The amp's editable parts as the circuit views name them: per preamp stage its plate and cathode
// resistors and supply, the power amp's plate voltage, the negative feedback and the supply sag. A
// narrow set that the circuit views widen to the whole circuit.
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/schematic/Description.h"

#include "nq/plugins/i18n/Format.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim::schematic
{
namespace
{
using Getter = std::function<double (const AmpModel&)>;
using Setter = std::function<void (AmpModel&, double)>;

// The limits are stored with the part and are not applied here: set writes whatever it is given,
// and write() does the range check before it calls it.
void addPart (Description& description, juce::String id, juce::String name, double minimum, double maximum,
              Getter get, Setter set, bool editable = true)
{
    Component part;
    part.id = std::move (id);
    part.name = std::move (name);
    part.minimum = minimum;
    part.maximum = maximum;
    part.editable = editable;
    part.get = std::move (get);
    part.set = std::move (set);
    description.components.push_back (std::move (part));
}

/** The stage a part refers to, found again in whichever model it is given. */
AmpModel::Stage* stageIn (AmpModel& model, int channel, int stage)
{
    // The getters and setters keep indices and may run on a model with fewer channels or stages
    // than the one described, so both indices are checked on each call. Null means that the stage
    // does not exist there.
    if (channel < 0 || channel >= (int)model.channels.size())
        return nullptr;
    auto& stages = model.channels[(size_t)channel].stages;
    return stage >= 0 && stage < (int)stages.size() ? &stages[(size_t)stage] : nullptr;
}

// The cast selects the overload above; without it this function would call itself without end. The
// lookup changes nothing, and the result goes back to const.
const AmpModel::Stage* stageIn (const AmpModel& model, int channel, int stage)
{
    return stageIn (const_cast<AmpModel&> (model), channel, stage);
}

void addStageParts (Description& description, int channel, int stage)
{
    // Channel 0, stage 1 gives "ch0.s1", so its plate resistor has the id "ch0.s1.ra".
    const auto prefix = "ch" + juce::String (channel) + ".s" + juce::String (stage);
    using Field = double dsp::nonlinear::TriodeStageDesign::*;
    struct Row
    {
        const char* suffix;
        const char* name;
        double minimum, maximum;
        Field field;
    };
    for (const auto& row : { Row { ".ra", "Ra", 10000.0, 1000000.0, &dsp::nonlinear::TriodeStageDesign::plateResistorOhms },
                             Row { ".rk", "Rk", 100.0, 100000.0, &dsp::nonlinear::TriodeStageDesign::cathodeResistorOhms },
                             Row { ".vb", "B+", 100.0, 500.0, &dsp::nonlinear::TriodeStageDesign::supplyVolts } })
    {
        // Copied out of the row so that the lambdas carry just the member pointer and the two
        // indices, and hold nothing that points into the table or the model.
        const auto field = row.field;
        addPart (
            description, prefix + row.suffix, row.name, row.minimum, row.maximum,
            [=] (const AmpModel& m)
            {
                const auto* s = stageIn (m, channel, stage);
                return s != nullptr ? s->design.*field : 0.0;
            },
            [=] (AmpModel& m, double v)
            {
                if (auto* s = stageIn (m, channel, stage))
                    s->design.*field = v;
            });
    }
}
/** A range limit as people write it: whole numbers without an exponent. */
juce::String limitText (double value)
{
    // 10000.0 becomes "10000" and 0.5 stays "0.5". The bound of 1e15 keeps the cast within the
    // 64-bit range and sends infinity to the floating-point branch.
    return value == std::floor (value) && std::abs (value) < 1e15 ? juce::String ((juce::int64)value) : juce::String (value);
}
} // namespace

// The parts hold accessors, not values, so a description can be applied to another model too. The
// coupled flag changes nothing but whether the sag is editable. A model without channels gives an
// empty description.
Description describe (const AmpModel& model, int channel, bool coupled)
{
    Description description;
    if (model.channels.empty())
        return description;
    // With three channels, 7 becomes 2 and -1 becomes 0. The ids below carry the clamped index, so
    // a part asked for as "ch7.s0.ra" is not found there.
    const int c = std::clamp (channel, 0, (int)model.channels.size() - 1);
    for (int j = 0; j < (int)model.channels[(size_t)c].stages.size(); ++j)
        addStageParts (description, c, j);

    addPart (
        description, "pa.vb", "B+", 200.0, 600.0, [] (const AmpModel& m)
        { return m.powerAmp.powerStage.plateVolts; },
        [] (AmpModel& m, double v)
        { m.powerAmp.powerStage.plateVolts = v; });

    // The feedback part is the channel's own amount when it has one, else the amp's.
    if (model.channels[(size_t)c].feedbackDb >= 0.0)
        addPart (
            description, "ch" + juce::String (c) + ".nfb", "NFB", 0.0, 30.0,
            [c] (const AmpModel& m)
            { return c < (int)m.channels.size() ? m.channels[(size_t)c].feedbackDb : 0.0; },
            [c] (AmpModel& m, double v)
            {
                // The clamp has already ruled out a negative index; the upper end is checked again
                // because the model passed in may have fewer channels.
                if (c < (int)m.channels.size())
                    m.channels[(size_t)c].feedbackDb = v;
            });
    else
        addPart (
            description, "ot.nfb", "NFB", 0.0, 30.0, [] (const AmpModel& m)
            { return m.powerAmp.feedbackDb; },
            [] (AmpModel& m, double v)
            { m.powerAmp.feedbackDb = v; });

    addPart (
        description, "psu.sag", "Sag", 0.0, 1.0, [] (const AmpModel& m)
        { return m.powerAmp.sagAmount; },
        [] (AmpModel& m, double v)
        { m.powerAmp.sagAmount = v; },
        !coupled);
    return description;
}

// An unknown id gives 0.0, the same as a part whose value is zero.
double read (const AmpModel& model, int channel, const juce::String& partId)
{
    // Binding to the member of the returned description keeps the whole temporary alive for the
    // length of the loop.
    for (const auto& part : describe (model, channel, true).components)
        if (part.id == partId)
            return part.get (model);
    return 0.0;
}

// The part is looked up first, then the value is checked, then it is stored, so a failed call
// leaves the model as it was.
std::expected<void, core::Error> write (AmpModel& model, int channel, const juce::String& partId, double value)
{
    for (const auto& part : describe (model, channel, false).components)
    {
        if (part.id != partId)
            continue;
        // This has to come before the range test: NaN compares false with both limits and would
        // pass it.
        if (!std::isfinite (value))
            return core::fail (core::ErrorCode::invalidRequest, juce::translate ("Not a number").toStdString());
        // Both limits are allowed values: a plate resistor of 10000 is accepted, 9999 is refused.
        if (value < part.minimum || value > part.maximum)
            return core::fail (core::ErrorCode::invalidRequest,
                               plugins::i18n::format (juce::translate ("{name} must be between {minimum} and {maximum}"),
                                                      { { "name", part.name },
                                                        { "minimum", limitText (part.minimum) },
                                                        { "maximum", limitText (part.maximum) } })
                                   .toStdString());
        part.set (model, value);
        return {};
    }
    // Reached for an unknown id, for a part of a channel other than the clamped one and for a
    // model without channels.
    return core::fail (core::ErrorCode::notFound, juce::translate ("This circuit has no such part").toStdString());
}
} // namespace nq::ampsim::schematic
