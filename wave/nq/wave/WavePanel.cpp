/*
 * Describes the editor panel as a title and a list of sections with knobs, in the order they are
 * appended. Knobs are tied to parameters by id alone, so each id here has to match one registered
 * in WaveParameters.
 */
#include "nq/wave/WaveProcessor.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::wave
{
namespace
{
using plugins::ui::Section;

// Makes one knob per id and keeps the order of the list.
Section section (const juce::String& title, std::initializer_list<juce::String> ids)
{
    Section s;
    s.title = title;
    for (const auto& id : ids)
        s.controls.push_back (plugins::ui::knob (id));
    return s;
}

using plugins::i18n::numbered;
} // namespace

plugins::ui::PanelDescription WaveProcessor::describePanel()
{
    plugins::ui::PanelDescription panel;
    panel.title = "Ondrel";
    auto& s = panel.sections;
    for (int i = 0; i < 3; ++i)
    {
        Section osc;
        // Titles count from 1, while the id helpers take the index from 0 and add 1 themselves: i
        // = 0 gives Oscillator 1 with ids such as osc1.table.
        osc.title = numbered ("Oscillator {number}", i + 1);
        for (const char* control :
             { "table", "pos", "level", "unison", "detune", "spread", "octave", "semi", "fine", "pan" })
            osc.controls.push_back (plugins::ui::knob (oscillatorId (i, control)));
        s.push_back (std::move (osc));
    }
    s.push_back (section (juce::translate ("Sub and noise"), { "sub.level", "sub.shape", "noise.level" }));
    // Choice parameters such as the filter type get a knob as well, the same as continuous ones.
    s.push_back (section (juce::translate ("Filter"), { "vcf1.type", "vcf1.character", "vcf1.cutoff", "vcf1.resonance",
                                                        "vcf1.env", "vcf1.keytrack", "vcf1.drive" }));
    s.push_back (
        section (juce::translate ("Amp envelope"), { "env1.attack", "env1.decay", "env1.sustain", "env1.release" }));
    s.push_back (
        section (juce::translate ("Filter envelope"), { "env2.attack", "env2.decay", "env2.sustain", "env2.release" }));
    for (int i = 0; i < 2; ++i)
        s.push_back (section (numbered ("LFO {number}", i + 1), { lfoId (i, "shape"), lfoId (i, "rate") }));
    s.push_back (section (juce::translate ("Macros"), { macroId (0), macroId (1), macroId (2), macroId (3) }));
    // All sixteen slots get a section, used or not, since the description does not look at
    // parameter values.
    for (int i = 0; i < 16; ++i)
        s.push_back (section (numbered ("Modulation {number}", i + 1),
                              { modulationId (i, "source"), modulationId (i, "target"), modulationId (i, "amount") }));
    s.push_back (section (juce::translate ("Voices"), { "voice.mode", "voice.glide", "voice.pitch", "master.voices" }));
    // dizo.amount is shown here although its id has a prefix of its own.
    s.push_back (section (juce::translate ("Power amp"),
                          { "power.mode", "power.transistor", "power.tube", "power.drive", "dizo.amount" }));
    s.push_back (section (juce::translate ("Chorus"), { "chorus.mix", "chorus.rate", "chorus.depth" }));
    s.push_back (
        section (juce::translate ("Delay"), { "delay.mix", "delay.time", "delay.feedback", "delay.pingpong" }));
    s.push_back (section (juce::translate ("Reverb"), { "reverb.mix", "reverb.size", "reverb.damping" }));
    s.push_back (section (juce::translate ("Output"), { "master.volume" }));
    return panel;
}
} // namespace nq::wave
