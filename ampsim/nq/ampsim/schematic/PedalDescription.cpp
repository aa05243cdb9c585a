// A circuit pedal's netlist as a circuit description, and the read and write of its part values.
#include "nq/ampsim/schematic/PedalDescription.h"

#include "nq/plugins/i18n/Format.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim::schematic
{
namespace
{
using namespace dsp::circuit;
using plugins::i18n::format;

// Spelled as UTF-8 bytes and decoded with fromUTF8, because juce::String's plain char constructor
// expects ASCII.
const juce::String ohmUnit = juce::String::fromUTF8 ("\xce\xa9");

// Kinds that open a new stage in describe(). A photoresistor is not among them, so it joins the
// stage already open.
bool isActive (int kind)
{
    return kind == bipolarTransistor || kind == fieldEffectTransistor || kind == operationalAmplifier ||
           kind == transconductanceAmplifier;
}

// Filters elements before partFor() sees them. The range test at the end also drops kind numbers
// outside the known set, so a damaged record yields fewer parts rather than odd ones.
bool makesNoPart (int kind)
{
    return kind == inputSource || kind == voltageFollower || kind == reservedKind13 || kind == reservedKind14 ||
           kind < 0 || kind >= numElementKinds;
}

// Looks up a model with the index clamped into range: with three models, index 7 gives the last
// and -1 the first. The result points into the vector, so it goes stale once that vector grows.
template <typename Model>
const Model* modelAt (const std::vector<Model>& models, int index)
{
    // Must come before the clamp, whose upper bound would be -1 for an empty list, below its lower
    // bound.
    if (models.empty())
        return nullptr;
    return &models[(size_t)std::clamp (index, 0, (int)models.size() - 1)];
}

bool matches (const DiodeType& type, const DiodeModel& model)
{
    // The saturation currents lie many orders of magnitude below one, so their tolerance is
    // relative: for 2.52e-9 it is 2.52e-15. Emission values are near one, so a fixed tolerance is
    // enough there.
    return std::abs (type.is - model.is) <= model.is * 1e-6 && std::abs (type.emission - model.emission) < 1e-6;
}

// Position in diodeTypes() of the first type that fits, or -1 when the model is not in that list.
int matchingType (const DiodeModel& model)
{
    const auto& types = diodeTypes();
    for (size_t j = 0; j < types.size(); ++j)
        if (matches (types[j], model))
            return (int)j;
    return -1;
}

// A juce::var would also turn text or a bool into a number; this check keeps such values from
// passing as coordinates.
bool isNumber (const juce::var& v) { return v.isDouble() || v.isInt() || v.isInt64(); }

/** [x, y]; anything else is (0, 0). */
juce::Point<float> pointFrom (const juce::var& v)
{
    const auto* a = v.getArray();
    if (a == nullptr || a->size() != 2 || !isNumber (a->getReference (0)) || !isNumber (a->getReference (1)))
        return {};
    // Finiteness is tested after the narrowing to float, on the values that will really be stored.
    const auto x = (float)(double)a->getReference (0), y = (float)(double)a->getReference (1);
    return std::isfinite (x) && std::isfinite (y) ? juce::Point<float> { x, y } : juce::Point<float>();
}

// Keeps one point per entry: a malformed entry becomes (0, 0) instead of being dropped. Anything
// but an array gives an empty list.
std::vector<juce::Point<float>> pointsFrom (const juce::var& v)
{
    std::vector<juce::Point<float>> points;
    if (const auto* a = v.getArray())
        for (const auto& p : *a)
            points.push_back (pointFrom (p));
    return points;
}

// A missing property is a void var, which converts to 0, so absent sizes read as 0.
float floatFrom (const juce::var& v)
{
    const auto f = (float)(double)v;
    return std::isfinite (f) ? f : 0.0f;
}

// Fills the drawing fields of d and links placements to its components by id, so d.components must
// be complete before this runs. Without a drawing object, d is left as it was.
void readDrawing (Description& d, const juce::var& drawing)
{
    if (!drawing.isObject())
        return;
    d.width = floatFrom (drawing["width"]);
    d.height = floatFrom (drawing["height"]);
    d.input = pointFrom (drawing["input"]);
    d.output = pointFrom (drawing["output"]);
    d.dots = pointsFrom (drawing["dots"]);
    d.grounds = pointsFrom (drawing["grounds"]);
    if (const auto* wires = drawing["wires"].getArray())
        for (const auto& w : *wires)
            d.wires.push_back (pointsFrom (w));
    // The text position counts as below the rail just for a real bool true; a number or a string
    // there reads as false.
    if (const auto* rails = drawing["rails"].getArray())
        for (const auto& r : *rails)
            d.rails.push_back ({ pointFrom (r["at"]), r["text"].toString(), r["below"].isBool() && (bool)r["below"] });
    if (const auto* parts = drawing["parts"].getArray())
        for (const auto& p : *parts)
        {
            // The drawing refers to elements by netlist index, while a part id may carry a suffix.
            // Element 12 finds "e12" or "e12.type"; demanding the dot keeps element 1 from
            // matching "e12".
            const auto element = "e" + juce::String ((int)p["element"]);
            const auto match =
                std::find_if (d.components.begin(), d.components.end(),
                              [&] (const Component& c) { return c.id == element || c.id.startsWith (element + "."); });
            // Elements that made no part, and indices outside the netlist, get no placement.
            if (match == d.components.end())
                continue;
            Placement placement;
            placement.id = match->id;
            placement.from = pointFrom (p["from"]);
            placement.to = pointFrom (p["to"]);
            placement.labelAt = pointFrom (p["labelAt"]);
            // The test is for an array, so an explicit label position takes precedence over any
            // labelSide in the same entry.
            if (p["labelAt"].isArray())
                placement.labelSide = LabelSide::at;
            else
            {
                // A missing or unknown side falls through the chain to above.
                const auto side = p["labelSide"].toString();
                placement.labelSide = side == "below"   ? LabelSide::below
                                      : side == "left"  ? LabelSide::left
                                      : side == "right" ? LabelSide::right
                                      : side == "top"   ? LabelSide::top
                                                        : LabelSide::above;
            }
            d.placements.push_back (std::move (placement));
        }
}

// Translated label of the knob that drives this control, or empty if no knob does; partFor() then
// picks the wording without a name in brackets. The guitar's volume is answered before the knobs
// are searched.
juce::String controlName (const CircuitPedal& record, int control)
{
    if (control == CircuitPedal::guitarVolumeControl)
        return juce::translate ("Guitar volume");
    juce::String name;
    for (const auto& knob : record.knobs)
        if (knob.control == control)
            name = juce::translate (knob.label);
    return name;
}

// Names nodes by their numbers in the netlist. Node c is shown just for callers that ask for three
// nodes, such as transistors and potentiometers; a variable resistor shows two.
juce::String nodeText (const Element& e, bool threeNodes)
{
    if (threeNodes)
        return format (juce::translate ("Nodes {a}, {b}, {c} of the circuit (0 = ground)."),
                       { { "a", juce::String (e.a) }, { "b", juce::String (e.b) }, { "c", juce::String (e.c) } });
    return format (juce::translate ("Between nodes {a} and {b} of the circuit (0 = ground)."),
                   { { "a", juce::String (e.a) }, { "b", juce::String (e.b) } });
}

// Running numbers for parts whose label holds no designator, one per name letter. JFETs and
// photoresistors share x; op-amps and transconductance amplifiers share a.
struct Counters
{
    int r = 0, c = 0, l = 0, p = 0, d = 0, q = 0, x = 0, a = 0;
};

/** The part of one element; false when the element makes none. */
bool partFor (const CircuitPedal& played, const CircuitPedal& factory, int i, const juce::String& label,
              Counters& counters, int supplies, Component& part)
{
    // The factory element decides the kind, the range and the node text; the played one supplies
    // the current value or model. If the played netlist is shorter, the factory element stands in
    // for it. The index i must be valid for the factory netlist.
    const auto& fe = factory.netlist.elements[(size_t)i];
    const auto& pe = i < (int)played.netlist.elements.size() ? played.netlist.elements[(size_t)i] : fe;
    const double f = fe.value;
    const auto designator = designatorFrom (label);
    // The counter moves only when there is no designator. With labels "R7 bias", none, none, three
    // resistors are named R7, R1 and R2.
    const auto named = [&] (const char* letter, int& count)
    { return designator.isNotEmpty() ? designator : letter + juce::String (++count); };
    // The id is the element's position in the netlist, and write() parses it back. Reordering the
    // elements therefore changes which part an id means.
    part.id = "e" + juce::String (i);
    part.place = Place::none;
    part.value = pe.value;
    part.factoryValue = f;
    // Shared setup for parts that are displayed without a value to set. Clearing editable is what
    // makes write() refuse them, and the single choice has one entry in each of the three parallel
    // choice lists.
    const auto fixed = [&] (const char* role, const char* name, int& count, Kind kind)
    {
        part.name = named (name, count);
        part.role = juce::translate (role);
        part.kind = kind;
        // Overwrites the values taken from the netlist above, which have no meaning for a
        // whole-part model.
        part.minimum = part.maximum = part.value = part.factoryValue = 0.0;
        part.editable = false;
        part.choices = { part.role };
        part.choiceDetails = { label };
        part.choiceWarnings = { juce::String() };
        part.help = juce::translate ("Computed from its data sheet values as a model of the whole part.");
        part.note = juce::translate ("Shown, but not swappable: the record has one model for this part.") + " " +
                    nodeText (fe, true);
    };
    switch (fe.kind)
    {
        case resistor:
            part.name = named ("R", counters.r);
            part.role = juce::translate ("Resistor");
            part.kind = Kind::resistor;
            part.unit = ohmUnit;
            // A fiftieth to fifty times the factory value, within absolute limits. 10 ohms gives 1
            // to 500, since 0.2 is raised to 1; 10 megohms stops at 1e8 rather than 5e8.
            part.minimum = std::max (f / 50.0, 1.0);
            part.maximum = std::min (f * 50.0, 1e8);
            part.help = juce::translate ("A resistor of this circuit. What it does depends on where it sits: "
                                         "gain, bias or a filter corner. Change it and listen.");
            part.note = nodeText (fe, false);
            break;
        case capacitor:
            part.name = named ("C", counters.c);
            part.role = juce::translate ("Capacitor");
            part.kind = Kind::capacitor;
            part.unit = "F";
            // The same factor of fifty: 100 nF allows 2 nF to 5 uF, while 100 uF is cut off at 1
            // mF.
            part.minimum = std::max (f / 50.0, 1e-12);
            part.maximum = std::min (f * 50.0, 1e-3);
            part.help = juce::translate ("A capacitor of this circuit. In the signal path a smaller value thins "
                                         "the bass; to ground or in a feedback loop a larger value takes away "
                                         "treble.");
            part.note = nodeText (fe, false);
            break;
        case inductor:
            part.name = named ("L", counters.l);
            part.role = juce::translate ("Inductor");
            part.kind = Kind::inductor;
            part.unit = "H";
            part.minimum = std::max (f / 20.0, 1e-6);
            part.maximum = std::min (f * 20.0, 100.0);
            part.help = juce::translate ("An inductor of this circuit; with its capacitor it sets a resonance.");
            part.note = nodeText (fe, false);
            break;
        case potentiometer:
        case variableResistor:
        {
            // Numbered by count even when the label holds a designator, unlike the parts that go
            // through named().
            part.name = "P" + juce::String (++counters.p);
            const auto control = controlName (played, fe.control);
            part.note = nodeText (fe, fe.kind == potentiometer);
            // A toggle is stored as a potentiometer or variable resistor with this taper. It
            // becomes a read-only part here because its position belongs to the front panel, not
            // to a part value.
            if (fe.taper == toggleTaper)
            {
                part.role = control.isEmpty()
                                ? juce::translate ("Switch")
                                : format (juce::translate ("Switch ({control})"), { { "control", control } });
                part.kind = Kind::switchPart;
                part.minimum = part.maximum = part.value = part.factoryValue = 0.0;
                part.editable = false;
                part.choices = { juce::translate ("On the front panel") };
                part.choiceDetails = { label };
                part.choiceWarnings = { juce::String() };
                part.help = juce::translate ("A switch of the pedal. Set it on the front panel.");
            }
            else
            {
                part.role = control.isEmpty()
                                ? juce::translate ("Pot")
                                : format (juce::translate ("Pot ({control})"), { { "control", control } });
                part.kind = Kind::potentiometer;
                part.unit = ohmUnit;
                // Tighter than for resistors: a 500k pot may go from 50k to 5M.
                part.minimum = std::max (f / 10.0, 1.0);
                part.maximum = std::min (f * 10.0, 2.2e7);
                part.help = juce::translate ("Total resistance of this control. A larger pot widens its range; "
                                             "where the knob stands, you set on the front panel.");
            }
            break;
        }
        case supply:
            // The count of supplies already collected comes from describe(), so the first is U1.
            part.name = "U" + juce::String (supplies + 1);
            part.role = juce::translate ("Supply voltage");
            part.kind = Kind::supply;
            part.unit = "V";
            // Taking the smaller and the larger product keeps the range in order for negative
            // supplies: -9 V gives -18 to -4.5.
            part.minimum = std::min (f * 0.5, f * 2.0);
            part.maximum = std::max (f * 0.5, f * 2.0);
            part.help = juce::translate ("A supply voltage of the pedal. More volts give more headroom: later, "
                                         "harder clipping; a tired battery makes it sag and sputter.");
            part.note = nodeText (fe, false);
            break;
        case diode:
        {
            // The suffix tells write() that the value is an index into the choices, not an
            // electrical quantity. The value, minimum and maximum set below follow that meaning.
            part.id += ".type";
            part.name = named ("D", counters.d);
            part.role = juce::translate ("Diode");
            part.kind = Kind::diode;
            part.help = juce::translate ("Clips the signal at its forward voltage. Different types on the two "
                                         "sides of a pair clip asymmetrically.");
            part.note = nodeText (fe, false);
            const auto* factoryModel = modelAt (factory.netlist.diodes, fe.model);
            const auto* playedModel = modelAt (played.netlist.diodes, pe.model);
            if (factoryModel == nullptr || playedModel == nullptr)
            {
                // No model of its kind to choose from: shown, but not changeable.
                part.editable = false;
                part.minimum = part.maximum = part.value = part.factoryValue = 0.0;
                break;
            }
            // A factory diode missing from the list gets an extra first choice that stands for the
            // record's own model, and offset shifts the listed types up by one. With it, LED is
            // choice 3 instead of 2.
            const int match = matchingType (*factoryModel);
            const int offset = match < 0 ? 1 : 0;
            if (match < 0)
            {
                part.choices.add (juce::translate ("As in the record"));
                part.choiceDetails.add (label);
                part.choiceWarnings.add ({});
            }
            for (const auto& type : diodeTypes())
            {
                part.choices.add (type.name);
                part.choiceDetails.add (juce::translate (type.detail));
                part.choiceWarnings.add ({});
            }
            part.minimum = 0.0;
            // The last valid index: four choices give 0 to 3, five give 0 to 4.
            part.maximum = part.choices.size() - 1.0;
            part.factoryValue = match < 0 ? 0.0 : (double)match;
            // Compares with the factory model before searching the list. Without this, an
            // untouched diode that is not in the list would get -1, raised to 0, plus offset 1,
            // and so show as 1N4148 instead of "As in the record".
            const bool same = std::abs (playedModel->is - factoryModel->is) <= factoryModel->is * 1e-9 &&
                              std::abs (playedModel->emission - factoryModel->emission) < 1e-9;
            part.value = same ? part.factoryValue : (double)(std::max (0, matchingType (*playedModel)) + offset);
            break;
        }
        case bipolarTransistor:
        {
            // The value of this part is the model's betaF, and the suffix makes write() change
            // that rather than the element's own value.
            part.id += ".hfe";
            part.name = named ("Q", counters.q);
            part.role = juce::translate ("Transistor: current gain hFE");
            part.kind = Kind::transistor;
            part.help = juce::translate ("Current gain of this transistor. In a fuzz it sets the bias and how "
                                         "much the circuit clips; low gain sounds softer and gated, high gain "
                                         "hot and saturated.");
            part.note = nodeText (fe, true) + (label.isNotEmpty() ? " " + label : juce::String());
            const auto* factoryModel = modelAt (factory.netlist.transistors, fe.model);
            const auto* playedModel = modelAt (played.netlist.transistors, pe.model);
            if (factoryModel == nullptr || playedModel == nullptr)
            {
                part.editable = false;
                part.minimum = part.maximum = part.value = part.factoryValue = 0.0;
                break;
            }
            const double h = factoryModel->betaF;
            part.factoryValue = h;
            part.value = playedModel->betaF;
            // The limits widen to at least 20 to 1000 whatever the factory gain. A gain of 70
            // gives 14 to 1000, and one of 500 gives 20 to 1500.
            part.minimum = std::min (h / 5.0, 20.0);
            part.maximum = std::max (h * 3.0, 1000.0);
            break;
        }
        case fieldEffectTransistor: fixed ("JFET", "X", counters.x, Kind::transistor); break;
        case operationalAmplifier: fixed ("Op-amp", "A", counters.a, Kind::amplifier); break;
        case transconductanceAmplifier: fixed ("Transconductance amplifier", "A", counters.a, Kind::amplifier); break;
        case photoresistor: fixed ("Photoresistor", "X", counters.x, Kind::setting); break;
        // Reached by a kind that passes makesNoPart() but has no case here; describe() then skips
        // the element.
        default: return false;
    }
    // Puts the label in front of the note when it says more than the name does: "R5 bias" is
    // added, plain "R5" is not. Transistors have appended it already, and the fixed parts and
    // switches carry it in choiceDetails.
    if (part.editable && part.kind != Kind::transistor && label.isNotEmpty() && label != designator)
        part.note = label + ". " + part.note;
    return true;
}
} // namespace

// The order matters: choice values are positions in this list, and describe() and write() both
// count on it. Inserting or moving a type changes what an index stands for. The details are kept
// untranslated and translated when the choices are built.
const std::vector<DiodeType>& diodeTypes()
{
    static const std::vector<DiodeType> types {
        { "1N4148", 2.52e-9, 1.752, "Silicon, about 0.6 V: the usual hard-edged clipping" },
        { "1N34A", 2e-7, 1.3, "Germanium, about 0.3 V: clips early and soft, less level" },
        { "LED", 9.32e-11, 3.73, "Red LED, about 1.7 V: clips late, loud and open" },
        { "1N4001", 1.411e-8, 1.984, "Silicon rectifier: slightly softer than 1N4148" },
    };
    return types;
}

// Returns the first word if it is letters followed by digits, two to five characters long and
// starting with A to Z; otherwise empty. "R12 tone" gives "R12", while "Tone", "r5" and "IC1a"
// give nothing.
juce::String designatorFrom (const juce::String& label)
{
    const auto word = label.upToFirstOccurrenceOf (" ", false, false);
    // The comparison with 'Z' rejects capitals outside ASCII, which isUpperCase accepts.
    if (word.length() < 2 || word.length() > 5 || !juce::CharacterFunctions::isUpperCase (word[0]) || word[0] > 'Z')
        return {};
    int i = 0;
    while (i < word.length() && ((word[i] >= 'A' && word[i] <= 'Z') || (word[i] >= 'a' && word[i] <= 'z')))
        ++i;
    // Letters alone are an ordinary word, not a designator.
    if (i == word.length())
        return {};
    for (int j = i; j < word.length(); ++j)
        if (word[j] < '0' || word[j] > '9')
            return {};
    return word;
}

// Walks the factory netlist once in order, cutting it into stages at the active elements, then
// lines up the sections from input to output. Part indices in the sections refer to d.components.
// Neither pedal is changed.
Description describe (const CircuitPedal& played, const CircuitPedal& factory)
{
    Description d;
    d.title = juce::translate (played.name);
    d.subtitle = juce::translate (played.origin ? "Built after the circuit diagram" : "Inspired by a known circuit");

    // The first stage exists from the start, so passive parts ahead of the first active element
    // have somewhere to go.
    std::vector<Section> stages { { "stage0", Section::Type::pedalStage, juce::translate ("Input"), {}, {} } };
    Section supplySection { "supply",
                            Section::Type::pedalStage,
                            juce::translate ("Power supply"),
                            juce::translate ("Battery or adapter and bias voltage"),
                            {} };
    bool activeSeen = false;
    Counters counters;
    const auto& elements = factory.netlist.elements;
    for (int i = 0; i < (int)elements.size(); ++i)
    {
        const auto& e = elements[(size_t)i];
        if (makesNoPart (e.kind))
            continue;
        // The label list may be shorter than the netlist; elements past its end count as
        // unlabelled.
        const auto label = i < (int)played.partLabels.size() ? played.partLabels[(size_t)i] : juce::String();
        // Done before the part is added, so that an active element lands in the stage it opens.
        if (isActive (e.kind))
        {
            const auto titleFor = [&] (int number)
            {
                return label.isNotEmpty()
                           ? label
                           : format (juce::translate ("Stage {number}"), { { "number", juce::String (number) } });
            };
            // The first active element renames the open stage, keeping the input parts with it;
            // later ones open a new stage. Ids count from 0 and titles from 1, so an unlabelled
            // second active element makes "stage1" titled "Stage 2".
            if (!activeSeen)
                stages.back().title = titleFor ((int)stages.size());
            else
                stages.push_back ({ "stage" + juce::String ((int)stages.size()),
                                    Section::Type::pedalStage,
                                    titleFor ((int)stages.size() + 1),
                                    {},
                                    {} });
            activeSeen = true;
        }
        Component part;
        if (!partFor (played, factory, i, label, counters, (int)supplySection.components.size(), part))
            continue;
        // Supplies are gathered in their own section wherever they stand in the netlist, and do
        // not interrupt the current stage.
        auto& section = e.kind == supply ? supplySection : stages.back();
        part.section = section.id;
        // The size before the push is the index this part is about to get, so these two lines must
        // stay in this order.
        section.components.push_back ((int)d.components.size());
        d.components.push_back (std::move (part));
    }

    d.sections.push_back ({ "in", Section::Type::terminal, juce::translate ("Input"), juce::translate ("Guitar"), {} });
    // A stage without parts is dropped, for instance when the netlist holds nothing but supplies.
    for (auto& s : stages)
        if (!s.components.empty())
            d.sections.push_back (std::move (s));
    // Adds a section for a separately computed circuit. It shows the element count but lists no
    // components, so these parts have no ids to read or write.
    const auto block = [&] (const char* id, const char* title, const Topology& netlist)
    {
        d.sections.push_back ({ id,
                                Section::Type::block,
                                juce::translate (title),
                                format (juce::translate ("{count} parts, computed as a circuit; not editable yet"),
                                        { { "count", juce::String ((int)netlist.elements.size()) } }),
                                {} });
    };
    if (played.hasControl)
        block ("control", "Control circuit (LFO)", played.control);
    if (played.delay.present)
    {
        block ("send", "Delay line: input filter", played.delay.send);
        if (played.delay.hasPost)
            block ("post", "Delay line: output filter", played.delay.post);
        block ("mixer", "Mixer", played.delay.mixer);
    }
    if (played.divider.present)
    {
        block ("detector", "Octave divider: detector", played.divider.detector);
        block ("voice", "Octave divider: voices", played.divider.voice);
    }
    if (!supplySection.components.empty())
        d.sections.push_back (std::move (supplySection));
    d.sections.push_back (
        { "out", Section::Type::terminal, juce::translate ("Output"), juce::translate ("To the amp"), {} });
    // Has to come after the loop above, since placements are matched against the finished
    // component list.
    readDrawing (d, factory.schematic);
    return d;
}

// Builds the whole description to look up one value, so the number agrees with what is shown: a
// choice index for ".type", a gain for ".hfe". An id without a part reads as 0.0.
double read (const CircuitPedal& played, const CircuitPedal& factory, const juce::String& partId)
{
    const auto d = describe (played, factory);
    const auto* part = d.find (partId);
    return part != nullptr ? part->value : 0.0;
}

// Changes one part of the played pedal; the factory pedal supplies the limits and choices. The
// checks run before anything is modified, so a failed call leaves played as it was.
core::Result<void> write (CircuitPedal& played, const CircuitPedal& factory, const juce::String& partId, double value)
{
    // Splits the id made by partFor(): "e12.type" gives index text "12" and suffix "type", and
    // "e12" gives an empty suffix.
    const auto indexText =
        partId.startsWith ("e") ? partId.substring (1).upToFirstOccurrenceOf (".", false, false) : juce::String();
    const auto suffix = partId.containsChar ('.') ? partId.fromFirstOccurrenceOf (".", false, false) : juce::String();
    // Digits only rules out a sign, and at most nine of them fit an int, so the conversions that
    // follow cannot overflow. The index must exist in both netlists because both are accessed
    // below.
    if (indexText.isEmpty() || !indexText.containsOnly ("0123456789") || indexText.length() > 9 ||
        indexText.getIntValue() >= (int)played.netlist.elements.size() ||
        indexText.getIntValue() >= (int)factory.netlist.elements.size())
        return core::fail (core::ErrorCode::notFound, juce::translate ("This circuit has no such part").toStdString());
    const int index = indexText.getIntValue();
    // NaN would slip through the range check further down, as both of its comparisons are false
    // for NaN.
    if (!std::isfinite (value))
        return core::fail (core::ErrorCode::invalidRequest, juce::translate ("Not a number").toStdString());
    const auto d = describe (played, factory);
    const auto* part = d.find (partId);
    if (part == nullptr || !part->editable)
        return core::fail (core::ErrorCode::notFound, juce::translate ("This part cannot be changed").toStdString());

    auto& element = played.netlist.elements[(size_t)index];
    if (suffix == "type")
    {
        // Choices arrive as a double and are rounded, so 1.4 selects choice 1.
        const int choice = juce::roundToInt (value);
        if (choice < 0 || choice >= part->choices.size())
            return core::fail (core::ErrorCode::invalidRequest, juce::translate ("No such choice").toStdString());
        // Recovers the offset used by partFor() from the number of choices: five choices and four
        // types give 1. Choice 0 then becomes type -1, meaning the factory model, and choice 3
        // becomes type 2.
        const int offset = part->choices.size() - (int)diodeTypes().size();
        const int type = choice - offset;
        // The factory lookup cannot be null here: with an empty diode list the part would not be
        // editable and the call would have ended above.
        if (type < 0)
            played.netlist.diodes.push_back (
                *modelAt (factory.netlist.diodes, factory.netlist.elements[(size_t)index].model));
        else
            played.netlist.diodes.push_back ({ diodeTypes()[(size_t)type].is, diodeTypes()[(size_t)type].emission });
        // The diode is pointed at a newly added model instead of having its old one overwritten,
        // because several elements may share a model index and the others must keep theirs.
        element.model = (int)played.netlist.diodes.size() - 1;
        return {};
    }
    // Both limits are themselves allowed. Diode choices have returned by now, so this covers the
    // gains and plain values.
    if (value < part->minimum || value > part->maximum)
        return outOfRange (part->name, part->minimum, part->maximum, part->unit);
    if (suffix == "hfe")
    {
        // Works on a copy that keeps the transistor's other parameters and leaves any transistor
        // sharing the old model unchanged. Copying first also avoids holding a pointer into the
        // vector that push_back may reallocate.
        auto model = *modelAt (played.netlist.transistors, element.model);
        model.betaF = value;
        played.netlist.transistors.push_back (model);
        element.model = (int)played.netlist.transistors.size() - 1;
        return {};
    }
    // What remains is a part whose value lives in the element itself: resistor, capacitor,
    // inductor, pot or supply.
    element.value = value;
    return {};
}
} // namespace nq::ampsim::schematic
