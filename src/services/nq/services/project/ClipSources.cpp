/*
 * Walks an edit's state tree depth first and sorts the `source` texts into files that exist and
 * texts that lead to none.
 */
#include "nq/services/project/ClipSources.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/SourceFileReference.h"

namespace nq::services
{
namespace
{
void collect (const juce::ValueTree& node, const te::Edit& edit, ClipSources& sources)
{
    static const juce::Identifier source { "source" };
    if (node.hasProperty (source))
    {
        const auto text = node[source].toString();
        const auto file = te::SourceFileReference::findFileFromString (edit, text);
        // A file played by several clips is listed once; an empty text counts as neither found nor
        // missing.
        if (file.existsAsFile())
            sources.found.addIfNotAlreadyThere (file);
        else if (text.isNotEmpty())
            sources.missing.addIfNotAlreadyThere (text);
    }
    for (const auto& child : node)
        collect (child, edit, sources);
}
} // namespace

ClipSources findClipSources (const te::Edit& edit)
{
    ClipSources sources;
    collect (edit.state, edit, sources);
    return sources;
}
} // namespace nq::services
