// The phase inverter and the power supply of an amplifier description: parts shared by every channel.
#include "nq/ampsim/schematic/AmpBuilder.h"

#include "nq/ampsim/power/RectifierChoice.h"
#include "nq/dsp/nonlinear/TriodeStage.h"

namespace nq::ampsim::schematic
{
namespace
{
/** The pair's gain drives the power tubes: it follows every change of the pair. */
void updateDriverGain (AmpModel& m)
{
    // The two outputs of the pair have different gains, and the model takes their mean: 30 and 26
    // would give 28. It has to run after the new part or tube is stored, since it reads both from
    // the model.
    const auto point = dsp::nonlinear::TriodeStage::longTailedPair (m.powerAmp.phaseInverter, m.powerAmp.inverterTube);
    m.powerAmp.driverGain = 0.5 * (point.drivenGain + point.otherGain);
}

// Accessors for one field of the pair. The setter refreshes the driver gain as well; a bare field
// write would leave the power tubes driven with the gain of the old parts.
template <typename Field>
std::pair<Getter, Setter> pairField (Field field)
{
    return { [field] (const AmpModel& m) { return m.powerAmp.phaseInverter.*field; },
             [field] (AmpModel& m, double v)
             {
                 m.powerAmp.phaseInverter.*field = v;
                 updateDriverGain (m);
             } };
}

// The index is the value of the rectifier part, so the order must match the choices and details in
// addSupply. Entry 0 is empty and stands for no explicit choice.
const char* const rectifierNames[] = { "", "silicon", "GZ34", "5U4GB", "5Y3GT" };

/** The supply the coupled power stage builds when no override is set, switch taken as tube. */
dsp::nonlinear::PowerSupplyDesign referenceSupply (const AmpModel& m)
{
    // Supplies the values shown for the winding and the reservoir while the model holds none of
    // its own. The amp's design, rectifier name and power tube go in, so the result follows a
    // change to any of them.
    PowerStageSpec spec;
    spec.design = m.powerAmp;
    // With a switch on the panel there is no single rectifier to show, so the tube position is
    // assumed. Otherwise the spec's own default stays in place.
    if (m.controls.rectifier)
        spec.tubeRectifier = true;
    spec.rectifier = m.rectifier.toStdString();
    spec.powerTube = m.powerTube.toStdString();
    return dsp::nonlinear::PowerSupplyDesign::forRectifier (rectifierFor (spec));
}
} // namespace

// Builds one of two forms: a single gain value when the model has no parts for the pair, or the
// tube with its resistors and supply. The input resistors come before that split, so they can
// appear in both.
void Builder::addInverter (int tubeNumber)
{
    const bool pair = model.powerAmp.hasPhaseInverter;
    beginSection ("pi", Section::Type::inverter, juce::translate ("Phase inverter"),
                  juce::translate (pair ? "Long-tailed pair" : "Computed as a gain factor"));
    using Divider = dsp::filters::DividerComponents;
    // This network belongs to the amp, not to a stage, so there is nothing to look up and no
    // missing case. It sits before the pair and does not enter the driver gain.
    const auto networkField = [] (double Divider::*field) -> std::pair<Getter, Setter>
    {
        return { [field] (const AmpModel& m) { return m.inverterInputNetwork.*field; },
                 [field] (AmpModel& m, double v) { m.inverterInputNetwork.*field = v; } };
    };
    // The series resistor decides for both: without it the resistor to ground is not listed
    // either.
    if (model.inverterInputNetwork.seriesOhms > 0.0)
    {
        auto rs = networkField (&Divider::seriesOhms);
        addNumber (
            "pi.net.rs", "Rs", juce::translate ("Series resistor"), Kind::resistor, Place::seriesResistor, ohm, 1000.0,
            1e7, rs.first, rs.second,
            juce::translate ("Mixing resistor before the phase inverter. Larger: less level into the power amp."));
        auto rp = networkField (&Divider::shuntOhms);
        addNumber ("pi.net.rp", "Rp", juce::translate ("Resistor to ground"), Kind::resistor, Place::shuntResistor, ohm,
                   10000.0, 1e7, rp.first, rp.second,
                   juce::translate ("Load of the mixing resistors. Smaller: less level into the power amp."));
    }
    // Here the driver gain is a free value from 2 to 80. With a pair it is computed from the parts
    // and would be overwritten by the next change, so it is not offered there; the early return
    // keeps the two forms apart.
    if (!pair)
    {
        addNumber (
            "pi.gain", "PI", juce::translate ("Gain of the phase inverter"), Kind::setting, Place::none, {}, 2.0, 80.0,
            [] (const AmpModel& m) { return m.powerAmp.driverGain; },
            [] (AmpModel& m, double v) { m.powerAmp.driverGain = v; },
            juce::translate (
                "How hard the phase inverter drives the power tubes. Higher: the power amp clips earlier."))
            .note = juce::translate ("This amp's record has no parts for the phase inverter: it is computed "
                                     "as a linear gain, so there is no tube to swap here.");
        return;
    }

    Component tube;
    tube.id = "pi.tube";
    // The number comes from the caller, who counts the tubes: 4 gives "V4".
    tube.name = "V" + juce::String (tubeNumber);
    tube.role = juce::translate ("Tube");
    tube.kind = Kind::tube;
    tube.place = Place::tube;
    tube.choices = triodeNames();
    tube.choiceDetails = triodeDetails();
    // One entry for each name, to line up with the choices. EF86 is the one pentode in the list
    // and the one with a text.
    for (const auto& name : triodeNames())
        tube.choiceWarnings.add (
            name == "EF86"
                ? juce::translate ("A long-tailed pair needs a double triode; a pentode does not fit this socket.")
                : juce::String());
    tube.minimum = 0.0;
    // Taken from the length of the list, so five names give 4, the last valid index.
    tube.maximum = (double)tube.choices.size() - 1.0;
    // A tube that is not in the list gives -1 and is shown as entry 0.
    tube.get = [] (const AmpModel& m)
    { return (double)std::max (0, triodeNames().indexOf (tubeNameFor (m.powerAmp.inverterTube))); };
    tube.set = [] (AmpModel& m, double v)
    {
        // The tube must be in place before the gain is computed on the next line, because the
        // calculation reads it from the model.
        m.powerAmp.inverterTube = AmpModel::tubeForName (triodeNames()[juce::roundToInt (v)]);
        updateDriverGain (m);
    };
    tube.help = juce::translate (
        "Both halves form the long-tailed pair. 12AT7: more drive current, firmer; 12AX7: more gain, clips earlier.");
    add (std::move (tube));

    using Pair = dsp::nonlinear::LongTailedPairDesign;
    struct Row
    {
        const char* id;
        const char* name;
        const char* role;
        Place place;
        double minimum, maximum;
        double Pair::*field;
        const char* help;
    };
    // Built once and kept with the untranslated texts; the loop below translates them on each
    // build, so the table does not hold on to one language.
    static const Row rows[] = {
        { "pi.ra", "Ra", "Plate resistor", Place::plateResistor, 22000.0, 470000.0, &Pair::plateResistorOhms,
          "Load of the driven half. Larger: more drive into the power tubes." },
        { "pi.rk", "Rk", "Cathode resistor", Place::cathodeResistor, 220.0, 10000.0, &Pair::cathodeResistorOhms,
          "Bias of both halves. Larger: colder, less headroom on one side." },
        { "pi.rt", "Rt", "Tail resistor", Place::none, 4700.0, 220000.0, &Pair::tailResistorOhms,
          "From the cathodes to ground. Larger: both halves better balanced." },
        { "pi.rl", "Rg", "Grid leak of the power tubes", Place::none, 47000.0, 470000.0, &Pair::loadOhms,
          "Load of each half. Smaller: less drive, the power tubes recover faster." },
    };
    for (const auto& row : rows)
    {
        // Access through pairField means that each of these resistors also refreshes the driver
        // gain when it is changed.
        auto access = pairField (row.field);
        addNumber (row.id, row.name, juce::translate (row.role), Kind::resistor, row.place, ohm, row.minimum,
                   row.maximum, access.first, access.second, juce::translate (row.help));
    }
    // Kept out of the table because the loop there gives each row the resistor kind and ohms. It
    // uses the same accessors, so a new voltage updates the driver gain too.
    auto supply = pairField (&Pair::supplyVolts);
    addNumber (
        "pi.vb", "B+", juce::translate ("Supply voltage"), Kind::supply, Place::supply, "V", 150.0, 500.0, supply.first,
        supply.second,
        juce::translate ("Voltage at the plate resistors. Higher: more swing before the inverter itself clips."));
}

// The rectifier and the sag are listed in both power amp models, and the coupled flag decides
// which of them can be edited. The winding and the reservoir are added for the coupled model
// alone.
void Builder::addSupply()
{
    beginSection ("psu", Section::Type::supply, juce::translate ("Power supply"), {});

    Component rect;
    rect.id = "psu.rect";
    rect.name = "D";
    rect.role = juce::translate ("Rectifier");
    rect.kind = Kind::rectifier;
    rect.place = Place::none;
    rect.minimum = 0.0;
    rect.maximum = 4.0;
    // Same order as rectifierNames, with the details below in step: value 2 is GZ34 in all three.
    // The first choice leaves the decision to the amp's record.
    rect.choices = { juce::translate ("From the amp's character"), "Silicon", "GZ34", "5U4GB", "5Y3GT" };
    rect.choiceDetails = { juce::translate ("as set by the amp's record"),
                           juce::translate ("diodes: almost no drop, tight"),
                           juce::translate ("about 17 V drop: mild sag"),
                           juce::translate ("about 50 V drop: clear sag"),
                           juce::translate ("about 60 V drop, for small amps: strongest sag") };
    // No choice needs a warning, but the list still gets one entry for each of the five.
    for (int i = 0; i < 5; ++i)
        rect.choiceWarnings.add ({});
    rect.get = [] (const AmpModel& m)
    {
        // Starts at 1 because entry 0 is the fallback: an empty or unknown name ends as 0. Case is
        // ignored, so "gz34" reads as 2.
        for (int i = 1; i < 5; ++i)
            if (m.rectifier.equalsIgnoreCase (rectifierNames[i]))
                return (double)i;
        return 0.0;
    };
    rect.set = [] (AmpModel& m, double v)
    {
        // Rounded to the nearest index; 3 stores "5U4GB". Anything outside 0 to 4 stores the empty
        // name, the same as choice 0.
        const auto index = juce::roundToInt (v);
        m.rectifier = index >= 0 && index < 5 ? rectifierNames[index] : "";
    };
    rect.help = juce::translate ("A rectifier tube drops more voltage under load: the amp sags and "
                                 "compresses on hard attacks. Silicon stays stiff.");
    // Tested before the coupled flag, so an amp with a panel switch shows the note about the
    // switch in both models. The choice stays visible but locked.
    if (model.controls.rectifier)
    {
        rect.editable = false;
        rect.note = juce::translate ("This amp has a rectifier switch on its panel: choose tube or silicon there.");
    }
    else if (!coupled)
    {
        rect.editable = false;
        rect.note = juce::translate ("Only the power amp model \"Coupled\" computes the rectifier as a "
                                     "part. With \"Classic\" use the sag amount below.");
    }
    add (std::move (rect));

    // These two parts feed the coupled model's supply, so the classic model does not list them.
    if (coupled)
    {
        // A stored value of zero or less means no override, and the reference supply's value is
        // shown. The first write stores an override, which from then on wins over the reference,
        // even after the rectifier is changed.
        addNumber (
            "psu.rw", "Rw", juce::translate ("Winding resistance of the power transformer"), Kind::resistor,
            Place::none, ohm, 5.0, 400.0,
            [] (const AmpModel& m) { return m.windingOhms > 0.0 ? m.windingOhms : referenceSupply (m).windingOhms; },
            [] (AmpModel& m, double v) { m.windingOhms = v; },
            juce::translate ("The resistance the power supply has to push its current through. Larger: the voltage "
                             "drops further when you hit hard (more sag, more compression and bloom); smaller: stiff "
                             "and tight."));
        // Works like the winding: without an override the value shown follows the rectifier and
        // power tube, and once set it stays. The limits are 8 uF and 470 uF.
        addNumber (
            "psu.c1", "C1", juce::translate ("Reservoir capacitor"), Kind::capacitor, Place::none, "F", 8e-6, 4.7e-4,
            [] (const AmpModel& m)
            { return m.reservoirFarads > 0.0 ? m.reservoirFarads : referenceSupply (m).reservoirFarads; },
            [] (AmpModel& m, double v) { m.reservoirFarads = v; },
            juce::translate ("The energy store behind the rectifier. Larger: holds the voltage longer, tighter bass, "
                             "slower recovery; smaller: sags sooner and recovers faster. Tube rectifiers tolerate only "
                             "small values on a real amp (GZ34 up to 60 uF)."));
    }

    // The new part is finished through the returned reference, with no other part added in
    // between.
    auto& sag = addNumber (
        "psu.sag", "Sag", juce::translate ("Sag amount"), Kind::setting, Place::none, {}, 0.0, 1.0,
        [] (const AmpModel& m) { return m.powerAmp.sagAmount; },
        [] (AmpModel& m, double v) { m.powerAmp.sagAmount = v; },
        juce::translate ("How far the supply drops under load. Higher: more compression and bloom on hard attacks."));
    // The coupled model still shows the number, locked, with a note that points to the parts which
    // set the sag there.
    sag.editable = !coupled;
    sag.note = coupled ? juce::translate ("Not used by the power amp model \"Coupled\": there the sag follows "
                                          "from the parts. Change Rw and C1 above, or the rectifier.")
                       : juce::translate ("A number of the classic power amp model, not a single part.");
}
} // namespace nq::ampsim::schematic
