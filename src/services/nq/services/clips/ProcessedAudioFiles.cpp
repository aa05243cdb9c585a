// Files written by the destructive audio edits: the project's Audio folder and float WAV output.
#include "nq/services/clips/ProcessedAudioFiles.h"

#include "nq/services/ServiceError.h"

#include "nq/files/FileWrite.h"
#include "nq/te/core/FloatWavHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace nq::services
{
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
    // The file arrives whole or not at all: a kill or a full disk leaves no half file under its name.
    files::AtomicFileStream out (file);
    auto failed = [&file, &out]
    {
        if (!out.result())
            return serviceError (core::ErrorCode::fileAccess, "Could not write the file: {path}",
                                 { { "path", file.getFullPathName() } }, out.result().error());
        return serviceError (core::ErrorCode::fileAccess, "Could not write the file: {path}",
                             { { "path", file.getFullPathName() } });
    };
    if (!out.result())
        return failed();
    auto stream = out.lend();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)buffer.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return failed();
    stream.release(); // the writer owns it now

    const bool written = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    writer.reset(); // writes the header's final sizes
    out.flush();
    if (!written || !out.result() || !te::completeFloatWavHeader (out.getTemporaryFile()))
        return failed();
    if (auto committed = out.commit(); !committed)
        return failed();
    return {};
}
} // namespace nq::services
