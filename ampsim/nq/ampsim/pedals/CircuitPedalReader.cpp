/*
 * Turns a pedal's JSON text into a CircuitPedal, or into an error whose message says which part
 * was at fault. The main reader checks the encoding, parses, then fills one local record section
 * by section and returns it only at the very end, so a caller gets a complete record or none. The
 * helpers above it report without the record prefix, and each caller adds its own context on the
 * way out. Optional keys that are absent leave the record's defaults standing. Built-in records
 * are looked up by id and go through the same reader.
 */
#include "nq/ampsim/pedals/CircuitPedal.h"

#include "nq/ampsim/BundledContent.h"

#include "nq/dsp/circuit/JsonValue.h"
#include "nq/dsp/circuit/NetlistReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nq::ampsim
{
namespace
{
using dsp::circuit::JsonValue;
using Type = JsonValue::Type;

/** A fault in one part of the record; refuse() names the record when it is reported. */
std::unexpected<core::Error> fault (const std::string& message)
{
    // Faults in a record's content share this one code, while notFound is kept for an unknown
    // built-in id.
    return core::fail (core::ErrorCode::invalidRequest, message);
}

// Applied once, at the outermost level, so the prefix appears a single time. A delay whose send is
// a number reads: Pedal record: delay: "send" must be a netlist object.
std::unexpected<core::Error> refuse (const std::string& message) { return fault ("Pedal record: " + message); }

// Copies the tree by recursion, one call level per level of nesting, so the result does not depend
// on the parsed JSON staying alive.
juce::var toVar (const JsonValue& v)
{
    switch (v.type)
    {
        case Type::boolean: return v.boolean;
        case Type::number: return v.number;
        case Type::string: return juce::String::fromUTF8 (v.text.c_str());
        case Type::array:
        {
            juce::Array<juce::var> items;
            for (const auto& item : v.items)
                items.add (toVar (item));
            return items;
        }
        case Type::object:
        {
            // Reference counted: the var returned below becomes its owner, so there is no delete
            // here.
            auto* object = new juce::DynamicObject();
            for (const auto& [key, member] : v.members)
                object->setProperty (juce::Identifier (juce::String::fromUTF8 (key.c_str())), toVar (member));
            return juce::var (object);
        }
        // A JSON null leaves the switch and becomes the void var at the end.
        case Type::null: break;
    }
    return {};
}

// An absent optional key gives an empty string rather than an error. A required key only has to be
// present and a text; an empty text passes.
core::Result<std::string> text (const JsonValue& root, std::string_view key, bool required)
{
    const auto* v = root.find (key);
    if (v == nullptr && required)
        return fault ("\"" + std::string (key) + "\" is missing");
    if (v == nullptr)
        return std::string();
    if (v->type != Type::string)
        return fault ("\"" + std::string (key) + "\" must be a text");
    return v->text;
}

// An optional number within [lowest, highest]; false with a message naming the key otherwise.
bool numberAt (const JsonValue& object, std::string_view key, double lowest, double highest, double& value,
               std::string& error)
{
    const auto* v = object.find (key);
    // The caller's value is left alone, which is how a default already in the record survives an
    // absent key.
    if (v == nullptr)
        return true;
    // The range test is negated so that a NaN, for which both comparisons are false, is refused
    // too.
    if (v->type != Type::number || !(v->number >= lowest && v->number <= highest))
    {
        error = "\"" + std::string (key) + "\" must be a number from " + juce::String (lowest).toStdString() + " to " +
                juce::String (highest).toStdString();
        return false;
    }
    value = v->number;
    return true;
}

// Accepts -1 as well as 0 to 64, unlike the "control" of a knob, which starts at 0. An absent key
// keeps the present control.
bool controlAt (const JsonValue& object, std::string_view key, int& control, std::string& error)
{
    double value = control;
    if (!numberAt (object, key, -1.0, 64.0, value, error))
        return false;
    // The range alone would let 2.5 through; its floor is 2, so it is refused here instead of
    // being cut to 2 by the cast.
    if (value != std::floor (value))
    {
        error = "\"" + std::string (key) + "\" must be a whole knob control";
        return false;
    }
    control = static_cast<int> (value);
    return true;
}

// Returns an empty string on success, otherwise a message without context. Fields are written as
// they are read, so after a failure `d` may be partly filled and the caller must drop the record.
std::string readDelayDevice (const JsonValue& delay, CircuitPedal::Delay& d)
{
    std::string error;
    double stages = d.stages;
    // The chain stops at the first key that fails, so `error` holds that key's message and the
    // later ones are not read.
    if (!numberAt (delay, "stages", 1.0, 65536.0, stages, error) ||
        !numberAt (delay, "gain", 0.0, 10.0, d.gain, error) || !numberAt (delay, "swing", 0.001, 9.0, d.swing, error) ||
        !numberAt (delay, "trim", -9.0, 9.0, d.trim, error) || !numberAt (delay, "noise", 0.0, 1.0, d.noise, error) ||
        !numberAt (delay, "leakage", 0.0, 1.0, d.leakage, error))
        return error;
    if (stages != std::floor (stages))
        return "\"stages\" must be a whole number";
    d.stages = static_cast<int> (stages);
    // The clock is mandatory, though the keys inside it are optional; the compander further down
    // may be left out altogether.
    const auto* clock = delay.find ("clock");
    if (clock == nullptr || clock->type != Type::object)
        return "\"clock\" must be an object";
    auto& c = d.clock;
    if (!numberAt (*clock, "shortest", 1.0e-5, 4.0, c.shortest, error) ||
        !numberAt (*clock, "longest", 1.0e-5, 4.0, c.longest, error) ||
        !controlAt (*clock, "time", c.timeControl, error) || !controlAt (*clock, "depth", c.depthControl, error) ||
        !numberAt (*clock, "centre", -20.0, 20.0, c.lfoCentre, error) ||
        !numberAt (*clock, "lfoSwing", 0.001, 20.0, c.lfoSwing, error))
        return "clock: " + error;
    // Compared only after both are read, since either may still be its default. Equal times are
    // allowed.
    if (c.shortest > c.longest)
        return "clock: \"shortest\" is longer than \"longest\"";
    if (const auto* compander = delay.find ("compander"))
    {
        if (compander->type != Type::object)
            return "\"compander\" must be an object";
        auto& k = d.compander;
        if (!numberAt (*compander, "reference", 0.001, 10.0, k.reference, error) ||
            !numberAt (*compander, "attack", 1.0e-4, 1.0, k.attack, error) ||
            !numberAt (*compander, "release", 1.0e-4, 10.0, k.release, error) ||
            !numberAt (*compander, "range", 0.0, 60.0, k.range, error))
            return "compander: " + error;
        // Set last, once its four values have passed.
        k.present = true;
    }
    return {};
}

// A missing key and a value of the wrong type give the same message, so for an optional netlist
// the caller has to look for the key first.
core::Result<dsp::circuit::Topology> netlistAt (const JsonValue& root, std::string_view key)
{
    const auto* v = root.find (key);
    if (v == nullptr || v->type != Type::object)
        return fault ("\"" + std::string (key) + "\" must be a netlist object");
    auto netlist = dsp::circuit::readNetlist (*v);
    if (!netlist)
        return fault ("\"" + std::string (key) + "\": " + netlist.error().message);
    return *netlist;
}
} // namespace

core::Result<CircuitPedal> readCircuitPedal (std::string_view json)
{
    // Its texts become the rig's strings, whose reader runs past the end of a broken sequence.
    if (!juce::CharPointer_UTF8::isValidString (
            json.data(), static_cast<int> (std::min<std::size_t> (
                             json.size(), static_cast<std::size_t> (std::numeric_limits<int>::max())))))
        return refuse ("the text is not UTF-8");
    const auto parsed = dsp::circuit::parseJson (json);
    if (!parsed)
        return refuse ("not readable as JSON (" + parsed.error().message + ")");
    // `root`, and each pointer found through it, refers into `parsed`, which therefore has to live
    // until the reading is done.
    const JsonValue& root = *parsed;
    if (root.type != Type::object)
        return refuse ("the text is not a JSON object");

    CircuitPedal pedal;
    const auto id = text (root, "id", true);
    const auto name = text (root, "name", true);
    const auto origin = text (root, "origin", false);
    const auto face = text (root, "face", true);
    // The results are dereferenced below without another test, so this loop must come first. With
    // several at fault, the first in this order is reported.
    for (const auto* field : { &id, &name, &origin, &face })
        if (!*field)
            return refuse (field->error().message);
    pedal.id = *id;
    pedal.name = juce::String::fromUTF8 (name->c_str());
    // True for any origin but "inspired", and so also when the key is absent.
    pedal.origin = *origin != "inspired";
    pedal.face = juce::String::fromUTF8 (face->c_str());

    if (const auto* rate = root.find ("minimumInnerRate"))
    {
        if (rate->type != Type::number || rate->number < 0.0 || rate->number > 1.0e7)
            return refuse ("\"minimumInnerRate\" must be a rate from 0 to 10 MHz");
        pedal.minimumInnerRate = rate->number;
    }
    if (const auto* divisor = root.find ("oversamplingDivisor"))
    {
        // A value that is not a number becomes 0, which is not among the allowed divisors, so one
        // test refuses both a wrong type and a wrong value.
        const double d = divisor->type == Type::number ? divisor->number : 0.0;
        if (d != 1.0 && d != 2.0 && d != 4.0 && d != 8.0)
            return refuse ("\"oversamplingDivisor\" must be 1, 2, 4 or 8");
        pedal.oversamplingDivisor = static_cast<int> (d);
    }
    if (const auto* share = root.find ("linearOutputShare"))
    {
        if (share->type != Type::number || !(share->number > 0.0 && share->number < 1.0))
            return refuse ("\"linearOutputShare\" must be a share between 0 and 1");
        pedal.linearOutputShare = share->number;
    }
    if (const auto* share = root.find ("linearInputShare"))
    {
        // Exactly 1 is accepted here, while the output share has to stay below it. Zero is refused
        // for both.
        if (share->type != Type::number || !(share->number > 0.0 && share->number <= 1.0))
            return refuse ("\"linearInputShare\" must be a share between 0 and 1");
        pedal.linearInputShare = share->number;
    }
    if (const auto* idle = root.find ("idlePortsByCurrent"))
    {
        if (idle->type != Type::boolean)
            return refuse ("\"idlePortsByCurrent\" must be true or false");
        pedal.idlePortsByCurrent = idle->boolean;
    }

    // The list itself is required, but it may be empty.
    const auto* knobs = root.find ("knobs");
    if (knobs == nullptr || knobs->type != Type::array || knobs->items.size() > 16)
        return refuse ("\"knobs\" must be a list of at most 16 knobs");
    for (std::size_t i = 0; i < knobs->items.size(); ++i)
    {
        const auto& k = knobs->items[i];
        const auto* control = k.find ("control");
        const auto* label = k.find ("label");
        // The order of these tests matters: each pointer is compared with null before its type is
        // read. The knob number in the message counts from 0.
        if (k.type != Type::object || control == nullptr || control->type != Type::number ||
            control->number != std::floor (control->number) || control->number < 0.0 || control->number > 64.0 ||
            label == nullptr || label->type != Type::string)
            return refuse ("knob " + std::to_string (i) + " needs a \"control\" from 0 to 64 and a \"label\" text");
        pedal.knobs.push_back ({ static_cast<int> (control->number), juce::String::fromUTF8 (label->text.c_str()) });
    }

    // The main netlist is read from the record's top level, not from under a key of its own as the
    // control, delay and divider netlists are.
    auto netlist = dsp::circuit::readNetlist (root);
    if (!netlist)
        return refuse (netlist.error().message);
    pedal.netlist = std::move (*netlist);
    if (const auto* elements = root.find ("elements"))
        for (const auto& e : elements->items)
        {
            const auto* part = e.find ("part");
            // One label is added per entry, empty where there is no part text, so that the labels
            // keep the indices of the "elements" list. If only the second of three has a part, the
            // first and third labels are empty.
            pedal.partLabels.push_back (part != nullptr && part->type == Type::string
                                            ? juce::String::fromUTF8 (part->text.c_str())
                                            : juce::String());
        }

    // A schematic that is not an object is passed over, not refused, unlike the other optional
    // sections.
    if (const auto* drawing = root.find ("schematic"); drawing != nullptr && drawing->type == Type::object)
        pedal.schematic = toVar (*drawing);

    if (root.find ("control") != nullptr)
    {
        auto control = netlistAt (root, "control");
        if (!control)
            return refuse (control.error().message);
        pedal.hasControl = true;
        pedal.control = std::move (*control);
    }
    if (const auto* delay = root.find ("delay"))
    {
        if (delay->type != Type::object)
            return refuse ("\"delay\" must be an object");
        auto send = netlistAt (*delay, "send");
        // When the send fails, its error is carried into `mixer`, so the single test below covers
        // both and the first fault is the one reported.
        auto mixer = send ? netlistAt (*delay, "mixer") : send;
        if (!mixer)
            return refuse ("delay: " + mixer.error().message);
        if (const auto error = readDelayDevice (*delay, pedal.delay); !error.empty())
            return refuse ("delay: " + error);
        pedal.delay.present = true;
        pedal.delay.send = std::move (*send);
        pedal.delay.mixer = std::move (*mixer);
        // The post netlist may be absent, but once the key is there it has to be readable or the
        // whole record is refused.
        if (delay->find ("post") != nullptr)
        {
            auto post = netlistAt (*delay, "post");
            if (!post)
                return refuse ("delay: " + post.error().message);
            pedal.delay.hasPost = true;
            pedal.delay.post = std::move (*post);
        }
    }
    if (const auto* divider = root.find ("divider"))
    {
        // A divider of the wrong type is turned into a failed result, so it leaves by the same
        // path as a bad netlist: Pedal record: divider: must be an object.
        auto detector = divider->type == Type::object
                            ? netlistAt (*divider, "detector")
                            : core::Result<dsp::circuit::Topology> (fault ("must be an object"));
        auto voice = detector ? netlistAt (*divider, "voice") : detector;
        if (!voice)
            return refuse ("divider: " + voice.error().message);
        pedal.divider.present = true;
        pedal.divider.detector = std::move (*detector);
        pedal.divider.voice = std::move (*voice);
    }
    return pedal;
}

core::Result<CircuitPedal> bundledCircuitPedal (const std::string& id)
{
    // Hyphens become underscores: "blue-chorus" looks up pedals_blue_chorus_json.
    const auto name = "pedals_" + juce::String (id).replaceCharacter ('-', '_') + "_json";
    const auto content = bundledText (name);
    if (!content)
        return core::fail (core::ErrorCode::notFound, "Pedal record: no built-in record \"" + id + "\"");
    // Built-in text gets no shortcut past the checks, so this can also fail with invalidRequest.
    return readCircuitPedal (content->toStdString());
}
} // namespace nq::ampsim
