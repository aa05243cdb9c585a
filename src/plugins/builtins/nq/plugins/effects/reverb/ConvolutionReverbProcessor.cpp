/*
 * Convolves a stereo signal with an impulse response loaded from an audio file. The wet path runs
 * through pre-delay, convolution, low cut and high cut before it is mixed with the dry signal.
 * Loading checks the file, hands its samples to the convolution engine and records the path in the
 * parameter state, from which a restored session loads it again. Atomics carry the loaded flag,
 * the response's length and a pending mark from the loading code to the audio code. Until a
 * response is loaded, blocks pass through dry.
 */
#include "nq/plugins/effects/reverb/ConvolutionReverbProcessor.h"

#include "nq/audioread/AudioFileOpener.h"
#include "nq/plugins/StoredState.h"
#include "nq/plugins/effects/ParameterBuilders.h"

#include <filesystem>

namespace nq::plugins
{

namespace
{
// Name under which the path sits in the state tree; with another name, states already saved would
// no longer find their response.
const juce::Identifier impulseFileProperty { "impulseFile" };
}

InternalPlugin::Info ConvolutionReverbProcessor::info()
{
    return { "NQ Convolution Reverb", "Raum", 0x4E510022, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout ConvolutionReverbProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("predelay", juce::translate ("Pre-Delay"), 0.0f, 250.0f, 0.1f, 0.5f, 0.0f, "ms"),
                floatParameter ("lowcut", juce::translate ("Low Cut"), 20.0f, 1000.0f, 1.0f, 0.4f, 80.0f, "Hz"),
                floatParameter ("highcut", juce::translate ("High Cut"), 1000.0f, 20000.0f, 1.0f, 0.4f, 20000.0f, "Hz"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 25.0f, "%"));
    return layout;
}

ConvolutionReverbProcessor::ConvolutionReverbProcessor()
    : InternalPlugin (info(), createLayout()), predelay (parameter ("predelay")), lowcut (parameter ("lowcut")),
      highcut (parameter ("highcut")), mix (parameter ("mix"))
{
}

ConvolutionReverbProcessor::~ConvolutionReverbProcessor() = default;

float ConvolutionReverbProcessor::effectiveHighCutHz (float highCutHz, double rate) noexcept
{
    // Keeps the cutoff below half the sample rate, as the low-pass design requires. At 44100 Hz
    // the limit is 19845 Hz, so the default of 20000 is lowered; at 48000 Hz it is 21600 and the
    // default stands.
    return juce::jmin (static_cast<float> (0.45 * rate), highCutHz);
}

void ConvolutionReverbProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    // At least 1, because this becomes the piece length in processBlock and a length of 0 would
    // keep its loop from advancing.
    const auto blockSize = juce::jmax (1, maximumBlockSize);
    const juce::dsp::ProcessSpec spec { newSampleRate, static_cast<juce::uint32> (blockSize), 2 };

    // The framework's preparation takes in a response still loading in the background.
    responsePending.store (false);
    // The pending mark is cleared before this call, so a load that arrives meanwhile sets it again
    // and is not forgotten. Clearing it afterwards could lose that load.
    convolution.prepare (spec);
    preparedSpec = spec;
    // Room for 260 ms, a little above the parameter's 250 ms: at 48000 Hz that is 12480 samples
    // for a need of 12000.
    predelayLine.setMaximumDelayInSamples (static_cast<int> (newSampleRate * 0.26));
    predelayLine.prepare (spec);
    // Lies outside both parameter ranges, so the first processed block computes the coefficients
    // for the new sample rate even if no knob has moved.
    lastLowCut = lastHighCut = -1.0f;
    for (auto* filter : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        filter->reset();
    scratch.setSize (2, blockSize);
}

void ConvolutionReverbProcessor::releaseResources()
{
    convolution.reset();
    predelayLine.reset();
}

void ConvolutionReverbProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Written as a negated comparison so that a rate that is not a number is turned away too.
    if (buffer.getNumChannels() < 2 || !loaded.load() || !(sampleRate > 0.0))
        return;
    // Offline the rendering thread may wait: a response loaded since the preparation plays from this
    // block rather than once the framework's loader thread gets to it.
    if (isNonRealtime() && responsePending.exchange (false))
        convolution.prepare (preparedSpec);

