#pragma once

#include "nq/dsp/generators/Lcg32.h"
#include "nq/plugins/midi/NoteEvents.h"

#include <optional>
#include <vector>

namespace nq::plugins::midi
{

/** Plays the held notes one after another, one note per step, with the step length in beats.
    With the host's position the steps lie on the project's beat grid; without one the position
    runs on from block to block. It writes none of its input notes. Audio thread; after prepare
    it allocates nothing while at most 512 keys are held.
*/
class Arpeggiator
{
public:
    struct HeldNote
    {
        int note = 0;
        int velocity = 0;
    };

    struct Settings
    {
        double stepBeats = 0.25; // at least 1/32 beat
        int mode = 0; // 0 Up, 1 Down, 2 Up and down, 3 Random, 4 As played
        int octaves = 1;
        double gate = 0.5; // fraction of the step, 0.05..1
    };

    Arpeggiator();

    /** The five mode names in mode order, translated. */
    static juce::StringArray modeNames();

    /** Stores the rate, reserves the block buffer and resets. */
    void prepare (double sampleRate, int reservedBytes = 4096);

    /** Forgets the held keys and the position; a note still sounding gets its note-off at the start
        of the next block. Keeps the channel and the random generator. */
    void reset() noexcept;

    /** One cycle of the arpeggio for the keys held now. */
    std::vector<int> pattern (const Settings& settings) const;

    /** bpm below 1 counts as 1; ppq, when given, is the beat position of the block's first sample. */
    void process (juce::MidiBuffer& midi, int numSamples, double bpm, std::optional<double> ppq,
                  const Settings& settings);

    /** The beat position after the last processed sample. */
    double getPosition() const noexcept { return position; }

    static constexpr size_t heldRoom = 512;

private:
    void buildPattern (const Settings& settings, std::vector<int>& out) const;
    int velocityFor (int note) const noexcept;
    void startStep (juce::MidiBuffer& out, const Settings& settings, int sample, double samplesPerStep);

    std::vector<HeldNote> held;
    double sampleRate = 48000.0;
    double position = 0.0;
    juce::int64 lastStep = -1;
    juce::uint64 stepCounter = 0;
    int soundingNote = -1;
    int soundingChannel = 1;
    int channel = 1;
    int gateRemaining = 0;
    // a fresh order for every instance: seeded from the clock when made
    dsp::generators::Lcg32 random { static_cast<std::uint32_t> (juce::Time::getHighResolutionTicks()) };

    std::vector<int> stepPattern; // built per step into reserved room
    PendingNoteOffs pendingOffs;
    RewrittenBlock block;
};

} // namespace nq::plugins::midi
