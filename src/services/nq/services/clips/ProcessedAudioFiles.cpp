// Files written by the destructive audio edits: the project's Audio folder and float WAV output.
#include "nq/services/clips/ProcessedAudioFiles.h"

#include "nq/services/ServiceError.h"
#include "nq/te/render/FloatWavHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace nq::services
{
namespace
{
constexpr int outputBufferBytes = 16384;
}

core::Result<juce::File> audioFolderOf (const juce::File& projectFolder)
{
    // Without a project folder JUCE would resolve the child against the root.
    if (projectFolder == juce::File())
        return serviceError (core::ErrorCode::fileAccess, "The Audio/ folder is missing.");
    const auto folder = projectFolder.getChildFile ("Audio");
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return serviceError (core::ErrorCode::fileAccess, "The Audio/ folder is missing.");
    if (!folder.isDirectory())
        return serviceError (core::ErrorCode::fileAccess, "The Audio/ folder is missing.");
    return folder;
}

juce::File freeFileFor (const juce::File& folder, const juce::String& fileName)
{
    const auto file = folder.getChildFile (fileName);
    return file.exists() ? file.getNonexistentSibling (false) : file;
}

core::Result<void> writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    auto failed = [&file]
    { return serviceError (core::ErrorCode::fileAccess, "Could not write the file: {path}", { { "path", file.getFullPathName() } }); };

    auto stream = std::make_unique<juce::FileOutputStream> (file, outputBufferBytes);
    if (!stream->openedOk())
        return failed();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)buffer.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return failed();
    }
    stream.release(); // the writer owns it now

    const bool written = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    writer.reset(); // closes the file, writing the header's final sizes
    if (!written || !te::completeFloatWavHeader (file))
    {
        file.deleteFile();
        return failed();
    }
    return {};
}
} // namespace nq::services
