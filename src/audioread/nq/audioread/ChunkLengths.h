#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace nq::audioread
{
/** The most chunks walked in one file: real files hold a few dozen, so a file with more is taken as damaged
    rather than walked to its end. */
constexpr int maxChunksWalked = 4096;

/** Reads exactly count bytes at offset; false when the file does not hold them all. */
using ReadAt = std::function<bool (std::int64_t offset, void* dest, std::size_t count)>;

/** Whether the chunks of a WAV (RIFF, RF64) or AIFF/AIFC file fit in the file, walked by their 8-byte
    headers alone. The framework's WAV and AIFF readers allocate what a metadata chunk claims (up to 4 GB)
    before reading it, so no file in which a chunk other than the audio data ("data", "SSND") claims more
    bytes than remain may reach them. The audio data may run past the end: a file cut short is read as far
    as it goes, and nothing can follow it. Only chunks starting inside the container's own size are
    walked, as the framework's readers go no further. Other kinds of file pass: those readers walk no
    chunks of theirs. Any thread.
    Returns empty when the chunks fit, else the reason (translated), e.g. "the 'INST' chunk claims more
    bytes than the file holds". */
juce::String checkChunkLengths (const ReadAt& read, std::int64_t fileSize);
} // namespace nq::audioread
