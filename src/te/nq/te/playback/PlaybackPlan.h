#pragma once

#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/playback/JobOrder.h"
#include "nq/te/playback/ChainRest.h"
#include "nq/te/playback/ClipAudioCache.h"
#include "nq/te/playback/InputDevicePlan.h"
#include "nq/te/playback/PlannedClick.h"
#include "nq/te/playback/PlannedMidi.h"
#include "nq/te/playback/PlanBufferPool.h"
#include "nq/te/playback/PlannedPlugin.h"
#include "nq/te/model/Plugin.h"
#include "nq/te/model/TempoMap.h"
#include "nq/te/playback/RackPlan.h"

#include <array>
#include <atomic>
#include <vector>

namespace nq::te
{
class MidiOutputDevice;
class PlanWorkers;

/** One audio clip as the audio thread plays it; times are samples of the timeline. */
struct PlannedClip
{
    const juce::AudioBuffer<float>* audio = nullptr;
    /** Set instead of `audio` for a long source read from disk ahead of the play head. */
    StreamedClipSource* stream = nullptr;
    juce::int64 start = 0, end = 0;
    /** Sample of `audio` heard at `start`. */
    juce::int64 sourceStart = 0;
    float gain = 1.0f;
    juce::int64 fadeIn = 0, fadeOut = 0;
};

/** A parameter the plan sets from its curve every block (a copy of the curve's points;
    none when the curve is empty, which hands the parameter back to its own value). */
struct PlannedAutomation
{
    AutomatableParameter* param = nullptr;
    std::vector<AutomationCurvePoint> points;
    /** Samples ahead of the play head that the parameter's plug-in hears (latency compensation). */
    juce::int64 timeOffset = 0;
};

/** The side-chain feed of one plug-in of a track's chain. */
struct PlannedSidechain
{
    /** Index of the source in the plan's tracks (always earlier), or -1 for none. */
    int sourceTrack = -1;
    std::vector<SidechainWire> wires;
};

/** One track of a plan: its clips, its plug-in chain (fader and meter among them) and
    where its signal goes. */
struct PlannedTrack
{
    enum class Destination
    {
        master,
        track,
        deviceChannels,
        none
    };

    EditItemID trackID;
    std::vector<PlannedClip> clips;
    PlannedMidi midi;
    std::vector<PlannedPlugin> plugins;
    Destination destination = Destination::master;
    /** Index of the destination in the plan's tracks (always later than this one). */
    int destinationTrack = -1;
    std::array<int, 2> deviceChannels { -1, -1 };
    /** Set when the track plays to a MIDI output: the MIDI leaving its plug-in list goes there. */
    MidiOutputDevice* midiOutput = nullptr;
    /** False when muted, or silenced by another track's solo. */
    bool audible = true;
    juce::AudioBuffer<float> buffer;
    /** Per aux bus: where this track's sends to it go, or null (see PluginRenderContext). */
    std::vector<juce::AudioBuffer<float>*> sendTargets;

    /** Latency compensation: the track reads its clips and MIDI this many samples ahead of
        the play head, so that after the latency of its own plug-ins and of everything after
        it, its sound meets the others in time at every summing point. */
    juce::int64 readAhead = 0;
    /** Samples its output waits before joining its destination: when a send needs more read-ahead
        than its main path, the main path is held back by the difference. */
    int outputDelay = 0;
    juce::AudioBuffer<float> delayLine;
    int delayPosition = 0;

    /** Per plug-in of the chain (empty when none of them has a side-chain source). */
    std::vector<PlannedSidechain> sidechains;
    /** Set when a side-chain listens to this track: what it played before any output delay. */
    bool feedsSidechain = false;
    juce::AudioBuffer<float> sidechainTap;

    /** Filled by prepareSchedule: the tracks playing into this one (in track order), this
        track's MIDI of the block, and the buses its sends feed through buffers of its own. */
    std::vector<int> sources;
    juce::MidiBuffer midiBuffer;
    std::vector<int> sendBuses;
    std::vector<juce::AudioBuffer<float>> sendScratch;

    /** Whether the chain may rest while the transport stands; made by prepareSchedule. */
    ChainRest rest;
    /** Filled by prepareSchedule: every track whose sound this one hears (what plays into it, its
        side-chain sources, the senders of the buses it returns). */
    std::vector<int> heardTracks;
    /** Audio thread, by whichever thread ran the track, while stopped: nothing left it in this
        block (output, side-chain tap, sends all silent). */
    bool quietOut = false;
};

/** A compiled, flat form of an edit's playback graph. Built on the message thread, then
    only read by the audio thread, which processes the tracks in order (every track
    before the track it plays into), the master plug-ins last. */
class PlaybackPlan
{
public:
    PlaybackPlan (double sampleRate, int maxBlockSize);

    const double sampleRate;
    const int maxBlockSize;

    std::vector<PlannedTrack> tracks;
    std::vector<PlannedPlugin> masterPlugins;
    /** The latency of the master plug-ins: the master hears this far ahead of the play head. */
    juce::int64 masterReadAhead = 0;
    /** The edit's tempo map as it was when the plan was built (plug-ins read it). */
    TempoMap tempoMap;
    /** Added to the master output after its plug-ins while playing. */
    PlannedClick click;
    /** Every parameter of the plan's plug-ins, set before the block runs. */
    std::vector<PlannedAutomation> automation;
    /** The edit's automation reading switch; null reads always. */
    const std::atomic<bool>* readAutomation = nullptr;
    /** One stereo buffer per aux bus, cleared every block; sends fill them, returns read them. */
    std::vector<juce::AudioBuffer<float>> auxBuses;
    std::vector<juce::AudioBuffer<float>*> auxBusPointers;

