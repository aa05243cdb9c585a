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

AudioFolderCopy::AudioFolderCopy (const juce::File& source, const juce::File& destination)
    : te::ThreadPoolJobWithProgress ("Copy audio")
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
    return totalBytes > 0 ? (float)((double)bytesDone.load() / (double)totalBytes)
                          : (next >= entries.size() ? 1.0f : 0.0f);
}

bool AudioFolderCopy::stop (const juce::String& reason)
{
    failureReason = reason;
    input.reset();
    output.reset(); // removes the file's temporary
    return false;
}

bool AudioFolderCopy::startFile (const Entry& entry)
{
    if (auto folder = files::createFolder (entry.to.getParentDirectory()); !folder)
        return stop (files::reasonOf (folder.error()));
    if (entry.link)
        return entry.linkTo.createSymbolicLink (entry.to, false) || stop (TRANS ("a link could not be made"));
    if (entry.from.isDirectory())
    {
        auto made = files::createFolder (entry.to);
        return made || stop (files::reasonOf (made.error()));
    }
    input = std::make_unique<juce::FileInputStream> (entry.from);
    if (!input->openedOk())
        return stop (TRANS ("the file cannot be read") + ": " + entry.from.getFullPathName());
    output = std::make_unique<files::AtomicFileStream> (entry.to);
    return output->result() || stop (files::reasonOf (output->result().error()));
}

bool AudioFolderCopy::copyStep()
{
    const auto copied = output->writeFromInputStream (*input, stepBytes);
    if (!output->result())
        return stop (files::reasonOf (output->result().error()));
    if (copied < 0)
        return stop (TRANS ("the file cannot be read") + ": " + entries[next].from.getFullPathName());
    bytesDone += copied;
    if (!input->isExhausted())
        return true;
    if (auto committed = output->commit(); !committed)
        return stop (files::reasonOf (committed.error()));
    input.reset();
    output.reset();
    ++next;
    return true;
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
