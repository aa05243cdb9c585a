/*
 * Turns netlist JSON into a Topology, or refuses it with an invalidRequest error that tells the
 * first problem met. The text overload parses and passes the tree to the other, which reads the
 * top-level numbers, then finds the lists and checks their shape, and last fills the topology's
 * vectors entry by entry. A FieldReader made for one object pulls its fields out; the readers
 * share one error string owned by readNetlist, and a false return stops the chains and loops above
 * it. The checks here are of form (types, whole numbers, list lengths); NonlinearCircuit::prepare
 * runs checkTopology on the result.
 */
#include "nq/dsp/circuit/NetlistReader.h"

#include "nq/dsp/circuit/JsonValue.h"
#include "nq/dsp/circuit/TopologyCheck.h"

#include <cmath>
#include <limits>
#include <string>

namespace nq::dsp::circuit
{
namespace
{
using Type = JsonValue::Type;

/** Reads the fields of one JSON object, remembering the first problem. */
class FieldReader
{
public:
    // Keeps references to the object and the error string, so both must outlive the reader.
    FieldReader (const JsonValue& objectToRead, std::string whereInRecord, std::string& firstError)
        : object (objectToRead), where (std::move (whereInRecord)), error (firstError)
    {
    }

    // Returns whether reading may go on, not whether the key was there: an absent optional key
    // gives true and leaves `out` as it was, so the default already in the member stands.
    bool integer (std::string_view key, std::int32_t& out, bool required)
    {
        const auto* v = field (key, required);
        // Null covers two cases that the shared error tells apart. An "input" element without "b"
        // sets no error, so this is true and the chain goes on to "c"; a resistor without "b" has
        // just had its error set by field(), so this is false.
        if (v == nullptr)
            return error.empty();
        // The range is tested before the cast, because converting a double that int32 cannot hold
        // is undefined. 3.0 passes; 2.5 differs from its floor, 2; 3e9 is whole but above
        // 2147483647; a NaN is unequal to its own floor.
        if (v->type != Type::number || v->number != std::floor (v->number) ||
            v->number < static_cast<double> (std::numeric_limits<std::int32_t>::min()) ||
            v->number > static_cast<double> (std::numeric_limits<std::int32_t>::max()))
            return wrong (key, "a whole number");
        out = static_cast<std::int32_t> (v->number);
        return true;
    }

    bool number (std::string_view key, double& out, bool required)
    {
        const auto* v = field (key, required);
        if (v == nullptr)
            return error.empty();
        if (v->type != Type::number)
            return wrong (key, "a number");
        out = v->number;
        return true;
    }

    bool flag (std::string_view key, bool& out, bool required)
    {
        const auto* v = field (key, required);
        if (v == nullptr)
            return error.empty();
        if (v->type != Type::boolean)
            return wrong (key, "true or false");
        out = v->boolean;
        return true;
    }

    bool kind (std::int32_t& out)
    {
        const auto* v = field ("kind", true);
        // A kind has no default to fall back on, so an absent key ends in false directly; field()
        // has set the error.
        if (v == nullptr)
            return false;
        if (v->type != Type::string)
            return wrong ("kind", "a text");
        const auto found = kindFromName (v->text);
        if (!found)
            return setError (where + ": unknown kind \"" + v->text + "\"");
        out = *found;
        return true;
    }

    bool taper (std::int32_t& out)
    {
        const auto* v = field ("taper", false);
        if (v == nullptr)
            return error.empty();
        if (v->type == Type::string)
        {
            // A name's place here is the number stored, so the order must agree with the numeric
            // form: "audio" is found at i = 1 and gives the same taper as the number 1. The loop's
            // 4 is this list's length.
            static constexpr std::string_view names[] = { "linear", "audio", "reverse audio", "toggle" };
            for (std::int32_t i = 0; i < 4; ++i)
                if (v->text == names[i])
                {
                    out = i;
                    return true;
                }
        }
        else if (v->type == Type::number && (v->number == 0 || v->number == 1 || v->number == 2 || v->number == 3))
        {
            out = static_cast<std::int32_t> (v->number);
            return true;
        }
        // Reached by a text that matches no name, by a number such as 1.5 or 4, and by any other
        // type.
        return wrong ("taper", "0 to 3 or \"linear\", \"audio\", \"reverse audio\" or \"toggle\"");
    }

private:
    // Records an error only for a required key; the null it returns looks the same either way.
    const JsonValue* field (std::string_view key, bool required)
    {
        if (const auto* v = object.find (key))
            return v;
        if (required)
            setError (where + ": \"" + std::string (key) + "\" is missing");
        return nullptr;
    }

