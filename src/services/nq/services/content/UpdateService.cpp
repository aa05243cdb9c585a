/*
 * Decides whether a newer release exists and keeps the user's on/off choice for the automatic
 * check. A check opens a web stream, reads a bounded answer, hands the text to the manifest parser
 * and compares the release found with the running version. The parser and the version comparison
 * are static and touch no network or file, so they work on plain strings. The stop object is
 * shared between the checking thread and the thread that stops it; its lock guards both the
 * stopped flag and the pointer to the live stream.
 */
#include "nq/services/content/UpdateService.h"

#include "nq/files/FileWrite.h"
#include "nq/files/GuardedParse.h"
#include "nq/services/ServiceError.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace nq::services
{
namespace
{
constexpr int connectionTimeoutMs = 8000;
constexpr int redirectsFollowed = 3;
// A release list of many years is a few kilobytes; an answer far beyond that is no manifest of ours.
constexpr std::int64_t maxManifestBytes = 1024 * 1024;
constexpr int maxManifestNesting = 32;

// The English text is the key for the translation; the error carries the translated text as UTF-8.
std::unexpected<core::Error> failTranslated (core::ErrorCode code, const char* englishText)
{
    return core::fail (code, juce::translate (englishText).toStdString());
}

// Every part between dots, empty ones included.
juce::StringArray versionParts (const juce::String& text)
{
    // "1..2" gives "1", "" and "2", and an empty text gives one empty part, so the result is never
    // empty and positions stay aligned for isNewer.
    juce::StringArray parts;
    int start = 0;
    for (;;)
    {
        const auto dot = text.indexOfChar (start, '.');
        if (dot < 0)
        {
            parts.add (text.substring (start));
            return parts;
        }
        parts.add (text.substring (start, dot));
        start = dot + 1;
    }
}

// The leading integer of a part (blanks skipped, optional sign); 0 when there are no digits.
juce::int64 leadingInteger (const juce::String& part)
{
    // "10-beta" gives 10, "beta" gives 0 and "-3" gives -3; whatever follows the digits is
    // ignored.
    auto p = part.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // Below this limit, value * 10 + 9 still fits into 64 bits. Once the value reaches it, further
    // digits are read but dropped, so an absurdly long number stays large instead of overflowing.
    constexpr auto limit = std::numeric_limits<juce::int64>::max() / 10 - 10;
    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < limit)
            value = value * 10 + (*p - '0');

    return negative ? -value : value;
}

// The scheme may be in any letter case; a blank, tab or line break anywhere in the address rules
// it out. In a release list such an entry is skipped, while a single release fails because of it.
bool isUsableDownloadAddress (const juce::String& url)
{
    return url.startsWithIgnoreCase ("https://") && !url.containsAnyOf (" \t\r\n");
}

// A missing member, or a value that is no object, gives an empty string, so callers test for
// emptiness only. A number becomes its text.
juce::String textMember (const juce::var& object, const char* name) { return object.getProperty (name, {}).toString(); }

/** At most one byte more than a manifest may have: enough to tell that the answer is too large. */
juce::String readBoundedAnswer (juce::InputStream& stream)
{
    juce::MemoryOutputStream answer;
    char buffer[8192];
    while (static_cast<std::int64_t> (answer.getDataSize()) <= maxManifestBytes)
    {
        // Never asks for more than what is left up to the limit plus one byte. With exactly
        // maxManifestBytes read, one more byte is wanted; if it arrives, the size is over the
        // limit, the loop ends and parseManifest refuses the text.
        const auto wanted =
            std::min<std::int64_t> (sizeof (buffer), maxManifestBytes + 1 - (std::int64_t)answer.getDataSize());
        const auto got = stream.read (buffer, static_cast<int> (wanted));
        // The end of the stream and a read error both end the loop; what came before is kept, and
        // the parser judges it.
        if (got <= 0)
            break;
        answer.write (buffer, static_cast<size_t> (got));
    }
    return answer.toString();
}
} // namespace

