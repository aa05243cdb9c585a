// The tube gain stages of an amplifier description: a classic triode (or pentode) stage, each part
// at its fixed place in the stage drawing.
#include "nq/ampsim/schematic/AmpBuilder.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::ampsim::schematic
{
namespace
{
constexpr double twoPi = 6.283185307179586;

/** What the stage's coupling capacitor works into: the next grid's divider or grid leak. */
double followingOhms (const AmpModel& m, StageRef ref)
{
    // This resistance ties the stored coupling corner to a capacitance, so the getter and setter
    // of Cc must both take it from here. A last stage, or a list that is not found, counts as 1
    // megohm.
    const auto* list = ref.listIn (m);
    if (list == nullptr || ref.stage + 1 >= (int)list->size())
        return 1e6;
    const auto& next = (*list)[(size_t)ref.stage + 1];
    // The divider counts when both resistors are present and it does not work into a gain pot:
    // 470k over 220k gives 690k. In the other cases the next stage's grid leak is the load.
    if (next.network.seriesOhms > 0.0 && next.network.shuntOhms > 0.0 && !next.intoGainPot)
        return next.network.seriesOhms + next.network.shuntOhms;
    return next.design.gridLeakOhms;
}

double cathodeFarads (const dsp::nonlinear::TriodeStageDesign& d)
{
    // A positive corner takes precedence over the stored capacitance: 1500 ohms at 100 Hz gives
    // about 1.06 uF. With a corner of zero the stored farads are the one remaining source, which
    // is why the setters below write both fields.
    return d.cathodeBypassHz > 0.0 ? 1.0 / (twoPi * d.cathodeResistorOhms * d.cathodeBypassHz) : d.cathodeBypassFarads;
}

/** A corner below 20 Hz is stored as none; the capacitance is kept either way. */
double cornerFor (double ohms, double farads)
{
    // Written as a negation so that NaN also ends here, along with the zero that would make the
    // division below fail.
    if (!(ohms > 0.0 && farads > 0.0))
        return 0.0;
    // 1500 ohms with 25 uF gives about 4.2 Hz and is returned as 0; with 1 uF it gives about 106
    // Hz and is kept.
    const double hz = 1.0 / (twoPi * ohms * farads);
    return hz < 20.0 ? 0.0 : hz;
}

// indexOf gives -1 for a name that is not in the list; it is raised to 0, so an unlisted tube
// shows as the first entry.
int indexOf (const juce::String& name) { return std::max (0, triodeNames().indexOf (name)); }

// A part that reads and writes one field of the stage's design.
template <typename Field>
std::pair<Getter, Setter> designField (StageRef ref, Field field)
{
    // Both lambdas hold the reference and the member pointer by value and look the stage up on
    // each call. A missing stage reads as 0 and ignores writes.
    return { [ref, field] (const AmpModel& m)
             {
                 const auto* s = ref.in (m);
                 return s != nullptr ? (double)(s->design.*field) : 0.0;
             },
             [ref, field] (AmpModel& m, double v)
             {
                 if (auto* s = ref.in (m))
                     s->design.*field = v;
             } };
}

// The same pair of accessors for the divider before the grid. A write changes that one field and
// recomputes nothing else.
template <typename Field>
std::pair<Getter, Setter> networkField (StageRef ref, Field field)
{
    return { [ref, field] (const AmpModel& m)
             {
                 const auto* s = ref.in (m);
                 return s != nullptr ? s->network.*field : 0.0;
             },
             [ref, field] (AmpModel& m, double v)
             {
                 if (auto* s = ref.in (m))
                     s->network.*field = v;
             } };
}
} // namespace

// The position in this list is the value of a tube part: 0 is 12AX7, 4 is EF86. The details, the
// warnings and the upper limit of 4 in addStage follow this order and length, so a change here has
// to be carried through to them.
const juce::StringArray& triodeNames()
{
    static const juce::StringArray names { "12AX7", "12AT7", "12AY7", "12AU7", "EF86" };
    return names;
}

// One line for each entry of triodeNames, in the same order. The list is built on each call, so
// the texts follow the language in force at that time.
juce::StringArray triodeDetails()
{
    return { juce::translate ("ECC83: gain factor 100, the usual preamp tube, most gain and distortion"),
             juce::translate ("ECC81: gain factor 60, more current, firmer and less gain"),
             juce::translate ("6072: gain factor 44, soft and clean, the input tube of the tweed era"),
             juce::translate ("ECC82: gain factor 21, very little gain, stays clean"),
             juce::translate ("Preamp pentode: very high gain, needs a screen grid supply") };
}

// Appends one section and its parts. Which optional parts appear depends on the model's present
// values, so fitting a cathode capacitor or swapping a triode for a pentode shows up when the
// description is built again. A missing stage adds nothing, not even a section.
void Builder::addStage (StageRef ref, const juce::String& label, const juce::String& role)
{
    using Design = dsp::nonlinear::TriodeStageDesign;
    using Divider = dsp::filters::DividerComponents;
    const auto* stage = ref.in (model);
    if (stage == nullptr)
        return;
    // These references are for building the description; the stored accessors capture the stage
    // reference instead, because they are handed a model of their own.
    const auto& d = stage->design;
    const auto& net = stage->network;
    // A negative channel stands for the driver stages: stage 0 there is "drv.s0", while stage 1 of
    // channel 0 is "ch0.s1".
    const auto id =
        (ref.channel < 0 ? juce::String ("drv") : "ch" + juce::String (ref.channel)) + ".s" + juce::String (ref.stage);
    beginSection (id, Section::Type::stage, label + juce::String::fromUTF8 (" \xc2\xb7 ") + role,
                  d.followerHeadroomVolts > 0.0 ? juce::translate ("With a direct-coupled cathode follower behind it")
                                                : juce::String());

    // Puts the section id before the suffix and translates the texts. The returned part lets the
    // caller attach a note, which is done in the same statement, before another part is added.
    const auto number = [&] (const char* suffix, const juce::String& name, const char* roleText, Kind kind, Place place,
                             const juce::String& unit, double minimum, double maximum, std::pair<Getter, Setter> access,
                             const char* help) -> Component&
    {
        return addNumber (id + suffix, name, juce::translate (roleText), kind, place, unit, minimum, maximum,
                          std::move (access.first), std::move (access.second), juce::translate (help));
    };

    // A series resistor above zero marks the divider as fitted; without it none of the four
    // network parts is listed, whatever the other fields hold.
    const bool network = net.seriesOhms > 0.0;
    if (network)
    {
        number (".net.rs", "Rs", "Series resistor", Kind::resistor, Place::seriesResistor, ohm, 1000.0, 1e7,
                networkField (ref, &Divider::seriesOhms),
                "In series before the grid: with the resistor to ground it divides the "
                "signal down. Larger: less gain into this stage, softer grid clipping.");
        // With a gain pot as the load there is no fixed lower resistor to show; the grid leak is
        // listed further down instead.
        if (!stage->intoGainPot)
            number (".net.rp", "Rp", "Resistor to ground", Kind::resistor, Place::shuntResistor, ohm, 10000.0, 1e7,
                    networkField (ref, &Divider::shuntOhms),
                    "Lower part of the divider and grid leak of this stage. Smaller: less "
                    "level, tighter recovery after overdrive.");
        if (net.seriesBypassFarads > 0.0)
            number (".net.cs", "Cs", "Capacitor across the series resistor", Kind::capacitor, Place::seriesCapacitor,
                    "F", 1e-11, 1e-7, networkField (ref, &Divider::seriesBypassFarads),
                    "Lets the treble pass the divider undivided. Larger: the boost starts "
                    "lower, brighter and more aggressive.");
        if (net.shuntBypassFarads > 0.0)
            number (".net.cp", "Cp", "Capacitor to ground", Kind::capacitor, Place::shuntCapacitor, "F", 1e-11, 1e-7,
                    networkField (ref, &Divider::shuntBypassFarads),
                    "Shorts treble to ground before the grid. Larger: darker, smoother distortion.");
    }
    if (d.gridStopperOhms > 0.0)
        number (".rgs", "Rgs", "Grid stopper", Kind::resistor, Place::gridStopper, ohm, 1000.0, 1e6,
                designField (ref, &Design::gridStopperOhms),
                "Directly at the grid: with the tube's input capacitance a low-pass, "
                "and it softens grid clipping. Larger: darker, smoother.");
    // The exact opposite of the divider test in followingOhms: Rg is listed when the previous
    // coupling capacitor is computed against the grid leak, and left out when it works into the
    // divider.
    if (!(network && net.shuntOhms > 0.0 && !stage->intoGainPot))
        number (".rg", "Rg", "Grid leak resistor", Kind::resistor, Place::gridLeak, ohm, 47000.0, 1e7,
                { [ref] (const AmpModel& m)
                  {
                      const auto* s = ref.in (m);
                      return s != nullptr ? s->design.gridLeakOhms : 0.0;
                  },
                  [ref] (AmpModel& m, double v)
                  {
                      // The corner is inversely proportional to the load, so the previous stage's
                      // corner is scaled by old over new: from 1M to 500k, 10 Hz becomes 20 Hz and
                      // the capacitance is unchanged. Stage 0 has no predecessor, and a value of
                      // zero or less skips the division.
                      auto* s = ref.in (m);
                      if (s == nullptr)
                          return;
                      // The previous stage's coupling capacitor keeps its value.
                      if (ref.stage > 0 && v > 0.0)
                          if (auto* previous = StageRef { ref.channel, ref.stage - 1 }.in (m))
                              previous->design.couplingHz *= s->design.gridLeakOhms / v;
                      // Stored last, because the scaling above still needs the old resistance.
                      s->design.gridLeakOhms = v;
                  } },
                "Holds the grid at ground. Smaller: the coupling capacitor recovers "
                "faster after overdrive (less blocking), but less bass.");

    // Taken from the tube now in the stage; it decides the warnings below and whether the screen
    // resistor is listed.
    const bool pentode = stage->tube.pentode;
    Component tube;
    tube.id = id + ".tube";
    tube.name = label;
    tube.role = juce::translate ("Tube");
    tube.kind = Kind::tube;
    tube.place = Place::tube;
    // The value is an index into triodeNames, so the limits are the first and last of its five
    // entries.
    tube.minimum = 0.0;
    tube.maximum = 4.0;
    tube.choices = triodeNames();
    tube.choiceDetails = triodeDetails();
    // Each name gets exactly one warning, an empty one where the tube fits, so that the list lines
    // up with the choices. For a stage with a 12AX7 the four triodes stay empty and EF86 carries
    // the text.
    for (const auto& name : triodeNames())
    {
        const bool isPentode = name == "EF86";
        if (isPentode == pentode)
            tube.choiceWarnings.add ({});
        else if (isPentode)
            tube.choiceWarnings.add (
                juce::translate ("A pentode needs a screen grid supply and a different socket wiring; "
                                 "this stage is wired for a triode."));
        else
            tube.choiceWarnings.add (juce::translate (
                "This stage is wired for a pentode (screen grid resistor, other socket); a triode does not fit."));
    }
    tube.get = [ref] (const AmpModel& m)
    {
        const auto* s = ref.in (m);
        return s != nullptr ? (double)indexOf (tubeNameFor (s->tube)) : 0.0;
    };
    tube.set = [ref] (AmpModel& m, double v)
    {
        // The value is rounded to the nearest index, so 1.0 selects 12AT7. The tube alone is
        // replaced; resistors and supply stay as they are.
        if (auto* s = ref.in (m))
            s->tube = AmpModel::tubeForName (triodeNames()[juce::roundToInt (v)]);
    };
    tube.help = juce::translate ("The tube sets gain, headroom and how the stage clips. The curves of "
                                 "the chosen type are computed, not just renamed.");
    add (std::move (tube));

    number (".ra", "Ra", "Plate resistor", Kind::resistor, Place::plateResistor, ohm, 10000.0, 1e6,
            designField (ref, &Design::plateResistorOhms),
            "Load of the tube. Larger: more gain and earlier, softer clipping; smaller: less gain, more headroom.");
    // The bypass corner depends on this resistor, so a plain field write would change the
    // capacitor behind the user's back. With no capacitor fitted the resistor is simply stored.
    number (".rk", "Rk", "Cathode resistor", Kind::resistor, Place::cathodeResistor, ohm, 100.0, 100000.0,
            { [ref] (const AmpModel& m)
              {
                  const auto* s = ref.in (m);
                  return s != nullptr ? s->design.cathodeResistorOhms : 0.0;
              },
              [ref] (AmpModel& m, double v)
              {
                  auto* s = ref.in (m);
                  if (s == nullptr)
                      return;
                  auto& design = s->design;
                  if (design.cathodeBypassed)
                  {
                      // The capacitor stays; its corner moves with the resistor.
                      const double c = cathodeFarads (design);
                      // The capacitance had to be read before this line, since it may be derived
                      // from the old resistor. With 1500 ohms and 100 Hz, a change to 3000 ohms
                      // gives 50 Hz. At 10000 ohms the corner would be 15 Hz and is stored as 0,
                      // and the farads saved next keep the capacitor known.
                      design.cathodeResistorOhms = v;
                      design.cathodeBypassFarads = c;
                      design.cathodeBypassHz = cornerFor (v, c);
                  }
                  else
                      design.cathodeResistorOhms = v;
              } },
            "Sets the operating point. Larger: the tube runs colder, clips "
            "asymmetrically at cutoff (cold clipper); smaller: hotter, earlier "
            "grid clipping.");
    // A switch carried as a number: above 0.5 means fitted. Removing the capacitor leaves its
    // stored farads and corner untouched, so they are still there when it is fitted again.
    number (".ckOn", "Ck", "Cathode capacitor fitted", Kind::switchPart, Place::cathodeSwitch, {}, 0.0, 1.0,
            { [ref] (const AmpModel& m)
              {
                  const auto* s = ref.in (m);
                  return s != nullptr && s->design.cathodeBypassed ? 1.0 : 0.0;
              },
              [ref] (AmpModel& m, double v)
              {
                  if (auto* s = ref.in (m))
                      s->design.cathodeBypassed = v > 0.5;
              } },
            "Without the capacitor the cathode resistor feeds back: much less gain, cleaner and more linear.");
    // The value is offered while the capacitor is fitted; the switch above is listed either way,
    // so it can be put back.
    if (d.cathodeBypassed)
        number (".ck", "Ck", "Cathode capacitor", Kind::capacitor, Place::cathodeCapacitor, "F", 1e-8, 4.7e-4,
                { [ref] (const AmpModel& m)
                  {
                      const auto* s = ref.in (m);
                      return s != nullptr ? cathodeFarads (s->design) : 0.0;
                  },
                  [ref] (AmpModel& m, double v)
                  {
                      if (auto* s = ref.in (m))
                      {
                          // The farads are stored next to the corner because a corner under 20 Hz
                          // becomes 0 and could not be turned back into a capacitance.
                          s->design.cathodeBypassFarads = v;
                          s->design.cathodeBypassHz = cornerFor (s->design.cathodeResistorOhms, v);
                      }
                  } },
                "Bypasses the cathode resistor for audio. Large: full gain at all "
                "frequencies; small: full gain only for the treble, tighter bass.")
            .note =
            juce::translate ("With the cathode resistor it sets the frequency above which the stage has full gain.");
    // Zero farads means that no capacitor is fitted, and the part is left out. The limits run from
    // 47 pF to 22 nF.
    if (d.plateBypassFarads > 0.0)
        number (".ca", "Ca", "Capacitor at the plate", Kind::capacitor, Place::plateCapacitor, "F", 4.7e-11, 2.2e-8,
                designField (ref, &Design::plateBypassFarads),
                "Low-pass with the plate resistor. Larger: darker, tames fizz behind a clipping stage.");
    // The id ends in ".rs" and the name is Rg2; the divider's series resistor has ".net.rs", so
    // the two ids stay apart.
    if (pentode)
        number (".rs", "Rg2", "Screen grid resistor", Kind::resistor, Place::screen, ohm, 10000.0, 4.7e6,
                designField (ref, &Design::screenResistorOhms),
                "Feeds the screen grid. Larger: lower screen voltage, less current and gain.");
    // A headroom above zero is also what marks the follower as present, both here and in the
    // section's subtitle.
    if (d.followerHeadroomVolts > 0.0)
        number (".cf", label + "b", "Cathode follower: headroom below B+", Kind::setting, Place::follower, "V", 5.0,
                150.0, designField (ref, &Design::followerHeadroomVolts),
                "A second tube half without gain behind the stage: it drives the tone stack with a strong, "
                "low-impedance signal and rounds off the top of the waveform. Smaller headroom: it "
                "squashes peaks earlier and softer.");
    number (".vb", "B+", "Supply voltage of this stage", Kind::supply, Place::supply, "V", 100.0, 500.0,
            designField (ref, &Design::supplyVolts),
            "Voltage at the plate resistor (a node of the power supply). Higher: more headroom and output swing.");
    // The model stores a corner, not a capacitance, so both directions convert through the same
    // load: 10 Hz into 1 megohm reads as about 15.9 nF, and writing that value gives 10 Hz again.
    // The load is taken from the model passed in, while the note's figures are fixed when the
    // description is built.
    number (".cc", "Cc", "Coupling capacitor", Kind::capacitor, Place::couplingCapacitor, "F", 1e-10, 1e-6,
            { [ref] (const AmpModel& m)
              {
                  const auto* s = ref.in (m);
                  return s != nullptr ? 1.0 / (twoPi * s->design.couplingHz * followingOhms (m, ref)) : 0.0;
              },
              [ref] (AmpModel& m, double v)
              {
                  if (auto* s = ref.in (m))
                      s->design.couplingHz = 1.0 / (twoPi * v * followingOhms (m, ref));
              } },
            "Blocks the plate voltage and passes the signal on. Smaller: less bass "
            "into the next stage, tighter distortion; larger: fuller, looser, more "
            "blocking.")
        .note = plugins::i18n::format (
        juce::translate ("The model keeps its corner frequency with the following {ohms} (now {hertz} Hz)."),
        { { "ohms", formatValue (followingOhms (model, ref), ohm) }, { "hertz", juce::String (d.couplingHz, 1) } });
}
} // namespace nq::ampsim::schematic
