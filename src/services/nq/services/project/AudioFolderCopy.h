#pragma once

#include "nq/files/FileWrite.h"
#include "nq/te/core/ThreadPoolJobWithProgress.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace nq::services
{
/** Copies a project's "Audio" folder into a new one in short steps, so that a progress window
    can show it and the user can stop it between two steps: a few megabytes a step, whatever the
    files' sizes. Links are copied as links, never followed, so nothing outside the folder is
    read; a link to a folder inside points to that folder in the copy. Each file arrives whole or not at
    all (written atomically). Made on the message thread; its steps run on the progress window's thread. */
class AudioFolderCopy : public te::ThreadPoolJobWithProgress
{
public:
    /** Lists what `source` holds; `destination` must exist. */
    AudioFolderCopy (const juce::File& source, const juce::File& destination);
    ~AudioFolderCopy() override;

    JobStatus runJob() override;
    float getCurrentTaskProgress() override;

    /** After the last step: whether every file and link arrived. */
    bool succeeded() const noexcept { return !failed && next >= entries.size(); }
    /** Why the copy stopped, in the interface language; empty when it did not fail. */
    juce::String getFailureReason() const { return failureReason; }

private:
    struct Entry
    {
        juce::File from, to;
        juce::File linkTo; // what a link made in the copy points to
        juce::int64 size = 0;
        bool link = false;
    };

    bool startFile (const Entry&);
    bool copyStep();
    bool stop (const juce::String& reason);

    std::vector<Entry> entries;
    size_t next = 0;
    juce::int64 totalBytes = 0;
    std::atomic<juce::int64> bytesDone { 0 };
    std::unique_ptr<juce::FileInputStream> input;
    std::unique_ptr<files::AtomicFileStream> output;
    bool failed = false;
    juce::String failureReason;
};
} // namespace nq::services
