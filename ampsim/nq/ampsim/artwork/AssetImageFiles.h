#pragma once

#include <juce_core/juce_core.h>

namespace nq::ampsim
{
/** Names the folder of painted images that replace generated artwork. */
inline constexpr const char* assetFolderVariable = "BRASKO_ASSET_DIR";

/** The bytes of the painted image called fileName (a plain file name, as made by the
    asset library from an id and a state): first from the folder named by
    BRASKO_ASSET_DIR, read on every call, then from the images built into the plug-in;
    empty when neither has it. A file in the folder that is not a regular file, is
    larger than 32 MB or is not a PNG that decodes completely with sides of at most
    8192 pixels counts as missing. Message thread. */
juce::MemoryBlock loadImageFile (const juce::String& fileName);
} // namespace nq::ampsim
