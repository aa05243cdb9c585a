// The plug-in client's shared utilities; they read the same per-plug-in macros.
#include "vst3_identity.h"
#include <juce_audio_plugin_client/juce_audio_plugin_client_utils.cpp>
