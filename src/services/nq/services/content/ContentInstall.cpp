// Downloading and unpacking a content package: a worker-thread operation of the content service.
#include "nq/services/content/ContentService.h"

#include "nq/services/content/ArchiveExtraction.h"
#include "nq/services/ServiceError.h"

#include "nq/files/FileWrite.h"

namespace nq::services
{
namespace
{
// Bytes moved per read, and so also how often a running download asks whether it was cancelled.
constexpr int downloadChunkBytes = 65536;

/** What the archive may unpack to: four times the catalogue size, and never into the last
    256 MiB of the volume when it reports its free space. */
juce::int64 unpackBound (const ContentPackage& package, juce::int64 freeBytes)
{
    // For a 750 MiB package the bound is 3000 MiB. With 2048 MiB free it drops to 1792 MiB, and
    // with less than 256 MiB free to zero, which refuses any archive with content. A free space of
    // 0 means the volume did not report it, so only the size limit counts.
    auto bound = 4 * std::max<juce::int64> (0, package.sizeBytes);
    if (freeBytes > 0)
        bound = std::min (bound, std::max<juce::int64> (0, freeBytes - ContentService::reservedFreeBytes));
    return bound;
}

juce::String markerText (const juce::String& id)
{
    // The var made below takes over this reference-counted object, so it is not deleted here.
    auto* object = new juce::DynamicObject();
    object->setProperty ("id", id);
    object->setProperty ("installed", juce::Time::getCurrentTime().toISO8601 (true));
    return juce::JSON::toString (juce::var (object), false);
}
} // namespace

// Runs in a fixed order: space check, download, unpacking, marker. The download fills progress
// from 0 to 0.9 and the unpacking the rest, up to 1. Cancelling is possible between chunks in both
// phases, but no longer once the unpacking has finished.
core::Result<void> ContentService::install (const juce::String& id, const std::function<void (float)>& onProgress,
                                            const std::function<bool()>& shouldCancel)
{
    const auto* package = find (id);
    if (package == nullptr)
        return serviceError (core::ErrorCode::notFound, "Package not found.");
    // Success without a download, and without any call to onProgress.
    if (isInstalled (id))
        return {};

    folder.createDirectory();
    const auto freeBytes = folder.getBytesFreeOnVolume();
    // The archive and the files unpacked from it lie on the volume together until the download is
    // deleted, so a 750 MiB package asks for 1500 MiB.
    if (freeBytes > 0 && freeBytes < 2 * package->sizeBytes)
        return serviceError (core::ErrorCode::fileAccess, "Not enough disk space: {needed} needed, {free} free.",
                             { { "needed", juce::File::descriptionOfSizeInBytes (2 * package->sizeBytes) },
                               { "free", juce::File::descriptionOfSizeInBytes (freeBytes) } });

    const auto packageFolder = getPackageFolder (id);
    const auto download = downloadFileFor (id);
    // Also usable before the package folder exists, since deleting a missing folder does nothing.
    // Close the output stream first: Windows does not delete a file that is still open.
    const auto cleanUp = [&]
    {
        download.deleteFile();
        packageFolder.deleteRecursively();
    };
    const auto cancelled = [&] { return shouldCancel && shouldCancel(); };

    // Stays 0 when no server answered, and then appears as the code in the message.
    int status = 0;
    auto in = juce::URL (package->url)
                  .createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                          .withConnectionTimeoutMs (15000)
                                          .withNumRedirectsToFollow (5)
                                          .withStatusCode (&status));
    // A failed request can still yield a stream, holding the server's error page. The status check
    // keeps that page from being saved as the archive.
    if (in == nullptr || status >= 400)
        return serviceError (core::ErrorCode::fileAccess, "Download not possible ({code}): {url}",
                             { { "code", juce::String (status) }, { "url", package->url } });

    // The file stream appends to an existing file, so a leftover download would end up in front of
    // the new one.
    download.deleteFile();
    {
        auto out = std::make_unique<juce::FileOutputStream> (download, 16384);
        if (out->failedToOpen())
            return serviceError (core::ErrorCode::fileAccess, "File is not writable: {path}",
                                 { { "path", download.getFullPathName() } });

        // A server may leave the length out, which gives -1. The catalogue size then stands in,
        // good enough for a progress display.
        auto expected = in->getTotalLength();
        if (expected < 1)
            expected = package->sizeBytes;
        juce::HeapBlock<char> buffer (downloadChunkBytes);
        juce::int64 received = 0;
        while (!in->isExhausted())
        {
            if (cancelled())
            {
                out->flush();
                out.reset();
                cleanUp();
                return serviceError (core::ErrorCode::cancelled, "Download cancelled.");
            }
            ++downloadReadsBegun;
            const auto read = in->read (buffer, downloadChunkBytes);
            if (read < 1)
                break;
            if (!out->write (buffer, static_cast<size_t> (read)))
            {
                out.reset();
                cleanUp();
                return serviceError (core::ErrorCode::fileAccess, "Writing failed (disk full?).");
            }
            received += read;
            // Clamped, because more can arrive than the catalogue size suggests: progress stays at
            // 0.9 then. Half of the expected bytes gives 0.45.
            if (onProgress && expected > 0)
                onProgress (0.9f * static_cast<float> (std::min (received, expected)) / static_cast<float> (expected));
        }
        out->flush();
    }
    in.reset();

    juce::ZipFile archive (download);
    // A file without a readable ZIP directory also reports no entries, so one test covers both
    // cases. It also keeps the progress division below from dividing by zero.
    const int entries = archive.getNumEntries();
    if (entries == 0)
    {
        cleanUp();
        return serviceError (core::ErrorCode::fileAccess, "The archive is empty or not a ZIP file.");
    }

    packageFolder.createDirectory();
    // The free space is read again, as the downloaded archive has used some of it since the first
    // check.
    const auto extracted =
        extractArchive (archive, packageFolder, unpackBound (*package, folder.getBytesFreeOnVolume()), shouldCancel,
                        [&] (int done)
                        {
                            // After 50 of 200 entries this reports 0.925.
                            if (onProgress)
                                onProgress (0.9f + static_cast<float> (done) * 0.1f / static_cast<float> (entries));
                        });
    if (!extracted)
    {
        // extractArchive leaves behind what it had written, so removing it falls to this method.
        cleanUp();
        if (extracted.error().code == core::ErrorCode::cancelled)
            return serviceError (core::ErrorCode::cancelled, "Installation cancelled.");
        return serviceError (core::ErrorCode::fileAccess, "Extraction failed: {error}",
                             { { "error", juce::String::fromUTF8 (extracted.error().message.c_str()) } });
    }

    download.deleteFile();
    // The marker is what makes the package installed: without it the unpacked files are lost space.
    const auto marker = packageFolder.getChildFile (markerName);
    // A link under the marker's name counts as a failed write, so nothing is written to its
    // target.
    auto written = marker.isSymbolicLink() ? core::fail (core::ErrorCode::fileAccess, "it is a link")
                                           : files::writeText (marker, markerText (id), files::LineEnds::windows);
    if (!written)
    {
        // The download is already gone here, so only the unpacked files are left to remove.
        packageFolder.deleteRecursively();
        return serviceError (core::ErrorCode::fileAccess, "File is not writable: {path}",
                             { { "path", marker.getFullPathName() } }, written.error());
    }
    return {};
}
} // namespace nq::services
