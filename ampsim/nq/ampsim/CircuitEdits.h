#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

namespace nq::ampsim
{
/** The user's part edits of one module: per model id, the edited parts in the order they were made. */
class CircuitEdits
{
public:
    struct Edit
    {
        std::string partId;
        double value = 0.0;

        bool operator== (const Edit&) const = default;
    };

    /** The model's edits; empty when it has none. */
    const std::vector<Edit>& forModel (const std::string& modelId) const;

    /** Replaces the value of the part's first edit, else appends a new edit. */
    void set (const std::string& modelId, const std::string& partId, double value);

    /** Removes every edit of the part; drops the model when its list becomes empty. */
    void remove (const std::string& modelId, const std::string& partId);

    /** Drops the model's entry. */
    void clear (const std::string& modelId);

    bool has (const std::string& modelId, const std::string& partId) const;
    bool isEmpty() const noexcept { return models.empty(); }

    /** The JSON form {model id: [{"id", "value"}, ...]}. */
    juce::var toVar() const;

    /** Clears, then reads the JSON form; skips entries that are not arrays, and items without a
        non-empty "id" or a finite numeric "value". */
    void fromVar (const juce::var& value);

    const std::map<std::string, std::vector<Edit>>& getModels() const noexcept { return models; }

    bool operator== (const CircuitEdits&) const = default;

private:
    std::map<std::string, std::vector<Edit>> models;
};
} // namespace nq::ampsim