UpdateService::UpdateService (juce::String address, juce::String version, juce::File file, juce::String platform)
    : manifestAddress (std::move (address)), currentVersion (std::move (version)), settingsFile (std::move (file)),
      platformName (std::move (platform))
{
}

bool UpdateService::isAutomaticCheckEnabled() const
{
    if (settingsFile == juce::File())
        return true;
    // One word: anything that is no small regular file (a FIFO would block the start) reads as on.
    const auto text = files::readGuardedText (settingsFile, { 64 * 1024, "Update settings" });
    // The comparison is exact apart from surrounding blanks and line ends: "aus" with a newline is
    // off, "AUS" is on. A file that cannot be read counts as on too.
    return !text || juce::String::createStringFromData (text->data(), static_cast<int> (text->size())).trim() != "aus";
}

core::Result<void> UpdateService::setAutomaticCheckEnabled (bool enabled)
{
    // Without a settings file there is nothing to store, which counts as success; the check then
    // still reads as enabled.
    if (settingsFile == juce::File())
        return {};
    (void)settingsFile.getParentDirectory().createDirectory(); // a missing folder is reported by the write itself
    if (auto written = files::writeText (settingsFile, enabled ? "an" : "aus"); !written)
        return serviceError (core::ErrorCode::fileAccess, "Could not save settings: {file}",
                             { { "file", settingsFile.getFullPathName() } }, written.error());
    return {};
}

bool UpdateService::isNewer (const juce::String& candidate, const juce::String& current)
{
    const auto candidateParts = versionParts (candidate.trim());
    // The running version may carry a suffix after a blank: "2.1 beta" is compared as "2.1".
    const auto currentParts = versionParts (current.upToFirstOccurrenceOf (" ", false, false).trim());

    const auto count = juce::jmax (candidateParts.size(), currentParts.size());
    for (int i = 0; i < count; ++i)
    {
        const auto candidateValue = i < candidateParts.size() ? leadingInteger (candidateParts[i]) : 0;
        const auto currentValue = i < currentParts.size() ? leadingInteger (currentParts[i]) : 0;
        // The first differing part decides, and by number rather than by text: "1.10" is newer
        // than "1.9" because 10 > 9. "1.2" and "1.2.0" are equal, so neither is newer.
        if (candidateValue != currentValue)
            return candidateValue > currentValue;
    }
    return false;
}

