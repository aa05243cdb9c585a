/*
 * Looks an image up by file name, first in the folder set by the environment, then among the
 * images compiled in. The name is checked before either source sees it.
 */
#include "nq/ampsim/artwork/AssetImageFiles.h"

#include "BraskoImages.h"
#include "nq/ampsim/artwork/PaintedImageCheck.h"

namespace nq::ampsim
{
namespace
{
// A separator or ".." would let getChildFile resolve to a path outside the folder.
bool isPlainFileName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf ("/\\") && !name.containsChar (0);
}

juce::MemoryBlock fromAssetFolder (const juce::String& fileName)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable (assetFolderVariable, {});
    // A relative path would depend on the host's working directory, so it counts as unset.
    if (folder.isEmpty() || !juce::File::isAbsolutePath (folder))
        return {};
    return readPaintedImageFile (juce::File (folder).getChildFile (fileName));
}

juce::MemoryBlock fromBuiltInImages (const juce::String& fileName)
{
    for (int i = 0; i < BraskoImages::namedResourceListSize; ++i)
    {
        // The two lists run in parallel: the file name's index gives the resource name needed to
        // fetch the bytes.
        if (fileName != BraskoImages::originalFilenames[i])
            continue;
        int size = 0;
        if (const auto* data = BraskoImages::getNamedResource (BraskoImages::namedResourceList[i], size))
            return juce::MemoryBlock (data, (size_t)size);
    }
    return {};
}
} // namespace

juce::MemoryBlock loadImageFile (const juce::String& fileName)
{
    if (!isPlainFileName (fileName))
        return {};
    if (auto painted = fromAssetFolder (fileName); !painted.isEmpty())
        return painted;
    return fromBuiltInImages (fileName);
}
} // namespace nq::ampsim
