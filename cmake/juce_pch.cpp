// Compiled only to produce the shared precompiled JUCE headers.
