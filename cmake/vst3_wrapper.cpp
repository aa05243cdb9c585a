// JUCE's VST3 wrapper, compiled once per kind of bundle; the copy with the state guard
// that NqVst3WrapperPatch.cmake makes from the installed JUCE.
#include "vst3_identity.h"
#include "juce_VST3_Wrapper_guarded.cpp"
