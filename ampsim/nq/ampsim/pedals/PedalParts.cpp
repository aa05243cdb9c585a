#include "nq/ampsim/pedals/PedalParts.h"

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
    const auto word = label.upToFirstOccurrenceOf (" ", false, false).toStdString();
    if (word.size() < 2 || word.size() > 5 || !std::isupper ((unsigned char)word[0]))
        return {};
    std::size_t i = 0;
    while (i < word.size() && std::isalpha ((unsigned char)word[i]))
        ++i;
    if (i == word.size())
        return {};
    for (std::size_t j = i; j < word.size(); ++j)
        if (!std::isdigit ((unsigned char)word[j]))
            return {};
    return word;
}

std::string format (double v)
{
    return juce::String (v, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".").toStdString();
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
        const auto label = i < factory.partLabels.size() ? designatorFrom (factory.partLabels[i]) : std::string();
        const auto named = [&label] (const char* letter, int& count)
        { return label.empty() ? letter + std::to_string (++count) : label; };
        Part p { "e" + std::to_string (i), {}, i, 0.0, 0.0, f };
        switch (e.kind)
        {
            case resistor: p.name = named ("R", resistors), p.minimum = std::max (f / 50.0, 1.0), p.maximum = std::min (f * 50.0, 1e8); break;
            case capacitor: p.name = named ("C", capacitors), p.minimum = std::max (f / 50.0, 1e-12), p.maximum = std::min (f * 50.0, 1e-3); break;
            case inductor: p.name = named ("L", inductors), p.minimum = std::max (f / 20.0, 1e-6), p.maximum = std::min (f * 20.0, 100.0); break;
            case potentiometer:
            case variableResistor:
                p.name = "P" + std::to_string (++pots);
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

std::expected<void, core::Error> write (CircuitPedal& played, const CircuitPedal& factory, const std::string& id,
                                        double value)
{
    const auto noPart = []
    { return core::fail (core::ErrorCode::notFound, juce::translate ("This circuit has no such part").toStdString()); };
    if (id.size() < 2 || id[0] != 'e' || !std::all_of (id.begin() + 1, id.end(), [] (char c)
                                                       { return std::isdigit ((unsigned char)c); }))
        return noPart();
    if (!std::isfinite (value))
        return core::fail (core::ErrorCode::invalidRequest, juce::translate ("Not a number").toStdString());
    const auto parts = editableParts (factory);
    const auto part = std::find_if (parts.begin(), parts.end(), [&id] (const Part& p)
                                    { return p.id == id; });
    if (part == parts.end() || part->element >= played.netlist.elements.size())
        return noPart();
    if (value < part->minimum || value > part->maximum)
        return core::fail (core::ErrorCode::invalidRequest, juce::translate ("{name} must be between {minimum} and {maximum}")
                                                                .replace ("{name}", part->name)
                                                                .replace ("{minimum}", format (part->minimum))
                                                                .replace ("{maximum}", format (part->maximum))
                                                                .toStdString());
    played.netlist.elements[part->element].value = value;
    return {};
}

CircuitPedal applyEdits (const CircuitPedal& factory, const std::vector<CircuitEdits::Edit>& edits)
{
    CircuitPedal played = factory;
    for (const auto& e : edits)
        (void)write (played, factory, e.partId, e.value);
    return played;
}
} // namespace nq::ampsim::pedalparts
