// The cabinet's identity, parameters, request and speaker load.
#include "nq/ampsim/cab/CabModule.h"

#include "nq/dsp/acoustics/CabinetAcoustics.h"
#include "nq/ampsim/cab/CabPanel.h"
#include "nq/ampsim/cab/CabRenderer.h"
#include "nq/ampsim/cab/UserImpulseResponse.h"

#include "nq/plugins/i18n/Format.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
// Sets up the cabinet's model lists and parameters and turns their current values into a render
// request. Parameter values become checked list indices here, so code that takes a request can
// index the lists directly. User responses are held as file paths in the state tree: setting one
// checks the file and stores its path, and the next request carries that path along. Refusals are
// kept apart from the path, under their own lock, so that the panel can show them while the
// microphone keeps its earlier response.
int clampedCabIndex (float v, int count)
{
    // With an empty list the upper bound below would be -1, under the lower one, which std::clamp
    // does not allow.
    if (count <= 0)
        return 0;
    // The inner clamp comes first because converting a float too large for an int is undefined.
    // The fraction is cut off, so 2.9 gives 2, and in a list of 3 a value of 7 also gives 2.
    return std::clamp ((int)std::clamp (v, -1.0e6f, 1.0e6f), 0, count - 1);
}

using plugins::i18n::numbered;
} // namespace

CabModule::CabModule (int index)
    : DeviceModule (ModuleInfo::forCopy ("cab", index, "Cab",
                                         "Speaker cabinet with two microphones and room microphones, calculated "
                                         "from cabinet, speaker, microphone and room",
                                         ModuleInfo::Type::cab, false))
{
    cabs = CabModel::loadBundled();
    speakers = SpeakerModel::loadBundled();
    mics = MicModel::loadBundled();
    // Each of the three lists gets at least one entry, because index 0 is the fallback throughout
    // and is used without a further check.
    if (cabs.empty())
    {
        CabModel fallback;
        fallback.id = "default";
        fallback.name = juce::translate ("Default");
        cabs.push_back (fallback);
    }
    if (speakers.empty())
    {
        SpeakerModel fallback;
        fallback.id = "default";
        fallback.name = juce::translate ("Default");
        speakers.push_back (fallback);
    }
    if (mics.empty())
    {
        MicModel fallback;
        fallback.id = "default";
        fallback.name = juce::translate ("Default");
        mics.push_back (fallback);
    }
    // Needs the filled lists, since the choices are made from their names.
    setParameters (parameterSpecs());
    renderer = std::make_unique<Renderer> (*this);
    // Started last, when the lists and parameters that the thread reaches through this module
    // exist.
    renderer->startThread (juce::Thread::Priority::low);
}

CabModule::~CabModule()
{
    // Stopped before anything else goes. Members are destroyed in reverse order of declaration, so
    // the renderer, declared ahead of the engines and sources, would otherwise outlive them.
    renderer.reset();
    chooser.reset();
}

juce::String CabModule::micName (int mic, const juce::String& suffix)
{
    // Microphones count from 0 in code and from 1 in ids: micName (1, "axis") gives "mic2Axis".
    // These ids name the parameters, so a change here renames them all.
    return "mic" + juce::String (mic + 1) + suffix.substring (0, 1).toUpperCase() + suffix.substring (1);
}

