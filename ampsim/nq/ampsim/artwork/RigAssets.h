#pragma once

#include "nq/ampsim/artwork/AssetImageFiles.h"
#include "nq/plugins/ui/AssetLibrary.h"

namespace nq::ampsim
{
/** The rig's one asset library over the manifest built into Brasko: painted images from
    loadImageFile first, else generated vector pictures. Hold it through a
    juce::SharedResourcePointer so that one store lives while any editor is open.
    Message thread only. */
class RigAssetStore : public plugins::ui::AssetLibrary
{
public:
    RigAssetStore();
};

/** The thumbnail id of a device of the rig's device list: "amp-thumb/" + model for amps,
    "cab-thumb/" + model for cabinets, else "pedal-thumb/" + deviceKind when the library
    lists it, else empty. */
juce::String thumbnailAssetId (const plugins::ui::AssetLibrary& library, const juce::String& deviceKind,
                               const juce::String& model);
} // namespace nq::ampsim
