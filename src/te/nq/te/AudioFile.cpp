/*
 * Reads a file's audio properties by opening a fresh reader on each call and copying its header
 * fields. Nothing is kept between calls, so isValid costs as much as getInfo.
 */
#include "AudioFile.h"

#include "AudioFileFormatManager.h"
#include "Engine.h"

namespace nq::te
{
AudioFile::AudioFile (Engine& e, const juce::File& f) : engine (e), file (f) {}

bool AudioFile::isValid() const { return getInfo().wasParsedOk; }

AudioFileInfo AudioFile::getInfo() const
{
    AudioFileInfo info;
    if (! file.existsAsFile())
        return info;

    auto reader = engine.getAudioFileFormatManager().createReaderFor (file);
    // Leaves before wasParsedOk is set, so an unusable header yields the same default info as a
    // missing file.
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels == 0)
        return info;

    info.wasParsedOk = true;
    info.sampleRate = reader->sampleRate;
    info.lengthInSamples = reader->lengthInSamples;
    info.numChannels = (int) reader->numChannels;
    info.bitsPerSample = (int) reader->bitsPerSample;
    info.isFloatingPoint = reader->usesFloatingPointData;
    info.metadata = reader->metadataValues;
    return info;
}
} // namespace nq::te
