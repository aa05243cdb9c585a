#pragma once

#include "nq/sfz/Sfizz.h"
#include "nq/test/ScratchFolder.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <string>
#include <vector>

namespace nq::sfz::test
{
/** Collects the application log while it lives. */
struct LogCapture : juce::Logger
{
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.push_back (message.toStdString()); }
    /** True when a line holds the text. */
    bool contains (const std::string& text) const;
    std::vector<std::string> lines;
};

/** One channel per inner vector. */
using Channels = std::vector<std::vector<float>>;

struct WavLoop
{
    long long start = -1, end = -1; // inclusive frames; none below 0
};

/** Writes a 32-bit float WAV (exact values) or a WAV of the bits given, or 24-bit FLAC for a ".flac" name; creates
    folders. */
void writeAudio (const std::filesystem::path& file, const Channels& channels, double sampleRate = 48000.0,
                 WavLoop loop = {}, int wavBits = 32);

/** Writes text as bytes; creates folders. */
void writeText (const std::filesystem::path& file, const std::string& text);

/** n frames of one value: tells which sample plays by its level. */
std::vector<float> constant (int frames, float value);
/** n frames rising from 0 by step: tells which frame plays. */
std::vector<float> ramp (int frames, float step = 1.0f / 65536.0f);

/** Renders frames into numOutputs stereo pairs, channel after channel. */
Channels render (Sfizz& player, int frames, int numOutputs = 1);

/** Plays one note for `frames`, returns the left channel, then silences the player. */
std::vector<float> playNote (Sfizz& player, int note, int velocity = 127, int frames = 64);
} // namespace nq::sfz::test