    const auto highCutHz = effectiveHighCutHz (highcut->load(), sampleRate);
    // Coefficients are worked out only when the cutoff differs from the last one used. Left and
    // right get the same values but keep separate filter states.
    if (const auto lowCutHz = lowcut->load(); lowCutHz != lastLowCut)
    {
        lastLowCut = lowCutHz;
        const auto coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, lowCutHz);
        *lowCutLeft.coefficients = coefficients;
        *lowCutRight.coefficients = coefficients;
    }
    if (highCutHz != lastHighCut)
    {
        lastHighCut = highCutHz;
        const auto coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, highCutHz);
        *highCutLeft.coefficients = coefficients;
        *highCutRight.coefficients = coefficients;
    }

    // Milliseconds to samples: 20 ms at 48000 Hz are 960.
    predelayLine.setDelay (predelay->load() * 0.001f * static_cast<float> (sampleRate));
    const auto wetGain = mix->load() * 0.01f;
    const auto dryGain = 1.0f - wetGain;

    const auto total = buffer.getNumSamples();
    const auto pieceLength = scratch.getNumSamples();
    // A block may be longer than the scratch buffer, so it is taken in pieces: 1000 samples with a
    // scratch of 512 run as 512 and 488. The filters, the delay line and the convolution carry
    // their state from one piece to the next.
    for (int offset = 0; offset < total; offset += pieceLength)
    {
        const auto count = juce::jmin (total - offset, pieceLength);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* in = buffer.getReadPointer (channel, offset);
            auto* delayed = scratch.getWritePointer (channel);
            for (int i = 0; i < count; ++i)
            {
                // Pushed before popping, so a pre-delay of 0 returns the sample just written. The
                // delayed copy goes to scratch and leaves the dry signal in the buffer for the
                // mix.
                predelayLine.pushSample (channel, in[i]);
                delayed[i] = predelayLine.popSample (channel);
            }
        }

        // Covers only the samples filled in this pass; a short last piece would otherwise send
        // stale scratch contents through the convolution.
        juce::dsp::AudioBlock<float> block (scratch.getArrayOfWritePointers(), 2, 0, static_cast<size_t> (count));
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));

        auto* left = buffer.getWritePointer (0, offset);
        auto* right = buffer.getWritePointer (1, offset);
        const auto* wetLeft = scratch.getReadPointer (0);
        const auto* wetRight = scratch.getReadPointer (1);
        for (int i = 0; i < count; ++i)
        {
            // Only the wet signal is filtered. The two gains add up to 1: the default mix of 25 %
            // takes 0.25 wet and 0.75 dry.
            left[i] = highCutLeft.processSample (lowCutLeft.processSample (wetLeft[i])) * wetGain + left[i] * dryGain;
            right[i] =
                highCutRight.processSample (lowCutRight.processSample (wetRight[i])) * wetGain + right[i] * dryGain;
        }
    }
}

double ConvolutionReverbProcessor::getTailLengthSeconds() const
{
    // The wet signal ends one response length after the delayed input: 100 ms of pre-delay and a
    // response of 2.5 s give 2.6 s.
    return predelay->load() * 0.001 + responseSeconds.load();
}

void ConvolutionReverbProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A state the base refuses leaves everything as it was, the response included.
    const auto xml = readStateXml (data, sizeInBytes);
    const auto accepted = xml && (*xml)->hasTagName (getParameterState().state.getType().toString());

    // Must come before the path is read, because the path is taken from the tree that this call
    // restores.
    InternalPlugin::setStateInformation (data, sizeInBytes);
    if (!accepted)
        return;

    // A state without a file, or naming one that cannot be read, leaves the response playing now in use.
    const auto file = getImpulseResponseFile();
    if (file != juce::File() && !loadImpulseResponse (file))
        juce::Logger::writeToLog ("NQ Convolution Reverb: " + file.getFullPathName());
}

