#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace nq::services
{
/** A published release of the program. */
struct UpdateInfo
{
    juce::String version; // as the manifest gives it
    juce::String url; // https download address
    juce::String date; // publication date
    juce::String channel; // release channel; empty for releases taken from a release list
};

/** Asks the release service whether a newer release exists for this platform, and keeps the
    user's choice of an automatic check at start ("an" or "aus" in a small text file).
    Holds only values fixed at construction, so a copy can run `check` on a worker thread. */
class UpdateService
{
public:
    /** An empty manifest address means that this build does not check for updates; only the
        part of the platform name before its first "-" selects releases. */
    UpdateService (juce::String manifestAddress, juce::String currentVersion, juce::File settingsFile, juce::String platformName);

    /** Whether this build asks a release service at all. */
    bool hasManifestAddress() const noexcept { return manifestAddress.isNotEmpty(); }

    /** On unless the settings file holds "aus"; always on without a settings file. */
    bool isAutomaticCheckEnabled() const;
    void setAutomaticCheckEnabled (bool enabled);

    /** Compares dotted version numbers part by part (missing parts count 0); the current
        version is read up to its first blank. */
    static bool isNewer (const juce::String& candidate, const juce::String& current);

    /** Picks the best release for the platform from a release list, or reads a single release. */
    static core::Result<UpdateInfo> parseManifest (const juce::String& manifestText, const juce::String& platformName);

    /** Fetches the manifest (blocking): the release when it is newer than the running build,
        nothing when the build is current or nothing is released for the platform. */
    core::Result<std::optional<UpdateInfo>> check() const;

private:
    juce::String manifestAddress;
    juce::String currentVersion;
    juce::File settingsFile;
    juce::String platformName;
};
} // namespace nq::services
