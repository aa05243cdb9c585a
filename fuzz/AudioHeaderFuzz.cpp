// Audio file headers through the program's own readers: the engine's reader (regular files only, the
// format chosen by extension: WAV, AIFF, FLAC, Ogg Vorbis, MP3, a freeze file), and the sampler's (its
// sane-format check, the plain-PCM layout it streams from, and the head it loads). A reader that opens
// reads a bounded run of frames from the start and from the declared end. The first byte picks the
// extension.
#include "FuzzSupport.h"

#include "nq/sfz/PcmWav.h"
#include "nq/sfz/SampleData.h"
#include "nq/te/core/AudioFileFormatManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
void readSome (juce::AudioFormatReader& reader)
{
    const int channels = static_cast<int> (juce::jlimit (1u, 8u, reader.numChannels));
    juce::AudioBuffer<float> buffer (channels, 512);
    reader.read (&buffer, 0, 512, 0, true, channels > 1);
    if (reader.lengthInSamples > 512)
        reader.read (&buffer, 0, 512, reader.lengthInSamples - 512, true, channels > 1);
}
} // namespace

NQ_FUZZ_TARGET
{
    nq::fuzz::setUp();
    if (size == 0)
        return 0;
    static nq::te::AudioFileFormatManager formats;
    const char* extensions[] = { ".wav", ".aif", ".flac", ".ogg", ".mp3", ".freeze" };
    nq::fuzz::scratchFolder();
    const auto file =
        nq::fuzz::writeInput (juce::String ("sound") + extensions[data[0] % 6], nq::fuzz::textOf (data, size, 1));

    if (auto reader = formats.createReaderFor (file))
        readSome (*reader);

    const std::filesystem::path path (file.getFullPathName().toStdString());
    std::string error;
    if (auto reader = nq::sfz::openAudioFile (path, error))
        readSome (*reader);
    nq::sfz::findPcmLayout (path);
    nq::sfz::SampleData::load (path, 0, error);
    return 0;
}
