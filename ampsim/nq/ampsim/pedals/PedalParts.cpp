/*
 * Lists which elements of a circuit pedal's netlist a user may change, with a name and a range for
 * each, and applies stored edits to a copy of the record. Ranges and ids come from the factory
 * record, so they do not drift as the played copy is edited. Writing is delegated to the schematic
 * code, so both go through the same checks.
 */
#include "nq/ampsim/pedals/PedalParts.h"

#include "nq/ampsim/schematic/PedalDescription.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim::pedalparts
{
namespace
{
using namespace dsp::circuit;

/** "R3" from "R3 10k": letters then digits, 2 to 5 characters, upper-case first; else empty. */
std::string designatorFrom (const juce::String& label)
{
    // Only the text before the first space counts: "R3 10k" gives "R3", while "Volume" is too
    // long, and "Tone" has no digits.
    const auto word = label.upToFirstOccurrenceOf (" ", false, false).toStdString();
    if (word.size() < 2 || word.size() > 5 || !std::isupper ((unsigned char)word[0]))
        return {};
    std::size_t i = 0;
    // The casts to unsigned char matter: the ctype functions are undefined for negative char
    // values, which UTF-8 labels can contain.
    while (i < word.size() && std::isalpha ((unsigned char)word[i]))
        ++i;
    if (i == word.size())
        return {};
    for (std::size_t j = i; j < word.size(); ++j)
        if (!std::isdigit ((unsigned char)word[j]))
            return {};
    return word;
}

} // namespace

std::vector<Part> editableParts (const CircuitPedal& factory)
{
    std::vector<Part> parts;
    int resistors = 0, capacitors = 0, inductors = 0, pots = 0, supplies = 0;
    const auto& elements = factory.netlist.elements;
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        const auto& e = elements[i];
        const double f = e.value;
        // There may be fewer labels than elements; an element without one is treated as
        // unlabelled.
        const auto label = i < factory.partLabels.size() ? designatorFrom (factory.partLabels[i]) : std::string();
        // The count advances only when no designator was found, so labelled parts do not use up a
        // number: for resistors labelled "R7", none, none the names are R7, R1, R2.
        const auto named = [&label] (const char* letter, int& count)
        { return label.empty() ? letter + std::to_string (++count) : label; };
        // The id uses the element index, not the position in the returned list, so skipped
        // elements leave gaps in the ids and the remaining parts still point at their own element.
        Part p { "e" + std::to_string (i), {}, i, 0.0, 0.0, f };
        switch (e.kind)
        {
            case resistor:
                // The range spans a factor of 50 each way within fixed limits: 10k gives 200 ohms
                // to 500k, and 10 ohms gives 1 to 500 because the lower limit takes over.
                p.name = named ("R", resistors), p.minimum = std::max (f / 50.0, 1.0),
                p.maximum = std::min (f * 50.0, 1e8);
                break;
            case capacitor:
                p.name = named ("C", capacitors), p.minimum = std::max (f / 50.0, 1e-12),
                p.maximum = std::min (f * 50.0, 1e-3);
                break;
            case inductor:
                p.name = named ("L", inductors), p.minimum = std::max (f / 20.0, 1e-6),
                p.maximum = std::min (f * 20.0, 100.0);
                break;
            case potentiometer:
            case variableResistor:
                p.name = "P" + std::to_string (++pots);
                // The continue acts on the for loop, so a toggle is not listed, though it has
                // already taken a P number.
                if (e.taper == toggleTaper)
                    continue;
                p.minimum = std::max (f / 10.0, 1.0);
                p.maximum = std::min (f * 10.0, 2.2e7);
                break;
            case supply:
                // Records give supplies positive values, so the range is never empty.
                p.name = "U" + std::to_string (++supplies);
                p.minimum = std::min (f * 0.5, f * 2.0);
                p.maximum = std::max (f * 0.5, f * 2.0);
                break;
            default: continue;
        }
        parts.push_back (std::move (p));
    }
    return parts;
}

core::Result<void> write (CircuitPedal& played, const CircuitPedal& factory, const std::string& id, double value)
{
    return schematic::write (played, factory, juce::String (id), value);
}

CircuitPedal applyEdits (const CircuitPedal& factory, const std::vector<CircuitEdits::Edit>& edits)
{
    // Starting from the factory record means a part without an edit keeps its factory value.
    CircuitPedal played = factory;
    for (const auto& e : edits)
        (void)write (played, factory, e.partId, e.value);
    return played;
}
} // namespace nq::ampsim::pedalparts