bool ConvolutionReverbProcessor::loadImpulseResponse (const juce::File& file)
{
    // Read once through the checked reader (regular files only, header checked against the file,
    // samples finite), and handed over as samples: the framework's own reader never sees the file.
    auto opened = audioread::openAudioFile (file);
    if (!opened)
        return false;
    auto& reader = **opened;
    const auto seconds = static_cast<double> (reader.lengthInSamples) / reader.sampleRate;
    // Checked before the buffer is created, so an overlong file is refused without reserving
    // memory for its samples.
    if (seconds > maximumResponseSeconds)
        return false;
    // Takes at most two channels; a file with six contributes its first two.
    juce::AudioBuffer<float> samples ((int)std::min (2u, reader.numChannels), (int)reader.lengthInSamples);
    // A response of nothing but zeros is refused like a failed read, as it would leave the wet
    // path silent.
    if (!reader.read (&samples, 0, samples.getNumSamples(), 0, true, true) ||
        samples.getMagnitude (0, samples.getNumSamples()) <= 0.0f)
        return false;

    const auto stereo =
        samples.getNumChannels() > 1 ? juce::dsp::Convolution::Stereo::yes : juce::dsp::Convolution::Stereo::no;
    // The samples are moved away here, so the channel count had to be read beforehand. The engine
    // trims quiet ends and evens out the level, and may still be preparing the response when this
    // returns.
    convolution.loadImpulseResponse (std::move (samples), reader.sampleRate, stereo, juce::dsp::Convolution::Trim::yes,
                                     juce::dsp::Convolution::Normalise::yes);
    // Reached only after the checks have passed, so a refused file changes neither the stored path
    // nor the response in use. The null argument keeps the change out of any undo history.
    getParameterState().state.setProperty (impulseFileProperty, file.getFullPathName(), nullptr);
    responsePending.store (true);
    responseSeconds.store (seconds);
    // Set last, since this flag opens processBlock; the length and the pending mark are in place
    // by then.
    loaded.store (true);
    return true;
}

void ConvolutionReverbProcessor::chooseFile()
{
    // Held in a member because the dialog runs on after this method returns and needs its chooser
    // alive until it closes.
    chooser = std::make_unique<juce::FileChooser> (juce::translate ("Choose impulse response"),
                                                   getImpulseResponseFile().getParentDirectory(),
                                                   "*.wav;*.aif;*.aiff;*.flac", true, false, nullptr);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& done)
                          {
                              // An empty result means the dialog was cancelled. A file that fails
                              // to load leaves the present response playing.
                              if (const auto result = done.getResult(); result != juce::File())
                                  loadImpulseResponse (result);
                          });
}

juce::File ConvolutionReverbProcessor::getImpulseResponseFile() const
{
    // The tree's accessor is not const; reading a property changes nothing.
    const auto path = const_cast<ConvolutionReverbProcessor*> (this)
                          ->getParameterState()
                          .state.getProperty (impulseFileProperty)
                          .toString();
    // A path that is not absolute on this platform, such as one with a drive letter on macOS,
    // counts as no file, because juce::File expects an absolute path.
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path);
}

juce::String ConvolutionReverbProcessor::getStatusText() const
{
    if (!loaded.load())
        return juce::translate ("No impulse response loaded");
    return getImpulseResponseFile().getFileNameWithoutExtension() + "  " + juce::String (responseSeconds.load(), 1) +
           " s";
}

ui::PanelDescription ConvolutionReverbProcessor::describePanel()
{
    auto load = ui::button ("Load...", [this] { chooseFile(); });
    // Fetched again on each call, so the line follows a new response without the panel being
    // rebuilt.
    auto status = ui::statusLine ([this] { return getStatusText(); });

    ui::Section response { juce::translate ("Impulse response"), { load, status } };
    ui::Section reverb { juce::translate ("Reverb"),
                         { ui::knobWithTooltip ("predelay",
                                                "Gap before the first reflections: separates the voice from the room"),
                           ui::knobWithTooltip ("lowcut", "Keeps bass out of the reverb so it does not boom"),
                           ui::knobWithTooltip ("highcut", "Removes highs from the reverb: darker, further away"),
                           ui::knobWithTooltip ("mix", "Amount of reverb. On an FX track (send) use 100 %") } };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (response), std::move (reverb) };
    return description;
}

} // namespace nq::plugins
