/*
 * Runs a stereo signal through a fixed chain: gate, compressor, equaliser, saturation, limiter,
 * output gain. One index order ties everything together: the enum, stripIds and values must list
 * the same parameters in the same order, because value (i) looks up purely by position.
 * prepareToPlay has to run first, since it sizes the key buffer that processBlock uses both as
 * scratch space and as its piece length. processBlock reads the parameters, works in place and
 * publishes the reductions through atomics, which the panel's meters poll. The audio and the drawn
 * curve both get their equaliser record from equaliserSettings, so they follow the same parameter
 * values.
 */
#include "nq/plugins/effects/dynamics/ChannelStripProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/ui/SpectrumCurveView.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins
{

namespace
{
// Positions into stripIds and values, so gateOn is 0 and output is 24, the last of the 25 entries.
// A new parameter needs its entry at the same place here and in stripIds, plus a higher
// numParameters; otherwise every later index reads its neighbour's value.
enum Index : std::size_t
{
    gateOn,
    gateThreshold,
    gateRelease,
    compOn,
    compThreshold,
    compRatio,
    compAttack,
    compRelease,
    compMakeup,
    eqOn,
    eqHpOn,
    eqHpFreq,
    eqLowFreq,
    eqLowGain,
    eqLowMidFreq,
    eqLowMidGain,
    eqHighMidFreq,
    eqHighMidGain,
    eqHighFreq,
    eqHighGain,
    satOn,
    satDrive,
    limOn,
    limCeiling,
    output
};

// ln(0.5) / ln((630 - 20) / (20000 - 20)): 630 Hz in the middle of the knob.
constexpr float bandFrequencySkew = 0.1986648f;

// Linear gain of a level in dB: 6 dB gives about 1.995, 0 dB gives 1. At -100 dB and below, and
// for NaN, the comparison fails and the result is exactly 0, so a caller that divides by it has to
// check first.
float gainOf (float dB) noexcept { return dB > -100.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f; }

// Builds a knob from the parameter id at this index and replaces its text with a shorter one: the
// section title already says "Gate", so the control only needs "Threshold" rather than "Gate
// Threshold".
ui::Control stripControl (std::size_t index, const char* text)
{
    auto control = ui::knob (ChannelStripProcessor::stripIds[index]);
    control.text = juce::translate (text);
    return control;
}

ui::Section section (const char* title, std::vector<ui::Control> controls)
{
    return { juce::translate (title), std::move (controls) };
}
}

// The ids under which the parameter state finds its values. The string literals in describePanel's
// curve handles repeat ten of them minus the gain of the high-pass, so renaming an equaliser id
// here means changing it there as well.
const std::array<const char*, ChannelStripProcessor::numParameters> ChannelStripProcessor::stripIds {
    "gateOn",       "gateThreshold", "gateRelease",   "compOn",        "compThreshold", "compRatio",  "compAttack",
    "compRelease",  "compMakeup",    "eqOn",          "eqHpOn",        "eqHpFreq",      "eqLowFreq",  "eqLowGain",
    "eqLowMidFreq", "eqLowMidGain",  "eqHighMidFreq", "eqHighMidGain", "eqHighFreq",    "eqHighGain", "satOn",
    "satDrive",     "limOn",         "limCeiling",    "output"
};

InternalPlugin::Info ChannelStripProcessor::info()
{
    return { "NQ Channel Strip", "Dynamik", 0x4E510021, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout ChannelStripProcessor::createLayout()
{
    // Shared shape of the level parameters: steps of 0.1 dB and a skew of 1, which keeps the knob
    // linear in dB.
    auto db = [] (std::size_t index, const char* name, float start, float end, float defaultValue)
    { return floatParameter (stripIds[index], juce::translate (name), start, end, 0.1f, 1.0f, defaultValue, "dB"); };
    // The four bands share one range and skew, so equal knob positions mean equal frequencies. The
    // high-pass is built separately because its range ends at 1000 Hz.
    auto frequency = [] (std::size_t index, const char* name, float defaultValue)
    {
        return floatParameter (stripIds[index], juce::translate (name), 20.0f, 20000.0f, 1.0f, bandFrequencySkew,
                               defaultValue, "Hz");
    };
    auto onOff = [] (std::size_t index, const char* name, bool defaultValue)
    { return switchParameter (stripIds[index], juce::translate (name), defaultValue); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (
        onOff (gateOn, "Gate On", false), db (gateThreshold, "Gate Threshold", -80.0f, 0.0f, -50.0f),
        floatParameter (stripIds[gateRelease], juce::translate ("Gate Release"), 10.0f, 1000.0f, 1.0f, 0.4f, 120.0f,
                        "ms"),
        onOff (compOn, "Comp On", true), db (compThreshold, "Comp Threshold", -60.0f, 0.0f, -18.0f),
        floatParameter (stripIds[compRatio], juce::translate ("Comp Ratio"), 1.0f, 20.0f, 0.1f, 0.4f, 3.0f, ":1"),
        floatParameter (stripIds[compAttack], juce::translate ("Comp Attack"), 0.1f, 200.0f, 0.1f, 0.3f, 10.0f, "ms"),
        floatParameter (stripIds[compRelease], juce::translate ("Comp Release"), 5.0f, 2000.0f, 1.0f, 0.3f, 120.0f,
                        "ms"),
        db (compMakeup, "Comp Makeup", 0.0f, 24.0f, 0.0f), onOff (eqOn, "EQ On", true), onOff (eqHpOn, "HP On", false),
        floatParameter (stripIds[eqHpFreq], juce::translate ("HP Freq"), 20.0f, 1000.0f, 1.0f, 0.4f, 80.0f, "Hz"),
        frequency (eqLowFreq, "Low Freq", 100.0f), db (eqLowGain, "Low Gain", -18.0f, 18.0f, 0.0f),
        frequency (eqLowMidFreq, "Low Mid Freq", 400.0f), db (eqLowMidGain, "Low Mid Gain", -18.0f, 18.0f, 0.0f),
        frequency (eqHighMidFreq, "High Mid Freq", 2500.0f), db (eqHighMidGain, "High Mid Gain", -18.0f, 18.0f, 0.0f),
        frequency (eqHighFreq, "High Freq", 8000.0f), db (eqHighGain, "High Gain", -18.0f, 18.0f, 0.0f),
        onOff (satOn, "Saturation On", false), db (satDrive, "Saturation Drive", 0.0f, 24.0f, 6.0f),
        onOff (limOn, "Limiter On", false), db (limCeiling, "Limiter Ceiling", -12.0f, 0.0f, -0.3f),
        db (output, "Output", -24.0f, 12.0f, 0.0f));
    return layout;
}

// info and createLayout are static, so the base class can be built from them before any member of
// this class exists. The loop then fills values in stripIds order, which is what makes value
// (index) valid; it stores pointers, so later reads see the current parameter values.
ChannelStripProcessor::ChannelStripProcessor() : InternalPlugin (info(), createLayout())
{
    for (const auto* id : stripIds)
        values.push_back (parameter (id));
}

// Translates the current parameter values into one equaliser record. Switches are stored as
// floats, hence the comparison with 0.5. Switching the equaliser off disables every band in the
// record instead of skipping the processing.
dsp::filters::ParametricEq::Settings ChannelStripProcessor::equaliserSettings() const noexcept
{
    using Band = dsp::filters::ParametricEq::Band;
    const auto on = value (eqOn) > 0.5f;

    dsp::filters::ParametricEq::Settings settings;
    // The high-pass needs both switches: with eqOn off it stays off even when eqHpOn is on.
    settings.lowCut = { on && value (eqHpOn) > 0.5f, value (eqHpFreq), 12 };

    // The capture by reference gives every band the same on flag. The q values are fixed here,
    // 0.707 for the shelves and 1 for the bells, and have no parameter.
    auto band = [&] (std::int32_t type, std::size_t frequency, std::size_t gain, float q)
    { return Band { on, type, Band::both, value (frequency), value (gain), q }; };
    settings.bands[0] = band (Band::lowShelf, eqLowFreq, eqLowGain, 0.707f);
    settings.bands[1] = band (Band::bell, eqLowMidFreq, eqLowMidGain, 1.0f);
    settings.bands[2] = band (Band::bell, eqHighMidFreq, eqHighMidGain, 1.0f);
    settings.bands[3] = band (Band::highShelf, eqHighFreq, eqHighGain, 0.707f);
    return settings;
}

// Evaluates the record that the audio would use now, at the rate stored by the last prepareToPlay,
// or 48000 Hz before that. With the equaliser off it returns a flat 0 dB without building the
// record.
float ChannelStripProcessor::responseDb (float frequencyHz) const
{
    if (value (eqOn) <= 0.5f)
        return 0.0f;
    return static_cast<float> (
        dsp::filters::ParametricEq::magnitudeDb (equaliserSettings(), frequencyHz, preparedRate.load()));
}

void ChannelStripProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    analyser.prepare (sampleRate);
    leftGate.prepare (sampleRate);
    rightGate.prepare (sampleRate);
    // No lookahead is requested here, so the reported latency below comes from the limiter alone.
    compressor.prepare (sampleRate, 0.0);
    equaliser.prepare (sampleRate);
    leftTube.prepare (sampleRate);
    rightTube.prepare (sampleRate);
    limiter.prepare (sampleRate, 5.0);
    limiter.setReleaseMs (100.0);
    // At least one element, even if the host announces a block size of 0: processBlock advances by
    // key.size(), and a step of 0 would never end its loop.
    key.assign (static_cast<std::size_t> (juce::jmax (1, maximumBlockSize)), 0.0f);
    // Atomic because responseDb reads it on the message thread.
    preparedRate.store (sampleRate);
    // Has to follow limiter.prepare, which sets up the delay being reported.
    setLatencySamples (static_cast<int> (limiter.getLatencySamples()));
}

// Key keeps its size, so a block that arrives after this call is still processed and not passed
// through unchanged.
void ChannelStripProcessor::releaseResources()
{
    compressor.reset();
    equaliser.reset();
    limiter.reset();
}

// Settings are read once per block and then applied to pieces no longer than the prepared size.
// Extra channels beyond the first two are left as they are, and a buffer with fewer than two
// passes unchanged.
void ChannelStripProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2 || key.empty())
        return;

    // Both gates get identical settings, which together with the shared key below keeps the two
    // sides opening and closing alike.
    for (auto* gate : { &leftGate, &rightGate })
    {
        gate->setThresholdDb (value (gateThreshold));
        gate->setReleaseMs (value (gateRelease));
    }

    compressor.setThresholdDb (value (compThreshold));
    compressor.setRatio (value (compRatio));
    compressor.setAttackMs (value (compAttack));
    compressor.setReleaseMs (value (compRelease));
    compressor.setMakeupGainDb (value (compMakeup));

    equaliser.setSettings (equaliserSettings());

    const auto drive = value (satDrive);
    // Kept in linear form to take the drive back out after the tube stage: 6 dB of drive is
    // divided by about 2.
    const auto driveGain = gainOf (drive);
    leftTube.setDriveDb (drive);
    rightTube.setDriveDb (drive);

    // Switched off, the limiter gets a ceiling of 24 dB, a gain of about 15.8, so signals below
    // that stay under it.
    limiter.setCeilingDb (value (limOn) > 0.5f ? value (limCeiling) : 24.0f);
    const auto outputGain = gainOf (value (output));

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto total = static_cast<std::size_t> (buffer.getNumSamples());

    // Hosts may send more samples than announced. With a key of 512, a block of 1200 runs as
    // pieces of 512, 512 and 176, and the stages carry their state from one piece to the next.
    for (std::size_t start = 0; start < total; start += key.size())
    {
        const auto n = juce::jmin (key.size(), total - start);
        std::span<float> l (left + start, n), r (right + start, n);

        if (value (gateOn) > 0.5f)
        {
            // The louder side at each sample drives both gates, so the stereo image does not
            // shift. The key must be complete before the first gate runs, because the gates
            // overwrite l and r.
            for (std::size_t i = 0; i < n; ++i)
                key[i] = juce::jmax (std::abs (l[i]), std::abs (r[i]));
            const std::span<const float> k (key.data(), n);
            leftGate.process (l, k);
            rightGate.process (r, k);
        }

        if (value (compOn) > 0.5f)
            compressor.process (l, r);

        // Runs regardless of eqOn; the record passed in above already carries the switch.
        equaliser.process (l, r);

        // The check on driveGain guards the division, as gainOf can return 0.
        if (value (satOn) > 0.5f && driveGain > 0.0f)
            for (std::size_t i = 0; i < n; ++i)
            {
                l[i] = leftTube.processSample (l[i]) / driveGain;
                r[i] = rightTube.processSample (r[i]) / driveGain;
            }

        // Always running, so the reported latency holds whether it limits or not.
        limiter.process (l, r);

        // Comes after the limiter, so it moves the limited peaks too: a peak held at -0.3 dB
        // leaves at 5.7 dB with the output at 6 dB.
        juce::FloatVectorOperations::multiply (l.data(), outputGain, static_cast<int> (n));
        juce::FloatVectorOperations::multiply (r.data(), outputGain, static_cast<int> (n));
    }

    // Without the 0 the meter would keep showing the last reduction after the compressor is
    // switched off, since its process is no longer called.
    compressorReductionDb.exchange (value (compOn) > 0.5f ? compressor.getCurrentGainReductionDb() : 0.0f);
    limiterReductionDb.exchange (limiter.getCurrentGainReductionDb());

    // Pushed last, so the spectrum shows the finished output, including the output gain.
    analyser.push (buffer);
}

ui::PanelDescription ChannelStripProcessor::describePanel()
{
    ui::Section display;
    display.title = juce::translate ("Display");
    display.customViewHeight = 200;
    // Called when the panel needs the view. This lambda, the ones inside it and the meters hold
    // the processor's address, so the processor must outlive the panel.
    display.customView = [this]() -> std::unique_ptr<juce::Component>
    {
        auto& state = getParameterState();
        // Looks parameters up by id; getParameter returns null for an id it does not know, so a
        // typing mistake still compiles. The high-pass has no gain parameter and passes null for
        // it.
        auto handle = [&state] (const char* frequency, const char* gain, juce::Colour colour, const char* label)
        {
            return ui::SpectrumCurveView::Handle { state.getParameter (frequency),
                                                   gain != nullptr ? state.getParameter (gain) : nullptr, nullptr,
                                                   colour, label };
        };
        const std::vector<ui::SpectrumCurveView::Handle> handles {
            handle ("eqHpFreq", nullptr, ui::theme::textSecondary, "HP"),
            handle ("eqLowFreq", "eqLowGain", ui::theme::accent, "L"),
            handle ("eqLowMidFreq", "eqLowMidGain", ui::theme::meterLow, "LM"),
            handle ("eqHighMidFreq", "eqHighMidGain", ui::theme::meterMid, "HM"),
            handle ("eqHighFreq", "eqHighGain", ui::theme::meterHigh, "H"),
        };
        return std::make_unique<ui::SpectrumCurveView> (
            analyser, [this] (float hz) { return responseDb (hz); }, handles);
    };

    auto compressorMeter = ui::reductionMeter ([this] { return getCompressorReductionDb(); });
    auto limiterMeter = ui::reductionMeter ([this] { return getLimiterReductionDb(); });

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = {
        std::move (display),
        section ("Gate", { stripControl (gateOn, "On"), stripControl (gateThreshold, "Threshold"),
                           stripControl (gateRelease, "Release") }),
        section ("Compressor",
                 { stripControl (compOn, "On"), stripControl (compThreshold, "Threshold"),
                   stripControl (compRatio, "Ratio"), stripControl (compAttack, "Attack"),
                   stripControl (compRelease, "Release"), stripControl (compMakeup, "Makeup"), compressorMeter }),
        section ("EQ", { stripControl (eqOn, "On"), stripControl (eqHpOn, "HP On"), stripControl (eqHpFreq, "HP Freq"),
                         stripControl (eqLowFreq, "Low Freq"), stripControl (eqLowGain, "Low Gain"),
                         stripControl (eqLowMidFreq, "Low Mid Freq"), stripControl (eqLowMidGain, "Low Mid Gain") }),
        section ("EQ High",
                 { stripControl (eqHighMidFreq, "High Mid Freq"), stripControl (eqHighMidGain, "High Mid Gain"),
                   stripControl (eqHighFreq, "High Freq"), stripControl (eqHighGain, "High Gain") }),
        section ("Saturation", { stripControl (satOn, "On"), stripControl (satDrive, "Drive") }),
        section ("Limiter", { stripControl (limOn, "On"), stripControl (limCeiling, "Ceiling"), limiterMeter,
                              stripControl (output, "Output") }),
    };
    return description;
}

} // namespace nq::plugins