// Values are later read by position, so a parameter added, dropped or moved here needs the same
// change in Entry. Cab and speaker take 0 and 1, the microphones 2 to 5 and 6 to 9, and the mix
// follows at 10.
std::vector<plugins::ParameterSpec> CabModule::parameterSpecs() const
{
    juce::StringArray cabNames, speakerNames, micNames, roomNames;
    for (const auto& cab : cabs)
        cabNames.add (cab.name);
    // Takes choice 0, which shifts the real speakers up by one: choice 1 is speakers[0].
    speakerNames.add (juce::translate ("As built"));
    for (const auto& speaker : speakers)
        speakerNames.add (speaker.name);
    for (const auto& mic : mics)
        micNames.add (juce::translate (mic.name));
    for (const auto& room : RoomModel::all())
        roomNames.add (juce::translate (room.name));

    // In the order of Entry.
    std::vector<plugins::ParameterSpec> specs {
        plugins::ParameterSpec::choice ("model", juce::translate ("Cab"), cabNames, 0),
        plugins::ParameterSpec::choice ("speaker", juce::translate ("Speaker"), speakerNames, 0)
    };
    const float axisDefaults[] { 0.2f, -0.6f };
    const float distanceDefaults[] { 3.0f, 20.0f };
    for (int mic = 0; mic < 2; ++mic)
    {
        const int number = mic + 1;
        // The second microphone starts on the third model, or on the last one if the list is
        // shorter; with the single fallback model that is index 0.
        const int typeDefault = mic == 0 ? 0 : std::min (2, (int)mics.size() - 1);
        specs.push_back (plugins::ParameterSpec::choice (micName (mic, "type"), numbered ("Mic {number}", number),
                                                         micNames, typeDefault));
        specs.push_back (plugins::ParameterSpec::number (micName (mic, "axis"), numbered ("Mic {number} axis", number),
                                                         { -1.0f, 1.0f, 0.01f }, axisDefaults[mic], {}));
        specs.push_back (plugins::ParameterSpec::number (micName (mic, "distance"),
                                                         numbered ("Mic {number} distance", number),
                                                         { 0.0f, 60.0f, 0.5f }, distanceDefaults[mic], "cm"));
        specs.push_back (plugins::ParameterSpec::number (micName (mic, "angle"),
                                                         numbered ("Mic {number} angle", number), { 0.0f, 60.0f, 1.0f },
                                                         0.0f, juce::String::fromUTF8 ("\xc2\xb0")));
    }
    specs.push_back (
        plugins::ParameterSpec::number ("mix", juce::translate ("Mix"), { 0.0f, 100.0f, 1.0f }, 30.0f, "%"));
    specs.push_back (
        plugins::ParameterSpec::number ("width", juce::translate ("Width"), { 0.0f, 100.0f, 1.0f }, 50.0f, "%"));
    specs.push_back (plugins::ParameterSpec::toggle ("phase", juce::translate ("Phase"), false));
    specs.push_back (plugins::ParameterSpec::number ("lowCut", juce::translate ("Low cut"),
                                                     { 20.0f, 400.0f, 1.0f, 0.5f }, 60.0f, "Hz"));
    specs.push_back (plugins::ParameterSpec::number ("highCut", juce::translate ("High cut"),
                                                     { 2000.0f, 20000.0f, 1.0f, 0.5f }, 12000.0f, "Hz"));
    specs.push_back (plugins::ParameterSpec::choice ("room", juce::translate ("Room"), roomNames, 0));
    specs.push_back (
        plugins::ParameterSpec::number ("roomMix", juce::translate ("Room level"), { 0.0f, 100.0f, 1.0f }, 25.0f, "%"));
    specs.push_back (plugins::ParameterSpec::number ("roomDistance", juce::translate ("Room mic distance"),
                                                     { 0.5f, 6.0f, 0.1f }, 2.0f, "m"));
    return specs;
}

float CabModule::valueOf (Entry entry) const noexcept { return table.get (entry); }

int CabModule::speakerIndexFor (int cabIndex) const
{
    const float raw = valueOf (cabSpeaker);
    const int s = (int)std::clamp (raw, -1.0f, 1.0e6f);
    // Undoes the shift made by the "As built" entry: with four speakers, choice 3 gives index 2.
    // Choice 0 and anything past the list go on to the cabinet's own default speaker.
    if (s >= 1 && s <= (int)speakers.size())
        return s - 1;
    if (cabIndex >= 0 && cabIndex < (int)cabs.size())
        for (size_t i = 0; i < speakers.size(); ++i)
            if (speakers[i].id == cabs[(size_t)cabIndex].defaultSpeaker)
                return (int)i;
    // Reached when the cabinet index is out of range or its default speaker is not in the list.
    return 0;
}

