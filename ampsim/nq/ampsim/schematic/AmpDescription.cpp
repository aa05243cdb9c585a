// An amplifier channel as a circuit description: the sections from the input to the speaker, and the
// read and write of one part value through them.
#include "nq/ampsim/schematic/AmpBuilder.h"

#include "nq/plugins/i18n/Format.h"

#include <algorithm>

namespace nq::ampsim::schematic
{
using plugins::i18n::format;

// fromUTF8 is needed because the sign takes two bytes, while juce::String's plain char constructor
// expects ASCII. The extern declaration in the header gives this constant external linkage.
const juce::String ohm = juce::String::fromUTF8 ("\xce\xa9");

// The limits rise, so the first match decides: a mu of 60 passes 30 and 50 and gives "12AT7", and
// exactly 80 gives "12AX7". The pentode flag is tested first, so mu does not matter for a pentode.
juce::String tubeNameFor (const dsp::nonlinear::TriodeParameters& tube)
{
    if (tube.pentode)
        return "EF86";
    if (tube.mu < 30.0)
        return "12AU7";
    if (tube.mu < 50.0)
        return "12AY7";
    if (tube.mu < 80.0)
        return "12AT7";
    return "12AX7";
}

// Picks the driver list for a negative channel, else the channel's own list, and returns null when
// either index is out of range. The pointer leads into a vector of the model, so it must not be
// kept once that list changes.
AmpModel::Stage* StageRef::in (AmpModel& model) const
{
    std::vector<AmpModel::Stage>* list = nullptr;
    if (channel < 0)
        list = &model.driverStages;
    else if (channel < (int)model.channels.size())
        list = &model.channels[(size_t)channel].stages;
    return list != nullptr && stage >= 0 && stage < (int)list->size() ? &(*list)[(size_t)stage] : nullptr;
}

// Shares the lookup of the other overload. The cast is harmless because the lookup writes nothing
// and the result is const again.
const AmpModel::Stage* StageRef::in (const AmpModel& model) const { return in (const_cast<AmpModel&> (model)); }

const std::vector<AmpModel::Stage>* StageRef::listIn (const AmpModel& model) const
{
    // Checks the channel only; the stage index may still lie outside the returned list.
    if (channel < 0)
        return &model.driverStages;
    return channel < (int)model.channels.size() ? &model.channels[(size_t)channel].stages : nullptr;
}

// Keeps a reference to the model, which must therefore outlive the builder.
Builder::Builder (const AmpModel& m, int c, bool coupledEngine) : model (m), channel (c), coupled (coupledEngine) {}

void Builder::beginSection (const juce::String& id, Section::Type type, const juce::String& title,
                            const juce::String& subtitle)
{
    description.sections.push_back ({ id, type, title, subtitle, {} });
}

Component& Builder::add (Component component)
{
    // Parts go into the section opened last, so beginSection must have run before the first add;
    // back() on an empty list is undefined.
    auto& section = description.sections.back();
    component.section = section.id;
    // The index is taken before the push, so it is the new part's own position: with seven parts
    // present it is 7.
    section.components.push_back ((int)description.components.size());
    description.components.push_back (std::move (component));
    // The reference holds until the next add, which may move the whole list. Fill in extra fields
    // at once, as addPower does with the note.
    return description.components.back();
}

Component& Builder::addNumber (const juce::String& id, const juce::String& name, const juce::String& role, Kind kind,
                               Place place, const juce::String& unit, double minimum, double maximum, Getter get,
                               Setter set, const juce::String& help)
{
    Component c;
    c.id = id;
    c.name = name;
    c.role = role;
    c.kind = kind;
    c.place = place;
    c.unit = unit;
    c.minimum = minimum;
    c.maximum = maximum;
    c.get = std::move (get);
    c.set = std::move (set);
    c.help = help;
    return add (std::move (c));
}

namespace
{
int currentPowerTubeIndex (const AmpModel& m)
{
    const auto& tubes = AmpModel::powerTubes();
    // Resolves the model's name to its table entry first, so that the comparison below uses the
    // table's own spelling. Without a match the index is 0.
    const auto& name = AmpModel::powerTubeForName (m.powerTube).name;
    for (size_t i = 0; i < tubes.size(); ++i)
        if (tubes[i].name == name)
            return (int)i;
    return 0;
}

void setPowerTube (AmpModel& m, double value)
{
    const auto& tubes = AmpModel::powerTubes();
    // Rounds and then clamps, so in a table of four types 2.6 selects index 3 and so does 9.
    const auto index = std::clamp (juce::roundToInt (value), 0, (int)tubes.size() - 1);
    const auto& entry = tubes[(size_t)index];
    const auto& current = AmpModel::powerTubeForName (m.powerTube);
    // Choosing the type already fitted changes nothing, so a bias set by hand survives.
    if (entry.name == current.name)
        return;
    auto& stage = m.powerAmp.powerStage;
    // Tube curves, idle current and name change; plate voltage, screen voltage and load stay. A
    // stage idling at 0.030 A where its type's usual value is 0.040 A keeps the factor 0.75, so a
    // new type with 0.060 A gets 0.045 A. If either old value is not above zero, the new type's
    // usual current is taken as it is.
    stage.tube = entry.parameters;
    // Re-biased as a technician would: the new type at the same relative idle current.
    stage.idleAmps = stage.idleAmps > 0.0 && current.idleAmps > 0.0
                         ? entry.idleAmps * (stage.idleAmps / current.idleAmps)
                         : entry.idleAmps;
    m.powerTube = entry.name;
}
} // namespace

void Builder::addPower()
{
    const auto& stage = model.powerAmp.powerStage;
    // Without a tube type the section has a single part, and the early return means that pa.tube,
    // the bias and the voltages do not exist for this model. Writing them then fails as not found.
    if (model.powerTube.isEmpty())
    {
        beginSection ("pa", Section::Type::powerAmp, juce::translate ("Power tubes"),
                      juce::translate ("Normalised model without tube curves"));
        addNumber (
            "pa.swing", "PA", juce::translate ("Full drive voltage"), Kind::setting, Place::none, "V", 5.0, 120.0,
            [] (const AmpModel& m) { return m.powerAmp.fullSwingVolts; },
            [] (AmpModel& m, double v) { m.powerAmp.fullSwingVolts = v; },
            juce::translate ("Grid voltage at which the power amp is fully driven."))
            .note = juce::translate ("This amp has no power tube type in its record: the power amp is a "
                                     "normalised saturation, so there is no tube to swap.");
        return;
    }

    const bool singleEnded = stage.topology == 1;
    // A count of zero is treated as one tube per side. Two per side make four tubes in push-pull
    // but two when single-ended.
    const int perSide = std::max (1, stage.tubesPerSide);
    const int count = singleEnded ? perSide : 2 * perSide;
    beginSection (
        "pa", Section::Type::powerAmp, juce::translate ("Power tubes"),
        format (juce::translate (singleEnded ? "{count} x {tube}, single-ended" : "{count} x {tube}, push-pull"),
                { { "count", juce::String (count) }, { "tube", model.powerTube } }));

    const auto& tubes = AmpModel::powerTubes();
    const bool isEl84 = AmpModel::powerTubeForName (model.powerTube).name.equalsIgnoreCase ("EL84");
    Component tube;
    tube.id = "pa.tube";
    tube.name = model.powerTube;
    tube.role = juce::translate ("Power tubes");
    tube.kind = Kind::powerTube;
    tube.place = Place::tube;
    tube.count = count;
    tube.minimum = 0.0;
    // The part's value is an index into the tube table, so four types give the range 0 to 3.
    // Choices must stay in table order, because the getter and setter use the same index.
    tube.maximum = (double)tubes.size() - 1.0;
    for (const auto& entry : tubes)
    {
        const bool entryIsEl84 = entry.name.equalsIgnoreCase ("EL84");
        // Each type adds one entry to the choices, the details and the warnings. write looks up
        // the warning by the choice's index, so a skipped entry would shift all that follow.
        tube.choices.add (entry.name);
        tube.choiceDetails.add (format (
            juce::translate ("{socket} socket, about {volts} V at the plate, {load} per pair{model}"),
            { { "socket", juce::translate (entryIsEl84 ? "Noval" : "Octal") },
              { "volts", juce::String (juce::roundToInt (entry.typicalPlateVolts)) },
              { "load", formatValue (entry.loadOhms, ohm) },
              { "model", entry.curvesMeasured ? juce::String() : ", " + juce::translate ("curves approximated") } }));
        // An empty warning marks a type that fits. Any text makes write refuse the choice, so EL84
        // cannot be exchanged for another type through it, nor the other way round.
        if (entryIsEl84 == isEl84)
            tube.choiceWarnings.add ({});
        else if (entryIsEl84)
            tube.choiceWarnings.add (
                juce::translate ("EL84 has a nine-pin Noval base and stands at most about 350 V: it "
                                 "does not fit this octal socket and supply."));
        else
            tube.choiceWarnings.add (juce::translate (
                "This amp has nine-pin Noval sockets and the supply of an EL84: an octal tube does not fit."));
    }
    // The functions read the model they are handed and capture nothing, so they work on a copy and
    // after the builder is gone.
    tube.get = [] (const AmpModel& m) { return (double)currentPowerTubeIndex (m); };
    tube.set = setPowerTube;
    tube.help = juce::translate ("All power tubes are swapped together and re-biased to the usual idle "
                                 "current of the new type, as a technician would do.");
    add (std::move (tube));

    // A stage with an idle current gets pa.idle, any other gets pa.bias; the two do not appear
    // together. The minimum of 0.005 keeps a value set through write above zero, so the part does
    // not vanish after an edit. Fitting a new tube can bring a voltage-biased stage over to
    // pa.idle, since setPowerTube sets an idle current.
    if (stage.idleAmps > 0.0)
        addNumber (
            "pa.idle", "Bias", juce::translate ("Idle current per tube"), Kind::setting, Place::none, "A", 0.005, 0.09,
            [] (const AmpModel& m) { return m.powerAmp.powerStage.idleAmps; },
            [] (AmpModel& m, double v) { m.powerAmp.powerStage.idleAmps = v; },
            juce::translate ("Bias setting. Lower (colder): more crossover distortion, harder edge; "
                             "higher (hotter): smoother, earlier compression."));
    else
        addNumber (
            "pa.bias", "Bias", juce::translate ("Bias voltage (negative)"), Kind::setting, Place::none, "V", 5.0, 90.0,
            [] (const AmpModel& m) { return m.powerAmp.powerStage.biasVolts; },
            [] (AmpModel& m, double v) { m.powerAmp.powerStage.biasVolts = v; },
            juce::translate ("Negative grid voltage. Larger (colder): more crossover distortion; "
                             "smaller (hotter): smoother, earlier compression."));
    addNumber (
        "pa.vb", "B+", juce::translate ("Plate voltage"), Kind::supply, Place::supply, "V", 200.0, 600.0,
        [] (const AmpModel& m) { return m.powerAmp.powerStage.plateVolts; },
        [] (AmpModel& m, double v) { m.powerAmp.powerStage.plateVolts = v; },
        juce::translate ("Voltage at the transformer's centre tap. Higher: more power and headroom, harder clipping."));
    addNumber (
        "pa.vg2", "Ug2", juce::translate ("Screen grid voltage"), Kind::supply, Place::screen, "V", 150.0, 600.0,
        [] (const AmpModel& m) { return m.powerAmp.powerStage.screenVolts; },
        [] (AmpModel& m, double v) { m.powerAmp.powerStage.screenVolts = v; },
        juce::translate (
            "Sets how much current the tubes can deliver. Lower: less power, earlier and softer saturation."));
}

void Builder::addTransformer (const AmpModel::Channel& record)
{
    beginSection ("ot", Section::Type::transformer, juce::translate ("Output transformer"),
                  juce::translate ("With negative feedback"));
    // The load belongs to the tube stage, so a model without a tube type has no such part.
    if (model.powerTube.isNotEmpty())
        addNumber (
            "ot.raa", "Raa", juce::translate ("Primary impedance"), Kind::transformer, Place::none, ohm, 1000.0,
            12000.0, [] (const AmpModel& m) { return m.powerAmp.powerStage.plateLoadOhms; },
            [] (AmpModel& m, double v) { m.powerAmp.powerStage.plateLoadOhms = v; },
            juce::translate ("Load the tubes see through the transformer. Lower: more current, more "
                             "power, harder; higher: earlier, softer saturation."));
    addNumber (
        "ot.low", "Lp", juce::translate ("Low corner of the transformer"), Kind::transformer, Place::none, "Hz", 10.0,
        200.0, [] (const AmpModel& m) { return m.powerAmp.transformerLowHz; },
        [] (AmpModel& m, double v) { m.powerAmp.transformerLowHz = v; },
        juce::translate (
            "From the primary inductance: a small transformer loses bass earlier. Higher: thinner, tighter low end."));
    // This range starts at 2000 Hz and the low corner's ends at 200 Hz, so values set through
    // write cannot cross.
    addNumber (
        "ot.high", "Ls", juce::translate ("High corner of the transformer"), Kind::transformer, Place::none, "Hz",
        2000.0, 20000.0, [] (const AmpModel& m) { return m.powerAmp.transformerHighHz; },
        [] (AmpModel& m, double v) { m.powerAmp.transformerHighHz = v; },
        juce::translate ("From leakage inductance and winding capacitance. Lower: darker, smoother top end."));

    const auto feedbackHelp = juce::translate ("From the speaker output back to the phase inverter. More: cleaner, "
                                               "tighter, flatter; none: raw, loose, the speaker's resonance comes "
                                               "through.");
    // A local copy for the functions below. Capturing the member would capture the builder itself,
    // which no longer exists when they run.
    const int c = channel;
    // A negative value means that the channel has no feedback setting of its own, and the amp-wide
    // one is offered instead. For channel 1, 6 dB gives the part "ch1.nfb" and -1 gives "ot.nfb";
    // 0 still counts as the channel's own. As the minimum is 0, an edit through write cannot
    // switch between them.
    if (record.feedbackDb >= 0.0)
        addNumber (
            "ch" + juce::String (c) + ".nfb", "NFB", juce::translate ("Negative feedback"), Kind::setting, Place::none,
            "dB", 0.0, 30.0,
            [c] (const AmpModel& m) { return c < (int)m.channels.size() ? m.channels[(size_t)c].feedbackDb : 0.0; },
            [c] (AmpModel& m, double v)
            {
                // The function may be given a model with fewer channels than the one described, so
                // the index is checked again.
                if (c < (int)m.channels.size())
                    m.channels[(size_t)c].feedbackDb = v;
            },
            feedbackHelp);
    else
        addNumber (
            "ot.nfb", "NFB", juce::translate ("Negative feedback"), Kind::setting, Place::none, "dB", 0.0, 30.0,
            [] (const AmpModel& m) { return m.powerAmp.feedbackDb; },
            [] (AmpModel& m, double v) { m.powerAmp.feedbackDb = v; }, feedbackHelp);
}

Description describe (const AmpModel& model, int channel, bool coupled)
{
    if (model.channels.empty())
        return {};
    // An out-of-range channel is clamped, not refused: 5 on a two-channel amp describes channel 1.
    // The empty check above must come first, as clamp needs an upper bound that is not below the
    // lower.
    const int c = std::clamp (channel, 0, (int)model.channels.size() - 1);
    const auto& record = model.channels[(size_t)c];
    Builder builder (model, c, coupled);

    builder.beginSection ("in", Section::Type::terminal, juce::translate ("Input"), juce::translate ("Guitar"));
    const int n = (int)record.stages.size();
    // A negative position puts the tone stack after the last stage: with three stages that is
    // index 2.
    const int tonePosition = record.toneStackAfterStage < 0 ? n - 1 : record.toneStackAfterStage;
    for (int j = 0; j < n; ++j)
    {
        builder.addStage ({ c, j }, "V" + juce::String (j + 1),
                          juce::translate (j == 0 ? "Input stage" : "Gain stage"));
        // Gain comes before tone when both follow the same stage. A gain position outside the
        // stage list adds no gain section.
        if (j == record.gainAfterStage)
            builder.addGain (record);
        if (record.hasToneStack && j == tonePosition)
            builder.addTone (record);
    }
    if (model.controls.master)
        builder.beginSection ("master", Section::Type::master, juce::translate ("Master"),
                              juce::translate ("Volume into the power amp"));
    const int d = (int)model.driverStages.size();
    // Channel -1 makes StageRef look in the driver list. Tube numbers run on: three preamp stages
    // and one driver give V1 to V4, and the inverter gets number 5.
    for (int j = 0; j < d; ++j)
        builder.addStage ({ -1, j }, "V" + juce::String (n + j + 1), juce::translate ("Driver stage"));
    builder.addInverter (n + d + 1);
    builder.addPower();
    builder.addSupply();
    builder.addTransformer (record);
    builder.beginSection ("load", Section::Type::load, juce::translate ("Speaker"),
                          juce::translate ("Set at the cab in the rig"));
    return builder.take();
}

double read (const AmpModel& model, int channel, const juce::String& partId)
{
    // The description must stay in a named local, because part points into it.
    const auto description = describe (model, channel, true);
    const auto* part = description.find (partId);
    // An unknown part and a part without a getter both read as 0, which callers cannot tell from a
    // real zero.
    return part != nullptr && part->get ? part->get (model) : 0.0;
}

// Finds the part in a fresh description and checks the value against it before calling its setter.
// Each refusal returns before that call, so a failed write leaves the model unchanged.
core::Result<void> write (AmpModel& model, int channel, const juce::String& partId, double value)
{
    // Described for the coupled engine, so every part any engine uses can be written.
    const auto description = describe (model, channel, true);
    const auto* part = description.find (partId);
    if (part == nullptr || !part->set)
        return core::fail (core::ErrorCode::notFound, juce::translate ("This circuit has no such part").toStdString());
    // Must come before the range test: NaN compares false with both limits and would pass it.
    // Rounding to a choice index also needs a finite number.
    if (!std::isfinite (value))
        return core::fail (core::ErrorCode::invalidRequest, juce::translate ("Not a number").toStdString());
    if (!part->choices.isEmpty())
    {
        const auto index = juce::roundToInt (value); // halves to the even neighbour
        if (index < 0 || index >= part->choices.size())
            return core::fail (core::ErrorCode::invalidRequest, juce::translate ("No such choice").toStdString());
        if (const auto& warning = part->choiceWarnings[index]; warning.isNotEmpty())
            return core::fail (core::ErrorCode::invalidRequest, warning.toStdString());
        // Passes the checked index, not the raw value, so 1.6 reaches the setter as 2.
        part->set (model, (double)index);
        return {};
    }
    // The limits themselves are allowed, and values beyond them are refused, not clamped: the
    // plate voltage accepts 600 but not 601.
    if (value < part->minimum || value > part->maximum)
        return outOfRange (part->name, part->minimum, part->maximum, part->unit);
    part->set (model, value);
    return {};
}
} // namespace nq::ampsim::schematic
