#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace nq::te
{
class EngineBase;

/** What the header of an audio file says. */
struct AudioFileInfo
{
    bool wasParsedOk = false;
    double sampleRate = 0.0;
    juce::int64 lengthInSamples = 0;
    int numChannels = 0;
    int bitsPerSample = 0;
    bool isFloatingPoint = false;
    bool isCutShort = false; // the file ends before the audio its header promises; the length is what is there
    juce::StringPairArray metadata;

    double getLengthInSeconds() const { return sampleRate > 0.0 ? (double)lengthInSamples / sampleRate : 0.0; }
};

/** An audio file read through the engine's formats. The header is read when asked. */
class AudioFile
{
public:
    AudioFile (EngineBase&, const juce::File&);

    const juce::File& getFile() const noexcept { return file; }
    /** The file exists and one of the engine's formats can read it. */
    bool isValid() const;
    AudioFileInfo getInfo() const;
    /** Why the file cannot be read (translated, without its name); empty when it can. Opens it. */
    juce::String getReadProblem() const;
    double getLength() const { return getInfo().getLengthInSeconds(); }
    double getSampleRate() const { return getInfo().sampleRate; }
    int getNumChannels() const { return getInfo().numChannels; }

private:
    EngineBase& engine;
    juce::File file;
};
} // namespace nq::te