// The module's id is part of the key, as in "<id>.irFile1" for microphone 0. Saved states hold
// this key, so changing it would lose their stored files.
juce::Identifier CabModule::irFileProperty (int mic) const { return info.id + ".irFile" + juce::String (mic + 1); }

CabModule::Request CabModule::currentRequest() const
{
    Request request;
    // The cabinet is settled first because the "As built" speaker depends on it.
    request.cab = clampedCabIndex (valueOf (cabModel), (int)cabs.size());
    request.speaker = speakerIndexFor (request.cab);
    request.room = clampedCabIndex (valueOf (cabRoom), (int)RoomModel::all().size());
    request.quality = quality.requested();
    // Without a source function the impedance stays at its default of 0, and a ratio that is not
    // finite gives 0 too.
    if (sourceImpedanceFunction)
    {
        const double ratio = sourceImpedanceFunction();
        // Rounded to steps of 0.05 so that tiny movements of the amp leave the request equal to
        // the last one: 0.83 times 20 is 16.6, rounds to 17 and gives 0.85, as does 0.86.
        request.sourceImpedance = std::isfinite (ratio)
                                      ? (float)std::round (std::clamp ((float)ratio, -1.0e6f, 1.0e6f) * 20.0f) / 20.0f
                                      : 0.0f;
    }
    request.roomDistance = valueOf (cabRoomDistance);
    request.sampleRate = sampleRate;
    for (int mic = 0; mic < 2; ++mic)
    {
        auto& m = request.mics[(size_t)mic];
        m.type = clampedCabIndex (valueOf (micEntry (mic, micType)), (int)mics.size());
        m.axis = valueOf (micEntry (mic, micAxis));
        m.distance = valueOf (micEntry (mic, micDistance));
        m.angle = valueOf (micEntry (mic, micAngle));
        // Before the tree is attached the path stays empty, which stands for the calculated
        // response.
        if (tree != nullptr)
            m.irFile = tree->state.getProperty (irFileProperty (mic)).toString();
    }
    return request;
}

SpeakerLoadSpec CabModule::getSpeakerLoad() const
{
    // Works from the parameters as they are now, not from the installed responses, so the load can
    // be ahead of the sound while a render is under way. The acoustics are calculated anew on each
    // call.
    const auto request = currentRequest();
    const dsp::acoustics::CabinetAcoustics acoustics (toSpec (speakers[(size_t)request.speaker]),
                                                      toSpec (cabs[(size_t)request.cab]),
                                                      RoomModel::all()[(size_t)request.room].room);
    return acoustics.electricalLoad();
}

void CabModule::setSourceImpedance (std::function<double()> function)
{
    // Kept and called again for each request, so whatever the function captures has to stay valid
    // until it is replaced. An empty function brings the ratio back to 0.
    sourceImpedanceFunction = std::move (function);
}

juce::AudioBuffer<float> CabModule::toBuffer (const std::vector<float>& samples)
{
    // No samples give a buffer of length 0, which the engine code takes as no response.
    juce::AudioBuffer<float> buffer (1, (int)samples.size());
    if (!samples.empty())
        std::copy (samples.begin(), samples.end(), buffer.getWritePointer (0));
    return buffer;
}

CabModule::RenderCounts CabModule::getRenderCounts() const noexcept
{
    // The order has to match the fields of RenderCounts. Each counter is read on its own, so
    // during a render the numbers can come from slightly different moments.
    return { mic1Renders.load(), mic2Renders.load(), roomRenders.load(), renders.load(), cancelledRenders.load() };
}

