/*
 * Turns blocks of samples into MP3 in an output stream, by one of two writers behind the same
 * interface. The library writer encodes each block as it arrives and completes the stream in its
 * destructor. The program writer only stores the blocks in a WAV file and does all its encoding in
 * the destructor, so its MP3 exists only once the writer is destroyed. Opened libraries are shared
 * by path and stay loaded for the life of the process.
 */
#include "nq/te/render/LameWriters.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace nq::te
{
namespace
{
// Indexed by quality index minus numVbrSteps. LAMEManager::getQualityOptions counts on fourteen
// entries here.
constexpr int constantRates[] = { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
constexpr int numVbrSteps = 10;

// Stores the symbol's address in the field and tells whether it was found, so that calls can be
// chained with &&.
template <typename Fn>
bool resolve (void* handle, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn> (dlsym (handle, name));
    return fn != nullptr;
}

/** Encodes through the library as the samples come; the tag frame is written over the
    first frame at the end when the stream can seek. */
class LibraryWriter : public juce::AudioFormatWriter
{
public:
    LibraryWriter (const Library& libraryToUse, lame_t encoderToUse, juce::OutputStream* out, double rate, int channels)
        : juce::AudioFormatWriter (out, "MP3 (LAME)", rate, (unsigned int)channels, 32), lib (libraryToUse),
          encoder (encoderToUse)
    {
        usesFloatingPointData = true;
        // The stream may already hold data, so the first MP3 frame is not necessarily at position
        // 0.
        startPosition = out->getPosition();
    }

    // The order matters: the flush emits the samples still held back, the tag is read after it so
    // that it covers the whole stream, and the encoder is closed last because both calls use it.
    // The base class deletes the stream only after this body.
    ~LibraryWriter() override
    {
        std::vector<unsigned char> buffer (7200);
        auto n = lib.flush (encoder, buffer.data(), (int)buffer.size());
        if (n > 0)
            output->write (buffer.data(), (size_t)n);
        auto tagSize = lib.getTagFrame (encoder, buffer.data(), buffer.size());
        // The library returns the size it needs when the buffer is too small, so a larger value
        // means nothing was copied.
        if (tagSize > 0 && tagSize <= buffer.size())
        {
            auto end = output->getPosition();
            if (output->setPosition (startPosition))
            {
                output->write (buffer.data(), tagSize);
                // Back to the end, so the stream is not left positioned just after the tag.
                output->setPosition (end);
            }
        }
        output->flush();
        lib.close (encoder);
    }

    bool write (const int** data, int numSamples) override
    {
        if (numSamples <= 0)
            return true;
        auto* left = reinterpret_cast<const float*> (data[0]);
        // A mono writer, or a missing second channel, passes the left samples twice, so neither
        // pointer is null.
        auto* right = numChannels > 1 && data[1] != nullptr ? reinterpret_cast<const float*> (data[1]) : left;
        // scaled to the library's float range of +-1
        mp3Buffer.resize ((size_t)(numSamples + numSamples / 4 + 7200));
        auto n = lib.encodeFloat (encoder, left, right, numSamples, mp3Buffer.data(), (int)mp3Buffer.size());
        // A result of 0 is no error, since the encoder may hold samples until a frame is full;
        // negative values are errors.
        return n >= 0 && output->write (mp3Buffer.data(), (size_t)n);
    }

private:
    // A reference is enough, because openLibrary never removes an entry it handed out.
    const Library& lib;
    lame_t encoder;
    juce::int64 startPosition = 0;
    std::vector<unsigned char> mp3Buffer;
};

/** Collects the samples in a temporary WAV file and runs the program over it at the end
    (an argument list, no shell), then copies its MP3 into the stream. */
class ProgramWriter : public juce::AudioFormatWriter
{
public:
    ProgramWriter (const juce::String& programToRun, juce::OutputStream* out, double rate, int channels, int quality)
        : juce::AudioFormatWriter (out, "MP3 (LAME)", rate, (unsigned int)channels, 16), program (programToRun),
          qualityIndex (quality), wavFile (".wav"), mp3File (".mp3")
    {
        // Samples arrive as integers, the form the 16-bit WAV writer takes, so write passes them
        // on unconverted.
        usesFloatingPointData = false;
        juce::WavAudioFormat wav;
        wavWriter.reset (wav.createWriterFor (wavFile.getFile().createOutputStream().release(), rate,
                                              (unsigned int)channels, 16, {}, 0));
    }

    ~ProgramWriter() override
    {
        if (wavWriter == nullptr)
            return;
        // Destroying the WAV writer completes the header and closes the file, which must happen
        // before the program reads it.
        wavWriter.reset();
        juce::StringArray args { program, "--quiet", "--nohist" };
        // Index 4 gives "-V 4"; index 14 gives "--cbr -b 64".
        if (qualityIndex < numVbrSteps)
            args.addArray (juce::StringArray { "-V", juce::String (qualityIndex) });
        else
            args.addArray (juce::StringArray { "--cbr", "-b", juce::String (constantBitRateFor (qualityIndex)) });
        args.addArray (juce::StringArray { wavFile.getFile().getFullPathName(), mp3File.getFile().getFullPathName() });

        juce::ChildProcess process;
        if (!process.start (args, 0))
            return;
        // a generous bound: LAME encodes many times faster than real time
        if (!process.waitForProcessToFinish (30 * 60 * 1000))
        {
            process.kill();
            return;
        }
        // The MP3 is copied only after exit code 0, so output from a failed run never reaches the
        // stream.
        if (process.getExitCode() != 0)
            return;
        if (auto in = mp3File.getFile().createInputStream())
            output->writeFromInputStream (*in, -1);
        output->flush();
    }

    bool write (const int** data, int numSamples) override
    {
        return wavWriter != nullptr && wavWriter->write (data, numSamples);
    }

private:
    juce::String program;
    int qualityIndex;
    juce::TemporaryFile wavFile, mp3File;
    std::unique_ptr<juce::AudioFormatWriter> wavWriter;
};
} // namespace

// Index 14 gives entry 4, 64 kbit/s. Indices outside 10..23 are clamped: 3 gives 32 and 40 gives
// 320.
int constantBitRateFor (int qualityIndex)
{
    return constantRates[juce::jlimit (0, (int)std::size (constantRates) - 1, qualityIndex - numVbrSteps)];
}

// The lock covers lookup and loading, so two threads asking for one path share one Library.
// Failures are not remembered: a later call tries the path again.
const Library* openLibrary (const juce::String& path)
{
    static std::mutex lock;
    static std::map<juce::String, std::unique_ptr<Library>> opened;
    std::lock_guard guard (lock);
    if (auto it = opened.find (path); it != opened.end())
        return it->second.get();

    auto* handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    auto lib = std::make_unique<Library>();
    auto ok =
        resolve (handle, "lame_init", lib->init) && resolve (handle, "lame_set_in_samplerate", lib->setInSampleRate) &&
        resolve (handle, "lame_set_num_channels", lib->setNumChannels) &&
        resolve (handle, "lame_set_VBR", lib->setVBR) && resolve (handle, "lame_set_VBR_q", lib->setVBRQuality) &&
        resolve (handle, "lame_set_brate", lib->setBitRate) &&
        resolve (handle, "lame_set_bWriteVbrTag", lib->setWriteVbrTag) &&
        resolve (handle, "lame_init_params", lib->initParams) &&
        resolve (handle, "lame_encode_buffer_ieee_float", lib->encodeFloat) &&
        resolve (handle, "lame_encode_flush", lib->flush) &&
        resolve (handle, "lame_get_lametag_frame", lib->getTagFrame) && resolve (handle, "lame_close", lib->close);
    if (!ok)
    {
        dlclose (handle);
        return nullptr;
    }
    // kept open: writers made from it may outlive any setting change
    return (opened[path] = std::move (lib)).get();
}

std::unique_ptr<juce::AudioFormatWriter> createLibraryWriter (const Library& lib, juce::OutputStream* out, double rate,
                                                              int channels, int qualityIndex)
{
    auto* encoder = lib.init();
    if (encoder == nullptr)
        return {};
    lib.setInSampleRate (encoder, (int)rate);
    lib.setNumChannels (encoder, channels);
    // Makes the library reserve the first frame for the tag that LibraryWriter's destructor
    // writes.
    lib.setWriteVbrTag (encoder, 1);
    if (qualityIndex < numVbrSteps)
    {
        lib.setVBR (encoder, vbr_default);
        lib.setVBRQuality (encoder, juce::jmax (0, qualityIndex));
    }
    else
    {
        lib.setVBR (encoder, vbr_off);
        lib.setBitRate (encoder, constantBitRateFor (qualityIndex));
    }
    // The settings above take effect here, so they must come first. On failure no writer exists to
    // close the encoder, hence the close.
    if (lib.initParams (encoder) < 0)
    {
        lib.close (encoder);
        return {};
    }
    return std::make_unique<LibraryWriter> (lib, encoder, out, rate, channels);
}

std::unique_ptr<juce::AudioFormatWriter> createProgramWriter (const juce::String& program, juce::OutputStream* out,
                                                              double rate, int channels, int qualityIndex)
{
    return std::make_unique<ProgramWriter> (program, out, rate, channels, qualityIndex);
}
} // namespace nq::te
