// The cabinet's panel: room for the stage from above, cabinet, microphones, room, mix and user responses.
#include "nq/ampsim/cab/CabPanel.h"

#include "nq/ampsim/cab/CabModule.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::ampsim
{
namespace
{
using plugins::ui::Control;
using plugins::ui::knob;
using plugins::ui::knobWithTooltip;

using plugins::i18n::numbered;

// The control keeps the function rather than a finished string, so a status line can follow the
// module's state each time the function is called.
Control status (std::function<juce::String()> text)
{
    Control control;
    control.kind = Control::status;
    control.statusText = std::move (text);
    return control;
}

// The caption is the English source text and is translated once, when the control is built. Status
// texts differ: their functions translate on each call.
Control button (const char* caption, std::function<void()> onClick)
{
    Control control;
    control.kind = Control::button;
    control.text = juce::translate (caption);
    control.onClick = std::move (onClick);
    return control;
}
} // namespace

// Microphones count from 0 in the code and from 1 in the panel: mic 0 with "room.wav" reads "Mic
// 1: room.wav", and an empty file name reads "Mic 1: recipe".
juce::String impulseResponseStatus (int mic, const juce::String& fileName)
{
    // Named placeholders let a translation put the number and the name in another order.
    if (fileName.isNotEmpty())
        return plugins::i18n::format (juce::translate ("Mic {number}: {name}"),
                                      { { "number", juce::String (mic + 1) }, { "name", fileName } });
    return numbered ("Mic {number}: recipe", mic + 1);
}

// Builds a fresh description on each call. The status and button functions capture this, so the
// description must not be used after the module is gone.
plugins::ui::PanelDescription CabModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;

    plugins::ui::Section stage;
    stage.title = juce::translate ("Cab from above");
    stage.customViewHeight = 200; // the editor puts the stage here
    // The section is moved from here on, so it has to be complete before it is pushed.
    panel.sections.push_back (std::move (stage));

    plugins::ui::Section cab;
    cab.title = juce::translate ("Cab");
    cab.controls.push_back (knob (idOf ("model")));
    cab.controls.push_back (
        knobWithTooltip (idOf ("speaker"), "Speaker in the cabinet. As built: the speaker the cabinet comes with."));
    cab.controls.push_back (knob (idOf ("lowCut")));
    cab.controls.push_back (knob (idOf ("highCut")));
    // Reads the current request, not the installed one, so the name changes with the setting even
    // while the render for it is still running.
    cab.controls.push_back (
        status ([this] { return juce::translate (speakers[(size_t)currentRequest().speaker].name); }));
    cab.controls.push_back (status ([this] { return getRenderStatus(); }));
    panel.sections.push_back (std::move (cab));

    // One loop serves both microphones: micName gives the parameter names for index 0 or 1, while
    // the title shows 1 or 2.
    for (int mic = 0; mic < 2; ++mic)
    {
        plugins::ui::Section section;
        section.title = numbered ("Microphone {number}", mic + 1);
        section.controls.push_back (knob (idOf (micName (mic, "type"))));
        section.controls.push_back (knobWithTooltip (
            idOf (micName (mic, "axis")),
            "Position across the speaker: 0 = dust cap (bright), 1 = edge of the cone (darker, more body)"));
        section.controls.push_back (knobWithTooltip (
            idOf (micName (mic, "distance")),
            "Distance from the grille cloth. Close: more proximity effect on directional microphones"));
        section.controls.push_back (
            knobWithTooltip (idOf (micName (mic, "angle")),
                             "Microphone turned towards the centre of the speaker (off-axis: softer highs)"));
        // The index is captured by value because the function is called after the loop variable
        // has gone.
        section.controls.push_back (status (
            [this, mic] { return juce::translate (mics[(size_t)currentRequest().mics[(size_t)mic].type].name); }));
        panel.sections.push_back (std::move (section));
    }

    plugins::ui::Section room;
    room.title = juce::translate ("Room");
    // Entry 0 of the room list means no room, and for it the renderer makes no pair at all.
    room.controls.push_back (knobWithTooltip (idOf ("room"),
                                              "Room around the cabinet: adds a stereo pair of room microphones and "
                                              "early reflections to the close microphones"));
    // Changing only this distance renders the room pair again and leaves both close microphones as
    // they are.
    room.controls.push_back (knob (idOf ("roomDistance")));
    room.controls.push_back (knob (idOf ("roomMix")));
    panel.sections.push_back (std::move (room));

    plugins::ui::Section mix;
    mix.title = juce::translate ("Mix");
    mix.controls.push_back (knob (idOf ("mix")));
    mix.controls.push_back (knob (idOf ("width")));
    mix.controls.push_back (knob (idOf ("phase")));
    panel.sections.push_back (std::move (mix));

    plugins::ui::Section responses;
    responses.title = juce::translate ("Custom impulse responses");
    for (int mic = 0; mic < 2; ++mic)
    {
        // The two captions are complete texts, so each is looked up for translation as a whole.
        responses.controls.push_back (
            button (mic == 0 ? "Load IR 1..." : "Load IR 2...", [this, mic] { chooseImpulseResponse (mic); }));
        responses.controls.push_back (status ([this, mic] { return getUserImpulseResponseStatus (mic); }));
    }
    // One button acts on both microphones by handing each an empty file. The results are dropped
    // on purpose, so nothing is reported from here.
    responses.controls.push_back (button ("Back to recipe",
                                          [this]
                                          {
                                              (void)setUserImpulseResponse (0, juce::File());
                                              (void)setUserImpulseResponse (1, juce::File());
                                          }));
    panel.sections.push_back (std::move (responses));
    return panel;
}
} // namespace nq::ampsim