// Renders nothing itself: it checks the file and stores its path, which the next request picks up.
// On failure the stored path is left as it was. The empty file skips the checks and stores an
// empty path.
core::Result<void> CabModule::setUserImpulseResponse (int mic, const juce::File& file)
{
    // The path lives in the state tree, so without one there is nowhere to keep it.
    if (tree == nullptr)
        return std::unexpected (
            core::Error { core::ErrorCode::invalidRequest, juce::translate ("Module not connected").toStdString() });
    if (file != juce::File())
    {
        if (!file.existsAsFile())
            return std::unexpected (core::Error { core::ErrorCode::notFound,
                                                  plugins::i18n::format (juce::translate ("File not found: {file}"),
                                                                         { { "file", file.getFullPathName() } })
                                                      .toStdString() });
        // Checked as the renderer will read it: a response it cannot use is refused here, so the
        // microphone keeps its sound and the panel says why.
        const auto checked =
            readUserImpulseResponse (file, (juce::int64)std::floor (maxUserResponseSeconds * sampleRate));
        // The refusal is recorded for the panel as well as returned, because a caller such as the
        // file chooser drops the result.
        if (!checked)
        {
            const auto problem =
                describeUserImpulseResponseRefusal (file, juce::String::fromUTF8 (checked.error().message.c_str()));
            setUserImpulseResponseProblem (mic, problem);
            // The file was found above, so a "not found" from the reader is reported as a format
            // that cannot be read. Other refusals return the same text the panel shows.
            const auto message = checked.error().code == core::ErrorCode::notFound
                                     ? plugins::i18n::format (juce::translate ("Unreadable audio format: {file}"),
                                                              { { "file", file.getFileName() } })
                                     : problem;
            return std::unexpected (core::Error { core::ErrorCode::unsupportedContent, message.toStdString() });
        }
    }
    // Cleared before the path is set: tree listeners run inside setProperty and would otherwise
    // still see the old refusal.
    setUserImpulseResponseProblem (mic, {});
    // The null undo manager keeps this change out of the undo history.
    tree->state.setProperty (irFileProperty (mic), file == juce::File() ? juce::String() : file.getFullPathName(),
                             nullptr);
    return {};
}

juce::String CabModule::getUserImpulseResponseProblem (int mic) const
{
    const std::scoped_lock locked (problemLock);
    // The copy is made while the lock is held, since the renderer may replace the text at any
    // time. Microphone numbers outside 0 and 1 are pulled to the nearest one.
    return userResponseProblems[(size_t)std::clamp (mic, 0, 1)];
}

void CabModule::setUserImpulseResponseProblem (int mic, const juce::String& problem)
{
    const std::scoped_lock locked (problemLock);
    userResponseProblems[(size_t)std::clamp (mic, 0, 1)] = problem;
}

juce::String CabModule::getUserImpulseResponseStatus (int mic) const
{
    const auto problem = getUserImpulseResponseProblem (mic);
    // A refusal takes precedence over the file name, as the stored path may still name the
    // response that was kept.
    return impulseResponseStatus (mic, problem.isNotEmpty() ? problem : getUserImpulseResponseName (mic));
}

juce::String CabModule::getUserImpulseResponseName (int mic) const
{
    if (tree == nullptr)
        return {};
    const auto path = tree->state.getProperty (irFileProperty (mic)).toString();
    // The path comes from a saved state and need not be absolute; take its last part as the name.
    return path.fromLastOccurrenceOf ("/", false, false);
}

void CabModule::chooseImpulseResponse (int mic)
{
    // Held as a member because the dialog returns at once and has to live until its callback runs.
    // Choosing again replaces the earlier chooser.
    chooser = std::make_unique<juce::FileChooser> (juce::translate ("Load impulse response (WAV)"), juce::File(),
                                                   "*.wav;*.aif;*.aiff;*.flac", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, mic] (const juce::FileChooser& c)
                          {
                              const auto result = c.getResult();
                              // Cancelling gives the empty file, which would otherwise remove the
                              // response the microphone has.
                              if (result != juce::File())
                                  (void)setUserImpulseResponse (mic, result);
                          });
}
} // namespace nq::ampsim
