/*
 * Writes files through the core library's atomic file functions, taking JUCE files and texts.
 * Whole texts and blocks go out in one call; AtomicFileStream serves code that writes piece by
 * piece. The stream collects small writes in a buffer and remembers its first failure, after which
 * further writes fail and commit returns that error. Its owner must call commit at the end, since
 * flushing alone does not commit.
 */
#include "nq/files/FileWrite.h"

#include <cstring>

namespace nq::files
{
namespace
{
std::filesystem::path pathOf (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toStdString());
}

// Existing pairs are reduced to "\n" first, or "\r\n" would become "\r\r\n". So "a\r\nb\n" becomes
// "a\r\nb\r\n".
juce::String windowsLineEnds (const juce::String& text) { return text.replace ("\r\n", "\n").replace ("\n", "\r\n"); }

constexpr size_t streamBufferBytes = 64 * 1024;

// Passes each call to a stream it doesn't own, for code that wants to own and delete its output
// stream. Deleting it neither flushes nor commits the target, which must outlive it.
class LentStream final : public juce::OutputStream
{
public:
    explicit LentStream (juce::OutputStream& owner) : target (owner) {}
    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

private:
    juce::OutputStream& target;
};
} // namespace

core::Result<void> writeText (const juce::File& file, const juce::String& text, LineEnds lineEnds)
{
    const auto stored = lineEnds == LineEnds::windows ? windowsLineEnds (text) : text;
    // The bytes are a view into stored, which must stay alive until the call returns. The count
    // leaves out the terminating zero.
    return core::writeFileAtomically (pathOf (file), { stored.toRawUTF8(), stored.getNumBytesAsUTF8() });
}

core::Result<void> writeData (const juce::File& file, const void* data, std::size_t size)
{
    return core::writeFileAtomically (pathOf (file), { static_cast<const char*> (data), size });
}

core::Result<void> copyFile (const juce::File& source, const juce::File& target)
{
    return core::copyFileAtomically (pathOf (source), pathOf (target));
}

core::Result<void> createFolder (const juce::File& folder) { return core::createFolder (pathOf (folder)); }

juce::String reasonOf (const core::Error& error)
{
    return juce::translate (juce::String::fromUTF8 (error.message.c_str()));
}

juce::String withReason (const juce::String& message, const core::Error& error)
{
    return message + " (" + reasonOf (error) + ")";
}

//==============================================================================
AtomicFileStream::AtomicFileStream (const juce::File& target) : file (pathOf (target)), buffer (streamBufferBytes)
{
    // A constructor can't return the error, so it is kept in status and shows up in the first
    // write and in commit.
    status = file.open();
}

bool AtomicFileStream::flushBuffer()
{
    if (!status)
        return false;
    if (buffered > 0)
    {
        status = file.write ({ static_cast<const char*> (buffer.getData()), buffered });
        // Emptied even when the write failed; status then blocks further writes, so the lost bytes
        // are never followed by later ones.
        buffered = 0;
    }
    return status.has_value();
}

void AtomicFileStream::flush() { flushBuffer(); }

bool AtomicFileStream::write (const void* data, size_t numBytes)
{
    if (!status)
        return false;
    // With 60000 bytes waiting, 10000 more exceed the 65536 of the buffer, so the waiting bytes go
    // out first and the new ones start an empty buffer. A block of 100000 bytes goes straight to
    // the file, after the flush so that the order is kept.
    if (buffered + numBytes > buffer.getSize())
    {
        if (!flushBuffer())
            return false;
        if (numBytes > buffer.getSize())
        {
            status = file.write ({ static_cast<const char*> (data), numBytes });
            position += static_cast<juce::int64> (numBytes);
            return status.has_value();
        }
    }
    std::memcpy (static_cast<char*> (buffer.getData()) + buffered, data, numBytes);
    buffered += numBytes;
    // The position counts buffered bytes too, so it can be ahead of what the file has received.
    position += static_cast<juce::int64> (numBytes);
    return true;
}

bool AtomicFileStream::setPosition (juce::int64 newPosition)
{
    if (newPosition == position)
        return status.has_value();
    // Buffered bytes belong to the old position and must be written before the file seeks.
    if (!flushBuffer())
        return false;
    status = file.seek (newPosition);
    if (status)
        position = newPosition;
    return status.has_value();
}

std::unique_ptr<juce::OutputStream> AtomicFileStream::lend() { return std::make_unique<LentStream> (*this); }

core::Result<void> AtomicFileStream::commit()
{
    // The last bytes may still be in the buffer; if they or an earlier step failed, the file is
    // not committed.
    if (!flushBuffer())
        return status;
    status = file.commit();
    return status;
}
} // namespace nq::files
