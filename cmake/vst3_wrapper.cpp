// JUCE's VST3 wrapper, compiled once per plug-in with that plug-in's macros; the copy
// with the state guard that NqVst3WrapperPatch.cmake makes from the installed JUCE.
#include "juce_VST3_Wrapper_guarded.cpp"