    bool wrong (std::string_view key, std::string_view expected)
    {
        return setError (where + ": \"" + std::string (key) + "\" must be " + std::string (expected));
    }

    // Keeps the earliest text and drops later ones. The constant false lets a caller report and
    // fail in one return statement.
    bool setError (std::string text)
    {
        if (error.empty())
            error = std::move (text);
        return false;
    }

    const JsonValue& object;
    std::string where;
    std::string& error;
};

// Kinds refused without a "value". For others, such as a diode, a missing one leaves the element's
// default; a new kind that needs a value must be added here or its absence passes unreported.
bool valueIsRequired (std::int32_t kind) noexcept
{
    return kind == resistor || kind == capacitor || kind == inductor || kind == potentiometer ||
           kind == variableResistor || kind == supply;
}

/** The array under `key` (absent: empty), or null after setting the error. */
const JsonValue* listOf (const JsonValue& root, std::string_view key, std::string_view entry, bool required,
                         std::string& error)
{
    // Static, so the address returned for an absent optional list stays valid after the call;
    // readList makes an empty vector of it.
    static const JsonValue empty { .type = Type::array };
    const auto* v = root.find (key);
    if (v == nullptr)
    {
        if (required)
            error = "Netlist: \"" + std::string (key) + "\" is missing";
        return required ? nullptr : &empty;
    }
    // The length is tested first, so an overlong list is refused without walking its entries;
    // exactly maxElements is accepted. The entries must be objects because the readers look up
    // keys in them.
    if (v->type != Type::array)
        error = "Netlist: \"" + std::string (key) + "\" must be a list";
    else if (v->items.size() > static_cast<std::size_t> (maxElements))
        error = "Netlist: \"" + std::string (key) + "\" has more than " + std::to_string (maxElements) + " entries";
    else
        for (std::size_t i = 0; i < v->items.size(); ++i)
            if (v->items[i].type != Type::object)
            {
                error = "Netlist: " + std::string (entry) + " " + std::to_string (i) + " must be an object";
                break;
            }
    // Expects `error` to be empty on entry: text left from an earlier list would make a good one
    // come back null.
    return error.empty() ? v : nullptr;
}

bool readElement (const JsonValue& object, std::size_t index, Element& e, std::string& error)
{
    FieldReader r (object, "Netlist: element " + std::to_string (index), error);
    // The kind is read first because it decides which of the fields below are required.
    if (!r.kind (e.kind))
        return false;
    const int used = nodesUsedBy (e.kind);
    // A node the kind does not use may be left out, but if present it must still be a whole
    // number.
    return r.integer ("a", e.a, true) && r.integer ("b", e.b, used >= 2) && r.integer ("c", e.c, used >= 3) &&
           r.integer ("d", e.d, false) && r.number ("value", e.value, valueIsRequired (e.kind)) &&
           r.integer ("control", e.control, false) && r.taper (e.taper) && r.integer ("model", e.model, false);
}

// Like the other model readers below, it requires all its fields, so no model parameter silently
// keeps a default.
bool readOta (const JsonValue& object, std::size_t index, OtaModel& m, std::string& error)
{
    FieldReader r (object, "Netlist: ota " + std::to_string (index), error);
    return r.number ("biasIs", m.biasIs, true) && r.number ("biasEmission", m.biasEmission, true) &&
           r.flag ("limitToRails", m.limitToRails, true) && r.number ("railHigh", m.railHigh, true) &&
           r.number ("railLow", m.railLow, true) && r.flag ("externalBias", m.externalBias, true) &&
           r.number ("cellOhms", m.cellOhms, true) && r.number ("cellAmps", m.cellAmps, true);
}

bool readDiode (const JsonValue& object, std::size_t index, DiodeModel& m, std::string& error)
{
    FieldReader r (object, "Netlist: diode " + std::to_string (index), error);
    // The order of the chain decides what is reported: with both fields missing, the error names
    // "is".
    return r.number ("is", m.is, true) && r.number ("emission", m.emission, true);
}

bool readTransistor (const JsonValue& object, std::size_t index, TransistorModel& m, std::string& error)
{
    FieldReader r (object, "Netlist: transistor " + std::to_string (index), error);
    return r.flag ("pnp", m.pnp, true) && r.number ("is", m.is, true) && r.number ("betaF", m.betaF, true) &&
           r.number ("betaR", m.betaR, true) && r.number ("emission", m.emission, true) &&
           r.number ("leakage", m.leakage, true);
}

bool readJfet (const JsonValue& object, std::size_t index, JfetModel& m, std::string& error)
{
    FieldReader r (object, "Netlist: jfet " + std::to_string (index), error);
    return r.flag ("pChannel", m.pChannel, true) && r.number ("idss", m.idss, true) &&
           r.number ("pinchOff", m.pinchOff, true) && r.number ("lambda", m.lambda, true);
}

bool readOpAmp (const JsonValue& object, std::size_t index, OpAmpModel& m, std::string& error)
{
    FieldReader r (object, "Netlist: opamp " + std::to_string (index), error);
    return r.number ("gain", m.gain, true) && r.number ("gainBandwidth", m.gainBandwidth, true) &&
           r.number ("slewRate", m.slewRate, true) && r.number ("outputOhms", m.outputOhms, true) &&
           r.number ("railHigh", m.railHigh, true) && r.number ("railLow", m.railLow, true);
}

bool readPhotocell (const JsonValue& object, std::size_t index, PhotocellModel& m, std::string& error)
{
    FieldReader r (object, "Netlist: photocell " + std::to_string (index), error);
    return r.number ("darkOhms", m.darkOhms, true) && r.number ("litOhms", m.litOhms, true) &&
           r.number ("onVolts", m.onVolts, true) && r.number ("fullVolts", m.fullVolts, true) &&
           r.number ("lampSeconds", m.lampSeconds, true) && r.number ("attackSeconds", m.attackSeconds, true) &&
           r.number ("releaseSeconds", m.releaseSeconds, true);
}

template <typename Model, typename ReadOne>
bool readList (const JsonValue& list, std::vector<Model>& out, std::string& error, ReadOne readOne)
{
    // Sized up front so that entries start with their defaults and out[i] is the list's entry i,
    // which keeps positions intact for indices that refer to them. After a failure the vector is
    // part filled, and readNetlist drops the whole topology.
    out.resize (list.items.size());
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (!readOne (list.items[i], i, out[i], error))
            return false;
    return true;
}

nq::core::Result<Topology> refuse (std::string message)
{
    return nq::core::fail (nq::core::ErrorCode::invalidRequest, std::move (message));
}
} // namespace

nq::core::Result<Topology> readNetlist (std::string_view json)
{
    const auto parsed = parseJson (json);
    if (!parsed)
        return refuse ("Netlist: not readable as JSON (" + parsed.error().message + ")");
    // The readers copy numbers and flags out of the tree, so the topology does not depend on
    // `parsed` after this call.
    return readNetlist (*parsed);
}

nq::core::Result<Topology> readNetlist (const JsonValue& root)
{
    if (root.type != Type::object)
        return refuse ("Netlist: the text is not a JSON object");

    Topology t;
    std::string error;
    FieldReader top (root, "Netlist", error);
    if (!top.integer ("nodes", t.nodeCount, true) || !top.integer ("output", t.outputNode, true) ||
        !top.integer ("probe", t.probeNode, false))
        return refuse (error);

    const auto* elements = listOf (root, "elements", "element", true, error);
    const JsonValue* lists[6] {};
    // The row order is tied to the lists[] indices in the readList calls below: row 2,
    // "transistors", goes to readTransistor. Change both together.
    static constexpr std::string_view keys[6][2] = {
        { "otas", "ota" },   { "diodes", "diode" }, { "transistors", "transistor" },
        { "jfets", "jfet" }, { "opamps", "opamp" }, { "photocells", "photocell" }
    };
    // Stops at the first bad list, leaving the later pointers null; the test after the loop
    // returns before any of them is dereferenced.
    for (int i = 0; i < 6 && error.empty(); ++i)
        lists[i] = listOf (root, keys[i][0], keys[i][1], false, error);
    if (elements == nullptr || !error.empty())
        return refuse (error);

    // Entries are read only once all the lists have the right shape, so a "photocells" that is not
    // a list is reported ahead of a faulty field in element 0.
    if (!readList (*elements, t.elements, error, readElement) || !readList (*lists[0], t.otas, error, readOta) ||
        !readList (*lists[1], t.diodes, error, readDiode) ||
        !readList (*lists[2], t.transistors, error, readTransistor) ||
        !readList (*lists[3], t.jfets, error, readJfet) || !readList (*lists[4], t.opamps, error, readOpAmp) ||
        !readList (*lists[5], t.photocells, error, readPhotocell))
        return refuse (error);
    return t;
}

} // namespace nq::dsp::circuit
