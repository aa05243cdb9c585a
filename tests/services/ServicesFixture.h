#pragma once

#include "nq/engine/EngineContext.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

namespace juce
{
inline void PrintTo (const StringArray& a, std::ostream* os) { *os << "{" << a.joinIntoString ("|") << "}"; }
inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s << '"'; }
} // namespace juce

namespace nq::test
{
/** Writes a WAV file: `channels` channels of `seconds` at `rate`, each sample given by the function. */
void writeWav (const juce::File& file, double seconds, double rate = 48000.0, int channels = 1,
               std::function<float (int channel, int sample)> sampleAt = {});

/** One track of a standard MIDI file: (tick, message) pairs; 480 ticks to the quarter note. */
using MidiTrackEvents = std::vector<std::pair<int, juce::MidiMessage>>;
void writeMidiFile (const juce::File& file, const std::vector<MidiTrackEvents>& tracks, int ticksPerQuarter = 480);

/** An engine context for the whole program and a project service with an open, saved project. */
class ServicesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    te::Edit& edit() { return *projectService->getEdit(); }
    /** Adds an audio track through the engine, outside any undo step. */
    te::AudioTrack& addTrack (const juce::String& name);
    /** The undo history's names, oldest first. */
    juce::StringArray undoNames() const { return projectService->getUndoHistory().undoSteps; }
    /** Closes the project, leaving the service without one. */
    void closeProject() { projectService->closeProject(); }

    static inline engine::EngineContext* context = nullptr;
    ScratchFolder folder;
    std::unique_ptr<services::ProjectService> projectService;
};

/** The message of a failed result, empty for success. */
template <typename T>
juce::String messageOf (const core::Result<T>& r)
{
    return r ? juce::String() : juce::String::fromUTF8 (r.error().message.c_str());
}
} // namespace nq::test