    /** Per track, in track order: the inputs it hears; and the live MIDI sources they read. */
    std::vector<PlannedTrackInputs> trackInputs;
    std::vector<LiveMidiSource> liveSources;
    std::vector<InputDeviceMidiQueue::Message> liveMidiBlocks; // the sources' blocks
    /** The racks the tracks' rack instances play, or null when there are none. */
    std::unique_ptr<RackPlan> racks;

    /** What the plan's raw pointers point to; released with the plan, on the message thread. */
    juce::ReferenceCountedArray<Plugin> heldPlugins;
    std::vector<ClipAudio> heldSources;
    std::vector<std::shared_ptr<StreamedClipSource>> heldStreams;

    /** Sizes the work buffers: call once the tracks are in place, before the audio thread sees the
        plan. With a pool, the block-sized ones come from it (hand them back with giveBuffersTo). */
    void allocateBuffers (PlanBufferPool* pool = nullptr);
    /** With a pool: the tracks' MIDI buffers and the buffers of their sends, taken from it once
        the send targets are set, before prepareSchedule (which then only clears them). */
    void takeScheduleBuffers (PlanBufferPool* pool);
    /** Message thread, once the audio thread no longer plays the plan, before it is freed:
        returns what allocateBuffers and takeScheduleBuffers took from the pool, and the list of
        tracks (which the builder took from it). */
    void giveBuffersTo (PlanBufferPool&);
    /** Groups the tracks into levels that may run at once (each track after every track it
        hears: what plays into it, its side-chain sources, the senders of the buses it returns)
        and gives each sender buffers of its own. Sums are made in track order whatever thread
        ran a track, so the output is the same for any number of threads. Call last. */
    void prepareSchedule();
    /** Message thread, before the audio thread sees the plan: the threads that share its
        work (null: the audio thread alone). */
    void setWorkers (PlanWorkers* w) noexcept { workers = w; }

    /** Audio thread: adds the edit's output for the timeline samples starting at `timelineStart`
        to the output's region (master on channels 0 and 1). numSamples is at most maxBlockSize. */
    void process (juce::AudioBuffer<float>& output, int startSample, int numSamples, juce::int64 timelineStart,
                  bool playing, bool contiguous, const juce::AudioBuffer<float>* input = nullptr, int inputStart = 0,
                  bool withLiveMidi = false) noexcept;

    /** Drops sounding notes and tails in every plug-in. Audio thread. */
    void resetPlugins() noexcept;

    /** Audio thread: takes the live MIDI that arrived since the last block (once per device block). */
    void collectLiveMidi() noexcept { nq::te::collectLiveMidi (liveSources, liveMidiBlocks); }
    /** Audio thread: drops the live MIDI waiting (the first plan of a context plays none of it). */
    void discardWaitingLiveMidi() noexcept
    {
        nq::te::collectLiveMidi (liveSources, liveMidiBlocks);
        for (auto& s : liveSources)
            s.numInBlock = 0;
    }

    /** Audio thread, when this plan replaces `previous`: each track keeps the notes it was
        sounding, so the next block can end them. */
    void takeOverFrom (PlaybackPlan& previous) noexcept;

private:
    /** Room for a block's MIDI events in each MIDI buffer, so the audio thread never grows one. */
    static constexpr int midiBytes = 4096;
    /** heldPlugins by address, sorted when the schedule is prepared: a plan taking over looks up
        which plug-ins it drops without writing into them. */
    std::vector<const Plugin*> heldInOrder;
    juce::AudioBuffer<float> masterBuffer;
    juce::MidiBuffer midi;
    ChainRest masterRest;

    std::vector<std::vector<int>> levels;
    std::vector<JobOrder> levelOrders; // the order the workers take each level's tracks in
    std::vector<std::vector<int>> busesBeforeLevel; // buses summed before each level runs
    std::vector<std::vector<int>> busSenders; // per bus, in track order
    PlanWorkers* workers = nullptr;
    struct Block
    {
        juce::int64 timelineStart = 0;
        int numSamples = 0;
        bool playing = false, contiguous = false, withLiveMidi = false;
        const juce::AudioBuffer<float>* input = nullptr;
        int inputStart = 0;
    } block;
    JobOrder* runningLevel = nullptr;

    void processTrack (int index) noexcept;
    /** Audio thread, stopped, before the track's chain runs: nothing comes into it. */
    bool inputIsQuiet (int index) const noexcept;
    /** Audio thread, stopped, after the track's chain ran: nothing leaves it. */
    static bool outputIsQuiet (const PlannedTrack&, int numSamples) noexcept;
    /** Audio thread: how many tracks of the level ran (did not rest) in the last block. */
    int tracksAwake (const std::vector<int>& level) const noexcept;
    void sumBus (int bus, int numSamples) noexcept;
    static void runTrackJob (void* plan, int index) noexcept;

    void applyAutomation (juce::int64 timelineStart, int numSamples, bool playing) noexcept;
    static void delayOutput (PlannedTrack&, int numSamples) noexcept;
    static void addClip (const PlannedClip&, juce::AudioBuffer<float>& dest, int numSamples,
                         juce::int64 timelineStart) noexcept;
    static void addStreamedClip (const PlannedClip&, juce::AudioBuffer<float>& dest, juce::int64 from, juce::int64 to,
                                 juce::int64 timelineStart) noexcept;
    void runPlugins (const std::vector<PlannedPlugin>&, juce::AudioBuffer<float>&, juce::MidiBuffer&, int numSamples,
                     juce::int64 timelineStart, bool playing, bool contiguous,
                     juce::AudioBuffer<float>* const* sendTargets,
                     const std::vector<PlannedSidechain>* sidechains = nullptr) noexcept;
};
} // namespace nq::te
