#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

// Declared only: a processor describes its panel without the GUI; the editor that calls a custom
// view's factory knows the whole class.
namespace juce
{
class Component;
}

namespace nq::plugins::ui
{

/** One entry of a panel section: a parameter control, a meter, a display, a button or a status line. */
struct Control
{
    enum Kind : int
    {
        parameter = 0, // knob, switch or choice box, by the parameter's type
        meter = 1, // level meter fed by meterValue
        reductionMeter = 2, // gain-reduction meter fed by meterValue
        display = 3, // text display of text
        button = 4, // button captioned text, running onClick
        status = 5 // status line showing statusText
    };

    Kind kind = Kind::parameter;
    juce::String parameterId;
    juce::String text; // display name, meter label, display text or button caption
    std::function<float()> meterValue; // dB
    std::function<void()> onClick;
    std::function<juce::String()> statusText;
    juce::String tooltip; // extra explanation of a parameter control
    bool wholeText = false; // a knob or choice as wide as its caption and choices need (never narrower)
};

/** One titled group of a panel, optionally with a custom view that takes a full-width row. */
struct Section
{
    juce::String title;
    std::vector<Control> controls;
    std::function<std::unique_ptr<juce::Component>()> customView;
    int customViewHeight = 220;
    juce::StringArray coveredParameterIds; // parameters the custom view edits
};

/** A parameter control for an id, every other field empty. */
inline Control knob (const juce::String& parameterId)
{
    Control control;
    control.parameterId = parameterId;
    return control;
}

/** A parameter control with its explanation, translated. */
inline Control knobWithTooltip (const juce::String& parameterId, const char* tooltip)
{
    auto control = knob (parameterId);
    control.tooltip = juce::translate (tooltip);
    return control;
}

/** The gain-reduction meter "GR", reading dB from valueDb. */
inline Control reductionMeter (std::function<float()> valueDb)
{
    Control control;
    control.kind = Control::reductionMeter;
    control.text = "GR";
    control.meterValue = std::move (valueDb);
    return control;
}

/** A status line showing what text returns each time the panel polls it. */
inline Control statusLine (std::function<juce::String()> text)
{
    Control control;
    control.kind = Control::status;
    control.statusText = std::move (text);
    return control;
}

/** A button captioned with the translated caption, running onClick. */
inline Control button (const char* caption, std::function<void()> onClick)
{
    Control control;
    control.kind = Control::button;
    control.text = juce::translate (caption);
    control.onClick = std::move (onClick);
    return control;
}

/** What a processor's panel shows, as data; the generic editor builds the components. */
struct PanelDescription
{
    juce::String title;
    std::vector<Section> sections;
};

} // namespace nq::plugins::ui
