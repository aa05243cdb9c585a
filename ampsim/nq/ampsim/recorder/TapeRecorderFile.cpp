#include "nq/ampsim/recorder/TapeRecorder.h"

#include "nq/files/FileWrite.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace nq::ampsim
{
namespace
{
/** Whether the file reads back as the stereo 24-bit take of that length; catches a write that
    the writer could not report, such as a full disk at close. */
bool readsBackAs (const juce::File& file, std::int64_t length)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    return reader != nullptr && reader->numChannels == 2 && reader->bitsPerSample == 24 &&
           reader->lengthInSamples == length;
}
} // namespace

bool TapeRecorder::saveTrack (int track, const juce::File& file) const
{
    if (!isTrack (track) || state.load() != stopped || file.isDirectory())
        return false;
    const auto& t = tracks[(size_t)track];
    const int length = std::min (t.length.load(), capacity);
    if (length <= 0 || !t.allocated.load())
        return false;

    // The take replaces the target only once it is complete; a failure leaves the old file and no temporary.
    files::AtomicFileStream out (file);
    if (!out.result())
        return false;
    {
        auto stream = out.lend();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns the stream now
        const float* channels[] = { t.left.data(), t.right.data() };
        if (!writer->writeFromFloatArrays (channels, 2, length))
            return false;
    } // the writer completes the header here
    out.flush();
    return out.result() && readsBackAs (out.getTemporaryFile(), length) && out.commit().has_value();
}
} // namespace nq::ampsim
