#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <mutex>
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

/** Lets another thread stop a check under way: its connection is dropped and the check fails at
    once. A worker left waiting for the server when the program quits crashed in the network
    library as it was unloaded, so a window stops its checks before it goes. */
class UpdateCheckStop
{
public:
    /** Any thread: stops the check now, or before it connects. */
    void stop();
    bool isStopped() const;

private:
    friend class UpdateService;
    /** The checking thread: false when the check was stopped before its connection. */
    bool attach (juce::WebInputStream&);
    void detach();

    mutable std::mutex lock;
    juce::WebInputStream* live = nullptr;
    bool stopped = false;
};

/** Asks the release service whether a newer release exists for this platform, and keeps the
    user's choice of an automatic check at start ("an" or "aus" in a small text file).
    Holds only values fixed at construction, so a copy can run `check` on a worker thread. */
class UpdateService
{
public:
    /** An empty manifest address means that this build does not check for updates; only the
        part of the platform name before its first "-" selects releases. */
    UpdateService (juce::String manifestAddress, juce::String currentVersion, juce::File settingsFile,
                   juce::String platformName);

    /** Whether this build asks a release service at all. */
    bool hasManifestAddress() const noexcept { return manifestAddress.isNotEmpty(); }

    /** On unless the settings file holds "aus"; always on without a settings file. */
    bool isAutomaticCheckEnabled() const;
    /** Stores the choice; on failure the stored choice stays as it was and the error says why. */
    core::Result<void> setAutomaticCheckEnabled (bool enabled);

    /** Compares dotted version numbers part by part (missing parts count 0); the current
        version is read up to its first blank. */
    static bool isNewer (const juce::String& candidate, const juce::String& current);

    /** Picks the best release for the platform from a release list, or reads a single release.
        A manifest over 1 MiB or nested deeper than 32 levels is refused before it is parsed. */
    static core::Result<UpdateInfo> parseManifest (const juce::String& manifestText, const juce::String& platformName);

    /** Fetches the manifest (blocking): the release when it is newer than the running build,
        nothing when the build is current or nothing is released for the platform. Reads at most one byte
        more of the answer than a manifest may have. With `stop`, another
        thread can stop it (it then fails as an unreachable server does). */
    core::Result<std::optional<UpdateInfo>> check (UpdateCheckStop* stop = nullptr) const;

private:
    juce::String manifestAddress;
    juce::String currentVersion;
    juce::File settingsFile;
    juce::String platformName;
};
} // namespace nq::services
