// The amp's generic panel: room for the tone curve, the model and preamp controls, the power amp with its drive
// and model texts, and what the selected model is.
#include "nq/ampsim/amp/AmpModule.h"

#include "nq/plugins/i18n/Format.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
// Describes the amp's panel from the requested model, leaving out knobs that the model has no use
// for, and supplies the drive text and the tone curve's values. The set of controls is fixed when
// describe runs, while the status lines are callbacks that ask the module again each time they are
// called. Those callbacks capture this, so they must not be called after the module is gone.
plugins::ui::Control textControl (plugins::ui::Control::Kind kind, const juce::String& text)
{
    plugins::ui::Control control;
    control.kind = kind;
    control.text = text;
    return control;
}

plugins::ui::Control statusControl (std::function<juce::String()> text)
{
    plugins::ui::Control control;
    control.kind = plugins::ui::Control::status;
    control.statusText = std::move (text);
    return control;
}
} // namespace

juce::String powerDriveText (float drive)
{
    // The finiteness test and the clamp come before the cast, since converting a NaN or an
    // oversized float to int is undefined; the clamp limits the result to 100 million, which fits.
    // A drive of 0.85 gives "85 %".
    const auto percent =
        juce::String (std::isfinite (drive) ? (int)std::nearbyint (std::clamp (drive, -1.0e6f, 1.0e6f) * 100.0f) : 0) +
        " %";
    // The wording follows the unrounded drive, so 0.598 shows as 60 % and still reads as clean.
    const char* text = drive < 0.6f   ? "Power stage clean ({drive})"
                       : drive < 1.3f ? "Power stage breaking up ({drive})"
                                      : "Power stage saturating ({drive})";
    // Translated with the placeholder still in it, so the lookup key stays the same for every
    // percentage.
    return plugins::i18n::format (juce::translate (text), { { "drive", percent } });
}

