#pragma once

#include "nq/sfz/EventQueue.h"
#include "nq/sfz/Instrument.h"
#include "nq/sfz/PlayState.h"
#include "nq/sfz/StreamPool.h"
#include "nq/sfz/Voice.h"

#include <atomic>
#include <bitset>
#include <memory>
#include <string>
#include <vector>

namespace nq::sfz
{
/** The state behind Sfizz: the instrument, the voices with their stream
    slots, the controllers and the event queue. Sfizz's threading rules hold. */
class Player
{
public:
    Player();
    ~Player();

    void setNumVoices (int count);
    int getNumVoices() const noexcept { return maxVoices; }
    void setSampleRate (double rate) noexcept;
    void setSamplesPerBlock (int samples) noexcept;
    bool load (const std::string& path, const std::string* text);
    int getNumRegions() const noexcept { return numRegions.load (std::memory_order_relaxed); }
    const DroppedSamples& getDroppedSamples() const noexcept { return dropped; }
    int getNumActiveVoices() const noexcept { return activeVoices.load (std::memory_order_relaxed); }
    std::int64_t getNumUnderruns() const noexcept { return underruns.load (std::memory_order_relaxed); }
    void setFreewheeling (bool on) noexcept { state.freewheeling = on; }

    void queue (const Event& event) noexcept;
    void queueAllSoundOff() noexcept;
    void render (float** outputs, std::size_t frames, int numOutputs) noexcept;

private:
    // Events (PlayerEvents.cpp).
    void apply (const Event& event) noexcept;
    void noteOn (int note, int velocity) noexcept;
    void noteOff (int note) noexcept;
    void controller (int number, float value) noexcept;
    void sustainPedal (bool down) noexcept;
    void startReleaseTriggers (int note, bool pedalReleased) noexcept;
    void allSoundOff() noexcept;
    void startVoice (int regionIndex, int note, int velocity, float gain) noexcept;
    Voice* freeVoice() noexcept;
    float nextRandom() noexcept;

    void renderVoices (float** outputs, int numOutputs, int from, int to) noexcept;
    void stopEverything();
    void resetControllers() noexcept;

    std::shared_ptr<StreamPool> pool;
    std::unique_ptr<Instrument> instrument;
    std::vector<std::unique_ptr<StreamSlot>> slots;
    std::vector<Voice> voices;
    int maxVoices = 64;
    PlayState state;
    std::unique_ptr<RenderScratch> scratch;
    EventQueue events;

    // Kept when the queue is full, so that no note-off, pedal or controller change is lost.
    std::bitset<128> overflowNoteOffs;
    std::array<int, numControllers> overflowControllers {};
    bool overflowAllSoundOff = false;

    std::vector<int> roundRobin; // note-ons seen per region
    std::array<bool, 128> keyDown {};
    std::array<int, 128> noteVelocity {};
    std::array<std::int64_t, 128> noteOnTime {};
    std::bitset<128> pendingReleaseTriggers; // note-offs held by the pedal
    bool pedalDown = false;
    int lastKeyswitch = -1;
    int keyswitchLow = 128, keyswitchHigh = -1;
    std::int64_t clock = 0; // samples rendered
    std::int64_t startCount = 0; // voices started, for their age
    std::uint32_t randomState = 0x9E3779B9u;

    DroppedSamples dropped; // of the last load; loading thread only
    std::atomic<int> numRegions { 0 };
    std::atomic<int> activeVoices { 0 }; // published after each render for any thread
    std::atomic<std::int64_t> underruns { 0 }; // published after each render for any thread
};
} // namespace nq::sfz
