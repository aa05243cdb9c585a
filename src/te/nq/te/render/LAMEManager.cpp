/*
 * Decides whether MP3 can be written through the LAME library or the LAME program, and supplies
 * the format that does it. Two paths, shared under one lock, are the only state; the format looks
 * them up afresh for each writer. The library is preferred and the program is the fallback.
 */
#include "nq/te/render/LAMEManager.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/render/LameWriters.h"

#include <mutex>

namespace nq::te
{
namespace
{
// Guards both paths below. The getters return copies, so no caller holds a reference to a string
// that a setter may replace.
std::mutex settingsLock;
juce::String libraryPath { "libmp3lame.so.0" }, programPath { "/usr/bin/lame" };

juce::String currentLibraryPath()
{
    std::lock_guard lock (settingsLock);
    return libraryPath;
}

juce::String currentProgramPath()
{
    std::lock_guard lock (settingsLock);
    return programPath;
}

// Works on a copy of the path, so the settings lock is already released while the loader runs.
const te::Library* currentLibrary()
{
    auto path = currentLibraryPath();
    return path.isEmpty() ? nullptr : te::openLibrary (path);
}

// Only an absolute path counts: a bare "lame" is refused, not searched for.
bool programUsable (const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return false;
    juce::File f (path);
    return f.existsAsFile() && f.hasReadAccess();
}

/** Writes MP3 through whichever of the two is there when a writer is made. */
class LameAudioFormat : public juce::AudioFormat
{
public:
    LameAudioFormat() : juce::AudioFormat ("MP3 (LAME)", ".mp3") {}

    juce::Array<int> getPossibleSampleRates() override { return { 32000, 44100, 48000 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 16, 24, 32 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }
    juce::StringArray getQualityOptions() override { return LAMEManager::getQualityOptions(); }

    // Write only: reading MP3 is not offered by this format.
    juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool) override { return nullptr; }

    // The bit depth and metadata arguments are ignored. Once the library opens, its result is
    // final: if it gives no writer, the program is not tried.
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* out, double rate, unsigned int channels, int,
                                              const juce::StringPairArray&, int quality) override
    {
        if (out == nullptr || channels < 1 || channels > 2 || !getPossibleSampleRates().contains ((int)rate))
            return nullptr;
        // The index is clamped to 0..23, so 30 becomes 23, the 320 kbit/s rate.
        quality = juce::jlimit (0, getQualityOptions().size() - 1, quality);
        if (auto* lib = currentLibrary())
            return te::createLibraryWriter (*lib, out, rate, (int)channels, quality).release();
        auto program = currentProgramPath();
        if (programUsable (program))
            return te::createProgramWriter (program, out, rate, (int)channels, quality).release();
        return nullptr;
    }
};
} // namespace

void LAMEManager::registerAudioFormat (AudioFileFormatManager& formats)
{
    formats.setLameFormat ([] { return std::make_unique<LameAudioFormat>(); }, isLameAvailable());
}

bool LAMEManager::isLameAvailable() { return currentLibrary() != nullptr || programUsable (currentProgramPath()); }

juce::String LAMEManager::getLibraryPath() { return currentLibraryPath(); }

// Only stores the path. The manager's availability flag follows at the next registerAudioFormat
// call.
void LAMEManager::setLibraryPath (const juce::String& path)
{
    std::lock_guard lock (settingsLock);
    libraryPath = path;
}

juce::String LAMEManager::getProgramPath() { return currentProgramPath(); }

void LAMEManager::setProgramPath (const juce::String& path)
{
    std::lock_guard lock (settingsLock);
    programPath = path;
}

// A position in this list is the quality index the writers receive, so the order and both loop
// bounds must match constantBitRateFor: entry 10 reads "32 Kb/s CBR", entry 23 "320 Kb/s CBR".
juce::StringArray LAMEManager::getQualityOptions()
{
    juce::StringArray options;
    for (int i = 0; i < 10; ++i)
        options.add ("VBR quality " + juce::String (i) +
                     (i == 0   ? " (best)"
                      : i == 4 ? " (normal)"
                      : i == 9 ? " (smallest)"
                               : ""));
    for (int i = 10; i < 24; ++i)
        options.add (juce::String (te::constantBitRateFor (i)) + " Kb/s CBR");
    return options;
}
} // namespace nq::te