plugins::ui::PanelDescription AmpModule::describe()
{
    const int modelIndex = requestedModelIndex();
    const auto& model = getPlayingModel (modelIndex);
    auto knob = [this] (const char* name) { return plugins::ui::knob (parameterId (info.id, name)); };

    plugins::ui::PanelDescription panel;
    panel.title = info.name;

    plugins::ui::Section tone;
    tone.title = juce::translate ("Tone stack");
    tone.customViewHeight = 140; // the editor puts the tone curve here
    panel.sections.push_back (std::move (tone));

    plugins::ui::Section choice;
    choice.title = juce::translate ("Model");
    choice.controls.push_back (knob ("model"));
    // With a single channel there is nothing to choose, so both the knob and its legend are left
    // out.
    if (model.channels.size() > 1)
    {
        choice.controls.push_back (knob ("channel"));
        juce::StringArray entries;
        // Numbered from 1 to match the choice texts "Channel 1" to "Channel 3", although the
        // stored index starts at 0. Channels named Clean and Lead give "1 = Clean  2 = Lead".
        for (size_t c = 0; c < model.channels.size(); ++c)
            entries.add (juce::String ((int)c + 1) + " = " + model.channels[c].name);
        choice.controls.push_back (textControl (plugins::ui::Control::display, entries.joinIntoString ("  ")));
    }
    if (model.controls.rectifier)
        choice.controls.push_back (knob ("rectifier"));
    // Only the first amp copy offers the builder.
    if (info.index == 0)
    {
        auto button = textControl (plugins::ui::Control::button, juce::translate ("Amp Builder..."));
        // A control id rather than one of the amp's own parameters: the button opens something and
        // holds no value.
        button.parameterId = openBuilderControlId;
        choice.controls.push_back (std::move (button));
    }
    panel.sections.push_back (std::move (choice));

    plugins::ui::Section preamp;
    preamp.title = juce::translate ("Preamp");
    preamp.controls.push_back (knob ("gain"));
    // Looks at all the model's channels, not just the selected one, so the same knobs are shown
    // whichever channel is chosen.
    const auto anyChannel = [&] (auto predicate)
    { return std::any_of (model.channels.begin(), model.channels.end(), predicate); };
    if (anyChannel ([] (const AmpModel::Channel& c) { return c.brightSwitchable; }))
        preamp.controls.push_back (knob ("bright"));
    if (anyChannel ([] (const AmpModel::Channel& c) { return c.tightHz > 0.0; }))
        preamp.controls.push_back (knob ("tight"));
    // The names serve as parameter names in knob, so they must match those in
    // AmpParameters::specs.
    for (const auto& [name, shown] :
         { std::pair { "bass", model.controls.bass }, std::pair { "mid", model.controls.mid },
           std::pair { "treble", model.controls.treble } })
        if (shown)
            preamp.controls.push_back (knob (name));
    panel.sections.push_back (std::move (preamp));

    plugins::ui::Section power;
    power.title = juce::translate ("Power amp");
    if (model.controls.presence)
        power.controls.push_back (knob ("presence"));
    if (model.controls.resonance)
        power.controls.push_back (knob ("resonance"));
    if (model.controls.master)
        power.controls.push_back (plugins::ui::knobWithTooltip (
            parameterId (info.id, "master"), "Master drives the power stage as on the original: from about 3 the "
                                             "power tubes start to saturate. Use the output level for loudness."));
    // takePowerDrive sets the stored value back to 0, so each refresh shows the peak since the one
    // before. A second reader would take peaks away from this display.
    power.controls.push_back (statusControl ([this] { return powerDriveText (takePowerDrive()); }));
    power.controls.push_back (plugins::ui::knobWithTooltip (
        getPowerEngineParameterId(), "How the power stage is computed. Coupled (the default) computes power "
                                     "supply, transformer and speaker as one system; Classic is the earlier "
                                     "model."));
    power.controls.push_back (statusControl (
        [this]
        {
            // Tested first because getActivePowerBackend gives "legacy" for a fallback too, which
            // would hide that another backend was asked for.
            if (isPowerBackendFallback())
                return juce::translate ("This circuit is not supported by the chosen model: playing Classic");
            return plugins::i18n::format (juce::translate ("Power stage model: {name}"),
                                          { { "name", juce::String (getActivePowerBackend()) } });
        }));
    panel.sections.push_back (std::move (power));

    plugins::ui::Section about;
    about.title = juce::translate ("About this model");
    about.controls.push_back (statusControl (
        [this]
        {
            // Looked up on each call, so the text follows a change of model. requestedModelIndex
            // is limited to the size of this same list, which keeps the index in range as long as
            // the list is not empty.
            const int origin = getModels()[(size_t)requestedModelIndex()].origin;
            return juce::translate (
                origin == 1 ? "Own design inspired by the sound of a well-known amp, not a copy of its circuit diagram"
                : origin == 2 ? "Original NQ design"
                              : "Built after the circuit diagram of the original");
        }));
    about.controls.push_back (
        statusControl ([this] { return juce::translate (getModels()[(size_t)requestedModelIndex()].description); }));
    panel.sections.push_back (std::move (about));
    return panel;
}

float AmpModule::getToneStackMagnitudeDb (float hz) const
{
    const auto* engine = handover.getActive();
    // Model and channel come from the active engine where there is one, so the curve shows what is
    // playing and not a request still waiting to be built. Without an engine it uses the requested
    // model and channel 0.
    const auto& model = getPlayingModel (engine != nullptr ? engine->key.modelIndex : requestedModelIndex());
    // The dials run from 0 to 10 and the curve is given 0 to 1, so treble at 6 becomes 0.6.
    const float bass = parameters.get (AmpParameters::bass) * 0.1f;
    const float treble = parameters.get (AmpParameters::treble) * 0.1f;
    // A model without a mid knob gets the middle position, so a value left in the hidden parameter
    // cannot bend the curve.
    const float mid = model.controls.mid ? parameters.get (AmpParameters::mid) * 0.1f : 0.5f;
    return toneCurve.magnitudeDb (model, engine != nullptr ? engine->key.channelIndex : 0, bass, mid, treble,
                                  models.getCompareSerial(), hz);
}
} // namespace nq::ampsim
