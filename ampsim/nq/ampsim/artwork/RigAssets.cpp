/*
 * Feeds the asset library with the manifest compiled into the binary and with two picture sources,
 * painted files and generated drawings, and maps a rig device to its thumbnail id.
 */
#include "nq/ampsim/artwork/RigAssets.h"

#include "BraskoContent.h"
#include "nq/ampsim/artwork/RigVectors.h"

namespace nq::ampsim
{
namespace
{
juce::String embeddedManifest()
{
    int size = 0;
    const auto* data = BraskoContent::getNamedResource ("assets_manifest_json", size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}
} // namespace

RigAssetStore::RigAssetStore()
    : AssetLibrary (embeddedManifest(), loadImageFile,
                    [this] (const juce::String& assetId, const juce::String& state)
                    { return createAssetDrawable (*this, assetId, state); })
{
}

juce::String thumbnailAssetId (const plugins::ui::AssetLibrary& library, const juce::String& deviceKind,
                               const juce::String& model)
{
    if (deviceKind == "amp")
        return "amp-thumb/" + model;
    if (deviceKind == "cab")
        return "cab-thumb/" + model;
    // Pedal ids alone are checked against the library; amp and cab ids come back unchecked.
    const auto id = "pedal-thumb/" + deviceKind;
    return library.contains (id) ? id : juce::String();
}
} // namespace nq::ampsim