// A "releases" array selects the list form, even when it is empty; anything else is read as one
// release, for which the platform is not looked at. In a list, unusable entries are skipped, so
// one bad entry does not spoil the others.
core::Result<UpdateInfo> UpdateService::parseManifest (const juce::String& manifestText, const juce::String& platform)
{
    const auto utf8 = manifestText.toStdString();
    const auto parsed = files::parseGuardedJson (utf8, { maxManifestBytes, "Update manifest", maxManifestNesting });
    // These checks only choose a more precise message after the parse has been refused. Other
    // parse failures fall through to the incomplete manifest error.
    if (!parsed && static_cast<std::int64_t> (utf8.size()) > maxManifestBytes)
        return failTranslated (core::ErrorCode::unsupportedContent, "Update manifest too large.");
    if (!parsed && core::jsonNestingDepth (utf8) > maxManifestNesting)
        return failTranslated (core::ErrorCode::unsupportedContent, "Update manifest nested too deeply.");
    // Text that is no JSON at all reads as no object: the manifest is incomplete.
    const auto manifest = parsed ? *parsed : juce::var();
    const auto releases = manifest.getProperty ("releases", {});

    if (releases.isArray())
    {
        // "linux-x64" selects entries whose platform is exactly "linux", letter case included.
        const auto platformKey = platform.upToFirstOccurrenceOf ("-", false, false);

        std::optional<UpdateInfo> best;
        juce::String bestFile;
        for (const auto& release : *releases.getArray())
        {
            const auto version = textMember (release, "version");
            const auto url = textMember (release, "url");
            if (textMember (release, "platform") != platformKey || version.isEmpty() || !isUsableDownloadAddress (url))
                continue;

            // At equal versions an installer or package beats a plain archive.
            const auto file = textMember (release, "file");
            // The tie rule needs identical version texts. With "1.2" as .zip and then "1.2" as
            // .deb the second wins; between two equal entries of the same sort the first one
            // stays.
            const bool better =
                !best.has_value() || isNewer (version, best->version) ||
                (version == best->version && !file.endsWithIgnoreCase (".zip") && bestFile.endsWithIgnoreCase (".zip"));
            if (better)
            {
                // The first ten characters of an ISO 8601 timestamp are its date.
                best = UpdateInfo { version, url, textMember (release, "published_at").substring (0, 10), {} };
                bestFile = file;
            }
        }

        // check relies on this being the one notFound error of the parser: it turns it into "no
        // update" instead of a failure.
        if (!best.has_value())
            return failTranslated (core::ErrorCode::notFound, "No version has been released for this platform yet.");
        return *best;
    }

    UpdateInfo info { textMember (manifest, "version"), textMember (manifest, "url"), textMember (manifest, "date"),
                      textMember (manifest, "channel") };
    if (!manifest.isObject() || info.version.isEmpty() || info.url.isEmpty())
        return failTranslated (core::ErrorCode::invalidRequest,
                               "Update manifest incomplete (version and url expected).");
    if (!isUsableDownloadAddress (info.url))
        return failTranslated (core::ErrorCode::invalidRequest, "Update manifest names no https download address.");
    return info;
}

void UpdateCheckStop::stop()
{
    // The lock is held during the cancel, so detach has to wait and the checking thread cannot
    // destroy the stream meanwhile. The flag is never cleared, so a stopped object refuses later
    // checks as well.
    const std::lock_guard<std::mutex> guard (lock);
    stopped = true;
    if (live != nullptr)
        live->cancel();
}

bool UpdateCheckStop::isStopped() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return stopped;
}

// Registers the stream and reads the flag under one lock: a stop that came earlier is seen here, a
// later one finds the stream to cancel.
bool UpdateCheckStop::attach (juce::WebInputStream& stream)
{
    const std::lock_guard<std::mutex> guard (lock);
    live = &stream;
    return !stopped;
}

void UpdateCheckStop::detach()
{
    const std::lock_guard<std::mutex> guard (lock);
    live = nullptr;
}

core::Result<std::optional<UpdateInfo>> UpdateService::check (UpdateCheckStop* stop) const
{
    if (manifestAddress.isEmpty())
        return failTranslated (core::ErrorCode::unsupportedContent, "This build does not check for updates.");

    juce::WebInputStream stream (juce::URL (manifestAddress), false);
    stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (redirectsFollowed);
    // Must come before connect, which blocks: from here on another thread can break off the wait
    // for the server.
    if (stop != nullptr && !stop->attach (stream))
        return failTranslated (core::ErrorCode::fileAccess, "Update server not reachable.");
    const bool connected = stream.connect (nullptr) && !stream.isError();
    const auto text = connected && stream.getStatusCode() <= 399 ? readBoundedAnswer (stream) : juce::String();
    // Comes after the last blocking read, so that reading can be cancelled too, and before the
    // stream goes out of scope at the return.
    if (stop != nullptr)
        stop->detach();
    if (!connected || stream.getStatusCode() > 399)
        return failTranslated (core::ErrorCode::fileAccess, "Update server not reachable.");

    const auto release = parseManifest (text, platformName);
    if (!release.has_value())
    {
        if (release.error().code == core::ErrorCode::notFound)
            return std::optional<UpdateInfo>();
        return std::unexpected (release.error());
    }

    if (isNewer (release->version, currentVersion))
        return std::optional<UpdateInfo> (*release);
    return std::optional<UpdateInfo>();
}
} // namespace nq::services
