#include "nq/services/project/AudioFolderCopy.h"

#include <sys/stat.h>

namespace nq::services
{
namespace
{
/** A regular file, asked without following a link: a pipe or a device in the folder would
    block the copy or never end. */
bool isRegularFile (const juce::File& file)
{
    struct stat info
    {
    };
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

// a step long enough to copy at disk speed, short enough to answer cancel at once
constexpr int stepBytes = 8 << 20;
} // namespace

AudioFolderCopy::AudioFolderCopy (const juce::File& source, const juce::File& destination) : te::ThreadPoolJobWithProgress ("Copy audio")
{
    for (const auto& entry : juce::RangedDirectoryIterator (source, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();
        Entry item { file, destination.getChildFile (file.getRelativePathFrom (source)), {}, 0, file.isSymbolicLink() };
        // a link to a file of the folder itself is copied as that file; any other stays a link
        if (item.link && file.getLinkedTarget().isAChildOf (source) && isRegularFile (file.getLinkedTarget()))
        {
            item.from = file.getLinkedTarget();
            item.link = false;
            item.size = item.from.getSize();
            totalBytes += item.size;
            entries.push_back (item);
            continue;
        }
        if (item.link)
        {
            // a link to a folder of the folder itself points to that folder in the copy, so the copy
            // does not reach back into the project it came from; any other keeps its target
            const auto target = file.getLinkedTarget();
            item.linkTo = target.isDirectory() && (target == source || target.isAChildOf (source))
                              ? destination.getChildFile (target.getRelativePathFrom (source))
                              : target;
        }
        if (!item.link && entry.isDirectory())
        {
            entries.push_back (item); // made before the files inside it
            continue;
        }
        if (!item.link && !isRegularFile (file))
            continue; // a pipe, a socket or a device is no audio and is left behind
        item.size = item.link ? 0 : entry.getFileSize();
        totalBytes += item.size;
        entries.push_back (item);
    }
}

AudioFolderCopy::~AudioFolderCopy() = default;

float AudioFolderCopy::getCurrentTaskProgress()
{
    return totalBytes > 0 ? (float)((double)bytesDone.load() / (double)totalBytes) : (next >= entries.size() ? 1.0f : 0.0f);
}

bool AudioFolderCopy::startFile (const Entry& entry)
{
    if (entry.link)
        return entry.to.getParentDirectory().createDirectory() && entry.linkTo.createSymbolicLink (entry.to, false);
    if (entry.from.isDirectory())
        return entry.to.createDirectory().wasOk();
    if (!entry.to.getParentDirectory().createDirectory())
        return false;
    input = std::make_unique<juce::FileInputStream> (entry.from);
    output = std::make_unique<juce::FileOutputStream> (entry.to);
    return input->openedOk() && output->openedOk();
}

bool AudioFolderCopy::copyStep()
{
    const auto copied = output->writeFromInputStream (*input, stepBytes);
    if (copied < 0)
        return false;
    bytesDone += copied;
    if (!input->isExhausted())
        return true;
    output->flush();
    const bool ok = output->getStatus().wasOk();
    input.reset();
    output.reset();
    ++next;
    return ok;
}

juce::ThreadPoolJob::JobStatus AudioFolderCopy::runJob()
{
    if (failed || next >= entries.size())
        return jobHasFinished;

    if (input == nullptr)
    {
        const auto& entry = entries[next];
        if (!startFile (entry))
        {
            failed = true;
            return jobHasFinished;
        }
        if (input == nullptr) // a folder or a link: done in one go
        {
            ++next;
            return next < entries.size() ? jobNeedsRunningAgain : jobHasFinished;
        }
    }
    if (!copyStep())
    {
        failed = true;
        return jobHasFinished;
    }
    return next < entries.size() ? jobNeedsRunningAgain : jobHasFinished;
}
} // namespace nq::services
