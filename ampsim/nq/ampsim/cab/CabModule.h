#pragma once

#include "nq/ampsim/DeviceModule.h"
#include "nq/ampsim/TailingModule.h"
#include "nq/ampsim/cab/CabRecords.h"
#include "nq/ampsim/power/PowerStageSpec.h"

#include "nq/dsp/convolution/SwitchingConvolution.h"
#include "nq/dsp/filters/Biquad.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace nq::ampsim
{
/**
    The speaker cabinet of the rig: channel 0 of its input through two close microphones and an
    optional room pair, mixed to stereo. The responses are rendered from the chosen cabinet,
    speaker, microphones, room and the amp in front on the module's own low-priority thread, which
    also builds their partitioned convolutions; the audio thread takes them over and fades into them,
    and takes no lock. What it has finished with is freed on the renderer or the message thread. Until they are built
    the cabinet plays the responses it had, or its input dry, and nothing waits for a render. Prepare renders the close
    microphones itself (tens of milliseconds), so the first block plays the cabinet; a room pair follows from the
    renderer. Offline, the cabinet renders inside prepare at the highest quality, and a later change renders in the
    upkeep, which an offline render runs on its own thread before each block.
*/
class CabModule final
    : public DeviceModule
    , public TailingModule
{
public:
    /** Everything a set of responses depends on; compared field by field. */
    struct Request
    {
        struct Mic
        {
            int type = 0;
            float axis = 0.0f; // -1 to 1 across the speaker
            float distance = 3.0f; // cm from the grille
            float angle = 0.0f; // degrees
            juce::String irFile; // user response; empty plays the recipe

            bool operator== (const Mic&) const = default;
        };

        int cab = 0;
        int speaker = 0;
        int room = 0;
        int quality = 1;
        float roomDistance = 2.0f;
        float sourceImpedance = 0.0f; // in steps of 0.05
        double sampleRate = 48000.0;
        std::array<Mic, 2> mics;

        bool operator== (const Request&) const = default;
    };

    /** How many responses were rendered or loaded, per engine; a test hook. */
    struct RenderCounts
    {
        int mic1 = 0, mic2 = 0, room = 0, renders = 0;
        int cancelled = 0; // renders a later prepare outdated before they were installed
    };

    explicit CabModule (int index);
    ~CabModule() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    void processBypassed (juce::dsp::AudioBlock<float> block) override;
    plugins::ui::PanelDescription describe() override;
    void updateOnMessageThread() override;
    /** The longest installed response that plays: a close microphone, or the room pair while it sounds. */
    double getTailSeconds() const override;

    const std::vector<CabModel>& getModels() const noexcept { return cabs; }
    const std::vector<SpeakerModel>& getSpeakers() const noexcept { return speakers; }
    const std::vector<MicModel>& getMics() const noexcept { return mics; }

    /** The request the parameters describe now; message thread. */
    Request currentRequest() const;
    /** The speaker the speaker choice gives in that cabinet; "As built" is its default speaker, else the first. */
    int speakerIndexFor (int cabIndex) const;

    /** Renders and installs responses, unless a later prepare has outdated the generation meanwhile;
        the renderer thread, or prepare when offline. */
    void render (const Request& request, int generation);
    /** Makes the responses loaded last current at once; message thread. */
    void installLoadedResponses();
    /** Sends the current request and waits until it is rendered and current; false on time-out. */
    bool waitUntilRendered (int timeoutMs);
    juce::String getRenderStatus() const;

    /** Remembers a user response for microphone 0 or 1; the empty file returns to the recipe. */
    core::Result<void> setUserImpulseResponse (int mic, const juce::File& file);
    void chooseImpulseResponse (int mic);
    juce::String getUserImpulseResponseName (int mic) const;
    /** Why microphone mic's user response was last refused (translated, naming the file); empty
        when it was not. Shown in the panel; message thread. */
    juce::String getUserImpulseResponseProblem (int mic) const;
    /** What the panel's line for microphone mic's user response says: its file, the recipe, or the
        refusal. Message thread. */
    juce::String getUserImpulseResponseStatus (int mic) const;
    /** The state property that holds microphone mic's user response. */
    juce::Identifier irFileProperty (int mic) const;

    /** The electrical load of the chosen speaker in its cabinet; follows the parameters at once. */
    SpeakerLoadSpec getSpeakerLoad() const;
    /** The source of the output impedance ratio of the amp in front; message thread. */
    void setSourceImpedance (std::function<double()> function);

    static juce::AudioBuffer<float> toBuffer (const std::vector<float>& samples);
    static juce::String micName (int mic, const juce::String& suffix);
    /** The parameter id of one of this cabinet's parameters. */
    juce::String idOf (const juce::String& name) const { return parameterId (info.id, name); }

    RenderCounts getRenderCounts() const noexcept;
    bool isReady() const noexcept { return ready.load(); }
    bool isRoomLoaded() const noexcept { return roomLoaded.load(); }
    /** The low-pass corner in use after the last block, limited to 0.45 × the rate; a test hook. */
    double getHighCutInUse() const noexcept { return std::min (lastHighCut, 0.45 * sampleRate); }
    /** The lock a render holds throughout; tests hold it to keep the renderer busy. */
    juce::CriticalSection& getRenderLockForTesting() noexcept { return renderLock; }
    /** Runs on the renderer thread before each render, given its generation; a test blocks in it to
        hold the render. Empty runs none. */
    void setRenderGateForTesting (std::function<void (int generation)> gate);

private:
    class Renderer;
    struct Response
    {
        juce::AudioBuffer<float> samples;
        double rate = 48000.0;
        bool userFile = false;
    };
    using Empty = dsp::convolution::SwitchingConvolution::Empty;
    /** The pair of responses from sources[first] on, made ready for the prepared rate and block size. */
    std::unique_ptr<dsp::convolution::BuiltConvolution> buildPair (std::size_t first) const;
    /** Offers the pair from sources[first] on to its engine; frees what the audio thread is done with. */
    void offerPair (dsp::convolution::SwitchingConvolution& engine, std::size_t first);
    /** Frees the responses the engines have faded out of; any thread but the audio thread. */
    void collectRetired();

    void sendRequest (const Request& request);
    /** Renders without the render lock: what render and prepare share; without the room pair, the
        next render of the same request renders it. */
    void renderUnlocked (const Request& request, int generation, bool withRoomPair = true);
    bool isOutdated (int generation) const noexcept;
    /** Rebuilds both engines from the sources for the prepared rate and block size while the audio
        thread is kept out of them; they play the sources at once, without a fade. */
    void prepareEnginesExcludingAudio();
    enum class UserLoad
    {
        loaded,
        absent, // no such file: the recipe plays, as with no file
        refused // unreadable or no usable response: the microphone keeps what it played
    };
    UserLoad loadUserResponse (Response& response, const juce::String& path, double rate, int mic);
    void setUserImpulseResponseProblem (int mic, const juce::String& problem);
    /** True when sources[index] holds a response; takes the install lock. */
    bool hasSource (size_t index) const;
    void updateFilters() noexcept;
    /** The low and the high cut, in that order, over both output channels. */
    void runCutFilters (float* left, float* right, int count) noexcept;
    void clearCutFilters() noexcept;
    /** The table's entries, in the order they are added; a microphone's four follow its type. */
    enum Entry : size_t
    {
        cabModel,
        cabSpeaker,
        mic1Type,
        cabMix = mic1Type + 8,
        cabWidth,
        cabPhase,
        cabLowCut,
        cabHighCut,
        cabRoom,
        cabRoomMix,
        cabRoomDistance
    };
    enum MicField : size_t
    {
        micType,
        micAxis,
        micDistance,
        micAngle
    };
    static Entry micEntry (int mic, MicField field) noexcept { return (Entry)(mic1Type + (size_t)mic * 4 + field); }
    std::vector<plugins::ParameterSpec> parameterSpecs() const;
    /** An entry's value, its default before the tree is attached or when the value is not a number. */
    float valueOf (Entry entry) const noexcept;

    std::unique_ptr<Renderer> renderer; // declared first of the owned parts, destroyed explicitly first
    std::unique_ptr<juce::FileChooser> chooser;

    std::vector<CabModel> cabs;
    std::vector<SpeakerModel> speakers;
    std::vector<MicModel> mics;

    // The table holds every parameter of the cabinet, in Entry order.

    // The close microphones (mic 1 left, mic 2 right) and the room pair: each pair shares its transforms.
    // Before its first responses the close pair plays its input dry.
    dsp::convolution::SwitchingConvolution closeEngine { Empty::dry }, roomEngine { Empty::silent };
    juce::AudioBuffer<float> micBuffer, roomBuffer;
    // The responses handed over last (mic 1, mic 2, room left, room right), at their own rates: a pair
    // is rebuilt from them when one of its two changes or the engines are prepared again.
    std::array<Response, 4> sources; // under installLock

    // Left and right output channel; both of a pair run with the same coefficients.
    std::array<dsp::filters::Biquad<float>, 2> lowCut, highCut;
    double lastLowCut = -1.0, lastHighCut = -1.0; // audio thread

    juce::CriticalSection renderLock; // held by the renderer thread throughout a render
    // Held briefly around installing a render and around prepare: a render that a prepare outdated can
    // then never post after it.
    juce::CriticalSection installLock;
    Request installed; // under installLock
    bool hasInstalled = false; // under installLock
    bool roomPairPending = false; // under installLock: the installed request's room pair is still to render
    std::array<float, 2> micSeconds {}; // under installLock
    std::atomic<bool> ready { false }; // responses for the prepared rate are installed
    std::atomic<bool> roomLoaded { false }; // the room engines hold a pair
    Request requested; // message thread
    std::atomic<int> requestedGeneration { 0 };
    std::atomic<int> completedGeneration { 0 };
    std::atomic<int> oldestWanted { 0 }; // the first generation of the last prepare; older ones are outdated
    std::atomic<float> closeSeconds { 0.0f }, roomSeconds { 0.0f }; // lengths of the installed responses

    // While the message thread re-prepares the engines the audio thread stays out of them: it marks
    // itself inside, and a block that finds a re-prepare asked for plays silence instead.
    std::atomic<bool> audioInside { false };
    std::atomic<bool> holdAudio { false };

    std::atomic<int> mic1Renders { 0 }, mic2Renders { 0 }, roomRenders { 0 }, renders { 0 }, cancelledRenders { 0 };

    double sampleRate = 48000.0;
    int blockSize = 512;
    std::function<double()> sourceImpedanceFunction;
    mutable std::mutex problemLock; // the message and the renderer thread write the problems
    std::array<juce::String, 2> userResponseProblems; // under problemLock
};
} // namespace nq::ampsim
