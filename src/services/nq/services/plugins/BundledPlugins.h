#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace nq::services
{
/** Installs the plug-in bundles shipped with the program into the user's VST3 folder, where
    every host finds them, unless a current copy or one of the user's own is already there.
    A ".nq-bundled" marker inside each copy holds the tag of the build that installed it. */
class BundledPlugins
{
public:
    struct Folders
    {
        juce::File source; // the shipped bundles
        juce::File target; // where they are installed; empty: registered where they are
        juce::StringArray names; // bundle file names to handle; empty: all
    };

    /** "lib/vst3" beside the executable's folder (under "$APPDIR/usr" in a packed image) into "~/.vst3". */
    static Folders defaultFolders();
    /** The same for the given program file in place of the running executable. */
    static Folders defaultFolders (juce::File executable);

    BundledPlugins (Folders folders, juce::String versionTag);

    /** The bundle folders to register, or the first failure (bundles handled before it stay installed). */
    core::Result<juce::Array<juce::File>> install() const;

    static constexpr const char* markerName = ".nq-bundled";

    /** Copies a bundle folder into a new folder; the reason (English words) on failure. Replaceable
        so that tests can make a copy fail half-way. */
    using CopyFunction = std::function<core::Result<void> (const juce::File& source, const juce::File& destination)>;
    void setCopyFunction (CopyFunction f) { copyFolder = std::move (f); }

    /** The hidden folder beside a destination in which a new copy is assembled. */
    static juce::File stagingFolderFor (const juce::File& destination);

private:
    Folders folders;
    juce::String versionTag;
    CopyFunction copyFolder;
};
} // namespace nq::services
