/*
 * Turns queued events into audio from a set of voices, and builds and tears down what those voices
 * need: stream slots, the loaded instrument and the shared PlayState. queue() only stores an
 * event; render() applies the events in order and renders the voices up to each one's time.
 * Loading and changing the voice count go through stopEverything() first, because voices refer to
 * regions and slots that those calls replace.
 */
#include "nq/sfz/Player.h"

#include "nq/sfz/LoadLog.h"
#include "nq/sfz/SfzText.h"

#include <algorithm>
#include <cmath>

namespace nq::sfz
{
namespace
{
/** Frames per voice ring: several chunks ahead even for voices pitched well up. */
constexpr int ringFrames = 4 * static_cast<int> (StreamPool::chunkFrames);
} // namespace

Player::Player() : pool (StreamPool::get()), scratch (std::make_unique<RenderScratch>())
{
    state.pool = pool.get();
    SincTable::forRate (48000.0); // built here, so that no render is the first to ask for them
    overflowControllers.fill (-1);
    resetControllers();
    setNumVoices (64);
}

// The pool is shared and may outlive this player, so the slots leave it before the vector frees
// them.
Player::~Player()
{
    stopEverything();
    pool->removeSlots (slots);
}

// Cuts every sounding note, since voices and slots are built anew. A count of 64 makes 64 + 32 =
// 96 voices and a count of 4 makes 4 + 8 = 12; getNumVoices() reports the limit without the
// extras.
void Player::setNumVoices (int count)
{
    stopEverything();
    pool->removeSlots (slots);
    maxVoices = std::clamp (count, 1, 1024);
    // Beyond the limit a few more voices let stolen ones fade while new ones start.
    const int total = maxVoices + std::max (8, maxVoices / 2);
    // Voices go before slots, because each voice was built on a reference to its slot.
    voices.clear();
    slots.clear();
    voices.reserve (static_cast<std::size_t> (total));
    slots.reserve (static_cast<std::size_t> (total));
    for (int i = 0; i < total; ++i)
    {
        slots.push_back (std::make_unique<StreamSlot> (ringFrames));
        voices.emplace_back (*slots.back());
    }
    pool->addSlots (slots);
    activeVoices = 0;
}

// A rate that is not finite or lies outside the range leaves the old one in place, so
// startReleaseTriggers() never divides by zero.
void Player::setSampleRate (double rate) noexcept
{
    if (std::isfinite (rate) && rate >= 1000.0 && rate <= 1.0e6)
        state.sampleRate = rate;
}

void Player::setSamplesPerBlock (int) noexcept
{
    // Rendering works in fixed chunks, so any block size needs no preparation.
}

// Callers close files or free slots right after this returns, so both the voices and the pool's
// work on the slots must be stopped here.
void Player::stopEverything()
{
    for (auto& v : voices)
        v.stop();
    pool->stopAndWait (slots);
    activeVoices = 0;
}

// Sets the usual MIDI defaults: volume (7) 100, pan (10) centred at 64, expression (11) 127, the
// rest 0. Queued events are dropped too; -1 in overflowControllers means that no value waits.
void Player::resetControllers() noexcept
{
    state.controllers.fill (0.0f);
    state.controllers[7] = 100.0f;
    state.controllers[10] = 64.0f;
    state.controllers[11] = 127.0f;
    state.pitchBend = 0;
    keyDown.fill (false);
    pendingReleaseTriggers.reset();
    pedalDown = false;
    events.clear();
    overflowNoteOffs.reset();
    overflowControllers.fill (-1);
    overflowAllSoundOff = false;
}

// The old instrument is gone before the new one is read, so a false return leaves none loaded and
// render() gives silence.
bool Player::load (const std::string& path, const std::string* text)
{
    stopEverything();
    pool->closeFiles();
    // This points into the instrument, so it is cleared before the instrument is freed.
    state.curves = nullptr;
    instrument.reset();
    numRegions = 0;
    dropped = {};
    resetControllers();

    LoadLog log;
    const std::filesystem::path file (path);
    std::string fileText;
    if (text == nullptr)
    {
        auto read = readRegularFile (file, SfzTextReader::maxTotalBytes);
        if (!read)
        {
            log.write ("SFZ: cannot read " + path + ": " + read.error().message);
            return false;
        }
        fileText = std::move (*read);
        text = &fileText;
    }
    if (text->empty())
        return false;

    auto loaded = loadInstrument (file, *text, log);
    log.finish();
    // Copied before the check below, so the dropped samples can be reported even when no region is
    // left.
    dropped = loaded->dropped;
    if (loaded->regions.empty())
        return false;

    instrument = std::move (loaded);
    state.curves = &instrument->curves;
    for (std::size_t cc = 0; cc < instrument->initialControllers.size(); ++cc)
        if (const auto value = instrument->initialControllers[cc])
            state.controllers[cc] = *value;
    // The event code indexes these counters by region number, so there must be one per region.
    roundRobin.assign (instrument->regions.size(), 0);
    lastKeyswitch = instrument->defaultKeyswitch;
    keyswitchLow = 128;
    keyswitchHigh = -1;
    // Spans the switch keys of all regions, with a missing bound read as 0 or 127: one region with
    // 24..35 and one with only a low key of 36 give 24..127. Without switch keys the range stays
    // 128..-1, which no note meets.
    for (const auto& r : instrument->regions)
        if (r.swLokey >= 0 || r.swHikey >= 0)
        {
            keyswitchLow = std::min (keyswitchLow, r.swLokey >= 0 ? r.swLokey : 0);
            keyswitchHigh = std::max (keyswitchHigh, r.swHikey >= 0 ? r.swHikey : 127);
        }
    numRegions = static_cast<int> (instrument->regions.size());
    return true;
}

// When the queue is full, note-ons and pitch wheel moves are dropped. Numbers serve as indexes
// here, so callers must keep them in range.
void Player::queue (const Event& event) noexcept
{
    if (events.push (event))
        return;
    // Full: keep what must never be lost, in its final form, for the end of the block.
    if (event.type == Event::Type::noteOff)
        overflowNoteOffs.set (static_cast<std::size_t> (event.number));
    else if (event.type == Event::Type::controller)
        overflowControllers[static_cast<std::size_t> (event.number)] = event.value;
    else if (event.type == Event::Type::allSoundOff)
        overflowAllSoundOff = true;
}

void Player::queueAllSoundOff() noexcept { queue ({ events.lastDelay(), Event::Type::allSoundOff, 0, 0 }); }

void Player::render (float** outputs, std::size_t frameCount, int numOutputs) noexcept
{
    numOutputs = std::clamp (numOutputs, 0, 8);
    const int frames = static_cast<int> (std::min<std::size_t> (frameCount, 1u << 30));
    if (outputs != nullptr)
        for (int c = 0; c < 2 * numOutputs; ++c)
            if (outputs[c] != nullptr)
                std::fill_n (outputs[c], frames, 0.0f);
    if (outputs == nullptr)
        numOutputs = 0;

    int done = 0;
    for (int i = 0; i < events.size(); ++i)
    {
        const auto& e = events[i];
        // Time never runs backwards or past the block: with 256 frames a delay of 300 acts at 255,
        // and a delay of 40 after an event at 100 acts at 100.
        const int at = std::clamp (e.delay, done, std::max (done, frames - 1));
        renderVoices (outputs, numOutputs, done, at);
        done = at;
        apply (e);
    }
    events.clear();
    renderVoices (outputs, numOutputs, done, frames);

    // What the full queue kept acts after the block, so no note-on can follow its note-off.
    if (overflowAllSoundOff)
        allSoundOff();
    // Controllers come before note-offs, so a kept pedal change already decides whether those
    // notes are held or released.
    for (int cc = 0; cc < numControllers; ++cc)
        if (overflowControllers[static_cast<std::size_t> (cc)] >= 0)
            controller (cc, static_cast<float> (overflowControllers[static_cast<std::size_t> (cc)]));
    for (int note = 0; note < 128; ++note)
        if (overflowNoteOffs.test (static_cast<std::size_t> (note)))
            noteOff (note);
    overflowNoteOffs.reset();
    overflowControllers.fill (-1);
    overflowAllSoundOff = false;

    clock += frames;
    int active = 0;
    for (const auto& v : voices)
        active += v.isActive() ? 1 : 0;
    activeVoices.store (active, std::memory_order_relaxed);
    underruns.store (state.underruns, std::memory_order_relaxed);
}

void Player::renderVoices (float** outputs, int numOutputs, int from, int to) noexcept
{
    if (to <= from || instrument == nullptr)
        return;
    for (auto& v : voices)
    {
        if (!v.isActive())
            continue;
        float* left = nullptr;
        float* right = nullptr;
        if (numOutputs > 0)
        {
            // Outputs the host did not give go to the first pair.
            const int pair = v.getRegion()->output < numOutputs ? v.getRegion()->output : 0;
            left = outputs[2 * pair] != nullptr ? outputs[2 * pair] + from : nullptr;
            right = outputs[2 * pair + 1] != nullptr ? outputs[2 * pair + 1] + from : nullptr;
        }
        v.render (left, right, to - from, state, *scratch);
    }
    if (state.workersWanted)
    {
        state.workersWanted = false;
        pool->wake();
    }
}
} // namespace nq::sfz
