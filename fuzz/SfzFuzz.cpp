// SFZ text with its includes and defines, loaded from disk as the sampler opens an instrument, then
// played for one short block. Zero bytes split the input into the instrument ("main.sfz") and the
// files it may include ("inc.sfz", "sub/inc.sfz"); two small samples lie beside them.
#include "FuzzSupport.h"
#include "SfzMutations.h"

#include "nq/sfz/Sfizz.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <filesystem>
#include <string>

namespace
{
/** A short WAV of a ramp, with a loop, made once. */
const juce::MemoryBlock& sampleBytes (int channels)
{
    static std::array<juce::MemoryBlock, 2> made;
    auto& bytes = made[(size_t)channels - 1];
    if (bytes.isEmpty())
    {
        juce::AudioBuffer<float> ramp (channels, 2000);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < ramp.getNumSamples(); ++i)
                ramp.setSample (c, i, (float)i / 4000.0f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, (unsigned)channels, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (ramp, 0, ramp.getNumSamples());
    }
    return bytes;
}
} // namespace

// A number, a word or a section changed alone keeps the includes and defines around it, which lead
// to the region reading it.
extern "C" std::size_t LLVMFuzzerCustomMutator (std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                                unsigned int seed)
{
    return nq::fuzz::mutateSfzText (data, size, maxSize, seed);
}

NQ_FUZZ_TARGET
{
    nq::fuzz::setUp();
    // The samples are written once; each input writes its own parts over the last input's, and a
    // part it lacks is not there for it. The paths are made once too: building them costs more than
    // writing a short part.
    struct Files
    {
        std::array<std::filesystem::path, 3> parts;
        std::string main;
    };
    static const auto files = []
    {
        const auto folder = nq::fuzz::scratchFolder();
        const auto& mono = sampleBytes (1);
        const auto& stereo = sampleBytes (2);
        nq::fuzz::writeInput ("a.wav", { static_cast<const char*> (mono.getData()), mono.getSize() });
        nq::fuzz::writeInput ("s/b.wav", { static_cast<const char*> (stereo.getData()), stereo.getSize() });
        Files made;
        const char* names[] = { "main.sfz", "inc.sfz", "sub/inc.sfz" };
        for (std::size_t part = 0; part < made.parts.size(); ++part)
            made.parts[part] = folder.getChildFile (names[part]).getFullPathName().toStdString();
        made.main = made.parts[0].string();
        return made;
    }();
    const auto text = nq::fuzz::textOf (data, size);
    std::size_t start = 0;
    for (std::size_t part = 0; part < files.parts.size(); ++part)
    {
        if (start > text.size())
        {
            std::error_code ignored;
            std::filesystem::remove (files.parts[part], ignored);
            continue;
        }
        const auto end = part == 2 ? text.size() : std::min (text.find ('\0', start), text.size());
        nq::fuzz::writeInputAt (files.parts[part], text.substr (start, end - start));
        start = end + 1;
    }

    // One player loads instrument after instrument, as the sampler does; a new one per input would
    // spend the time on its voices' buffers.
    static auto& player = []() -> nq::sfz::Sfizz&
    {
        auto* made = new nq::sfz::Sfizz();
        made->setSampleRate (48000.0f);
        made->setSamplesPerBlock (64);
        return *made;
    }();
    if (!player.loadSfzFile (files.main))
        return 0;
    std::array<std::array<float, 64>, 2> channels {};
    float* outputs[] = { channels[0].data(), channels[1].data() };
    player.cc (0, 1, 100);
    player.noteOn (0, 60, 100);
    player.renderBlock (outputs, 64);
    player.noteOff (0, 60, 0);
    player.renderBlock (outputs, 64);
    player.allSoundOff();
    return 0;
}
