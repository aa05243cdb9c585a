/*
 * Keeps the part edits of each model in a map and converts them to and from JSON. An entry is
 * created together with its first edit and dropped with its last, so isEmpty and the comparison
 * never see a model with an empty list. fromVar stores through set, so loaded data also ends up
 * with one edit per part.
 */
#include "nq/ampsim/CircuitEdits.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
const std::vector<CircuitEdits::Edit>& CircuitEdits::forModel (const std::string& modelId) const
{
    // Static, so the reference returned for a model without edits stays valid after the call.
    static const std::vector<Edit> none;
    const auto found = models.find (modelId);
    return found != models.end() ? found->second : none;
}

void CircuitEdits::set (const std::string& modelId, const std::string& partId, double value)
{
    auto& edits = models[modelId];
    // An edited part keeps its place: setting R1, R2 and then R1 again leaves the order R1, R2.
    const auto existing = std::find_if (edits.begin(), edits.end(), [&] (const Edit& e) { return e.partId == partId; });
    if (existing != edits.end())
        existing->value = value;
    else
        edits.push_back ({ partId, value });
}

void CircuitEdits::remove (const std::string& modelId, const std::string& partId)
{
    const auto found = models.find (modelId);
    if (found == models.end())
        return;
    std::erase_if (found->second, [&] (const Edit& e) { return e.partId == partId; });
    if (found->second.empty())
        models.erase (found);
}

void CircuitEdits::clear (const std::string& modelId) { models.erase (modelId); }

bool CircuitEdits::has (const std::string& modelId, const std::string& partId) const
{
    const auto& edits = forModel (modelId);
    return std::any_of (edits.begin(), edits.end(), [&] (const Edit& e) { return e.partId == partId; });
}

juce::var CircuitEdits::toVar() const
{
    auto* object = new juce::DynamicObject();
    for (const auto& [modelId, edits] : models)
    {
        juce::Array<juce::var> list;
        for (const auto& edit : edits)
        {
            auto* item = new juce::DynamicObject();
            item->setProperty ("id", juce::String (edit.partId));
            item->setProperty ("value", edit.value);
            list.add (juce::var (item));
        }
        object->setProperty (juce::Identifier (juce::String (modelId)), list);
    }
    return juce::var (object);
}

void CircuitEdits::fromVar (const juce::var& value)
{
    // Cleared before the type check, so a value that is not an object leaves no edits at all.
    models.clear();
    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return;
    for (const auto& property : object->getProperties())
    {
        const auto* list = property.value.getArray();
        const auto modelId = property.name.toString().toStdString();
        if (list == nullptr || modelId.empty())
            continue;
        for (const auto& item : *list)
        {
            auto* edit = item.getDynamicObject();
            if (edit == nullptr)
                continue;
            const auto& id = edit->getProperty ("id");
            const auto& number = edit->getProperty ("value");
            // A whole number such as 5 may arrive as an integer and 4.7 as a double, so each form
            // counts; booleans and strings do not.
            const bool numeric = number.isInt() || number.isInt64() || number.isDouble();
            if (!id.isString() || id.toString().isEmpty() || !numeric || !std::isfinite (static_cast<double> (number)))
                continue;
            // A repeated id overwrites the earlier value; a model whose items were all skipped
            // gets no entry.
            set (modelId, id.toString().toStdString(), static_cast<double> (number));
        }
    }
}
} // namespace nq::ampsim
