#pragma once

#include "nq/audioread/GuardedFileStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace nq::audioread
{
/** A reader over libsndfile for what the framework's readers decode wrongly or not at all:
    u-law, a-law and ADPCM WAV, 64-bit float, Wave64, AIFC, RIFX, CAF, MPEG audio (all layers and
    versions, the encoder delay of a gapless header trimmed) and WAVs whose metadata the framework
    must not parse. Delivers float samples as the file holds them; one thread at a time.
    Encodings that cannot seek (GSM 6.10) are read from the start, in order: a read ahead decodes
    up to it, a read behind starts the decoder again. A read that cannot deliver what the length
    promises returns false. */
class SndfileReader final : public juce::AudioFormatReader
{
public:
    /** The reader, or why libsndfile refused the file (translated). With countFrames (a file cut
        short, whose header promises more, or one whose header gives no exact length), and for a
        length the decoder does not know, the length is what decodes, counted by decoding it once. */
    static core::Result<std::unique_ptr<SndfileReader>> open (std::unique_ptr<GuardedFileStream> stream,
                                                              bool countFrames = false);
    ~SndfileReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    SndfileReader (std::unique_ptr<GuardedFileStream> stream, void* handle, const juce::String& formatName,
                   bool seekable);
    /** Puts the handle at frame; false when it cannot get there. */
    bool moveTo (juce::int64 frame);
    /** Decodes and drops frames up to frame; false when the decoder ends before it. */
    bool skipTo (juce::int64 frame);

    std::unique_ptr<GuardedFileStream> file; // outlives the handle that reads it
    void* handle = nullptr; // SNDFILE*
    bool seekable = true;
    juce::int64 nextFrame = 0; // where the handle stands; -1 unknown
    std::vector<float> interleaved;
};
} // namespace nq::audioread
