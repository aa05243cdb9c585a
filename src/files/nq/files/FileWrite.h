#pragma once

#include "nq/core/AtomicWrite.h"

#include <juce_core/juce_core.h>

namespace nq::files
{
/** How the line ends of a text are stored. */
enum class LineEnds
{
    asWritten, // the text's own bytes
    windows // every lone "\n" stored as "\r\n", as the files written so far have them
};

/** Replaces the file with the text as UTF-8, atomically (nq::core::AtomicFile): on failure the old
    file stays and the error's message is the reason in English words (see reasonOf). Any thread. */
core::Result<void> writeText (const juce::File& file, const juce::String& text, LineEnds = LineEnds::asWritten);

/** Replaces the file with the bytes atomically; no bytes make an empty file, never a deleted one. */
core::Result<void> writeData (const juce::File& file, const void* data, std::size_t size);

/** Replaces the target with a whole copy of the source atomically; the source must be a regular file. */
core::Result<void> copyFile (const juce::File& source, const juce::File& target);

/** Creates the folder and its missing parents; the error's message is the reason (see reasonOf). */
core::Result<void> createFolder (const juce::File& folder);

/** The reason of a failed write, in the interface language. */
juce::String reasonOf (const core::Error& error);

/** "message (reason)": a failure message that also says why. */
juce::String withReason (const juce::String& message, const core::Error& error);

/** A stream into an atomically written file, for writers that need an OutputStream (audio, XML).
    Nothing reaches the target until commit; a stream destroyed uncommitted leaves the old file
    and no temporary. After a failed write every further write fails too and commit returns the
    first failure's reason. */
class AtomicFileStream final : public juce::OutputStream
{
public:
    explicit AtomicFileStream (const juce::File& target);

    /** The first failure so far (the temporary not created, a write refused); success otherwise. */
    const core::Result<void>& result() const noexcept { return status; }
    /** Writes what is buffered, syncs and moves the file over its target. */
    core::Result<void> commit();

    /** A stream that writes into this one, for a writer that insists on owning its stream (an
        AudioFormatWriter, which finishes its header when destroyed); this stream must outlive it. */
    std::unique_ptr<juce::OutputStream> lend();

    /** The file holding what was written so far (after flush), for reading it back before commit. */
    juce::File getTemporaryFile() const { return juce::File (juce::String (file.getTemporary().string())); }

    void flush() override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    bool write (const void* data, size_t numBytes) override;

private:
    bool flushBuffer();

    core::AtomicFile file;
    core::Result<void> status;
    juce::MemoryBlock buffer;
    size_t buffered = 0;
    juce::int64 position = 0;
};
} // namespace nq::files
