// JUCE's VST3 wrapper, compiled once per plug-in with that plug-in's macros.
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp>
