#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
/** The edit's scenes (node SCENES with SCENE children). The arrangement keeps
    them for clip launching; this layer only stores them. */
class SceneList
{
public:
    explicit SceneList (const juce::ValueTree& scenesState) : state (scenesState) {}

    juce::ValueTree state;

    int getNumScenes() const { return state.getNumChildren(); }
};
} // namespace nq::te
