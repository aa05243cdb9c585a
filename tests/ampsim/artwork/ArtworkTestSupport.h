#pragma once

#include "nq/ampsim/artwork/AssetImageFiles.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <vector>

namespace nq::ampsim::artworktest
{
/** Points BRASKO_ASSET_DIR at a value (unset for none) for the lifetime of the object. */
struct AssetFolderVariable
{
    explicit AssetFolderVariable (const char* value)
    {
        if (value == nullptr)
            ::unsetenv (assetFolderVariable);
        else
            ::setenv (assetFolderVariable, value, 1);
    }
    ~AssetFolderVariable() { ::unsetenv (assetFolderVariable); }
};

/** Every element below root (root excluded) with the tag, in document order. */
inline std::vector<const juce::XmlElement*> elementsNamed (const juce::XmlElement& root, const juce::String& tag)
{
    std::vector<const juce::XmlElement*> found;
    for (auto* child : root.getChildIterator())
    {
        if (child->hasTagName (tag))
            found.push_back (child);
        const auto below = elementsNamed (*child, tag);
        found.insert (found.end(), below.begin(), below.end());
    }
    return found;
}

/** Every element below root that carries the attribute with the value. */
inline std::vector<const juce::XmlElement*> elementsWith (const juce::XmlElement& root, const juce::String& attribute,
                                                          const juce::String& value)
{
    std::vector<const juce::XmlElement*> found;
    for (auto* child : root.getChildIterator())
    {
        if (child->getStringAttribute (attribute) == value && child->hasAttribute (attribute))
            found.push_back (child);
        const auto below = elementsWith (*child, attribute, value);
        found.insert (found.end(), below.begin(), below.end());
    }
    return found;
}
} // namespace nq::ampsim::artworktest
