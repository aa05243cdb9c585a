#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace nq::te
{
class AudioFileFormatManager;

/** Finds the LAME MP3 encoder: the library (opened at run time; the program is not linked
    against it) or else the "lame" program, run with an argument list. Both places are
    settings, so LAME can be switched off. */
class LAMEManager
{
public:
    /** Registers the MP3 writer with the manager while the library or the program is there,
        and withdraws it while neither is. Safe to call again and again. */
    static void registerAudioFormat (AudioFileFormatManager&);

    static bool isLameAvailable();

    /** The library's name or path ("libmp3lame.so.0"); empty: no library. */
    static juce::String getLibraryPath();
    static void setLibraryPath (const juce::String&);
    /** The program ("/usr/bin/lame"); empty: no program. */
    static juce::String getProgramPath();
    static void setProgramPath (const juce::String&);

    /** The quality options the MP3 writer offers: ten VBR steps, then fourteen constant rates. */
    static juce::StringArray getQualityOptions();
};
} // namespace nq::te
