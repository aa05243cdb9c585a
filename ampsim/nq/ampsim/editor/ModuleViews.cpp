// The views inside module panels, which the modules leave to the editor.
#include "nq/ampsim/editor/ModuleViews.h"

#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/plugins/ui/StageView.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/CurveView.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim
{
namespace
{
using plugins::i18n::numbered;

/** The tone control's response at the current knobs, refreshed ten times a second. */
class ToneCurveScene final
    : public juce::Component
    , private juce::Timer
{
public:
    // The curve asks the amp for its magnitude at each frequency through this lambda, so knob
    // changes appear at the next refresh without any listener. The scene keeps a reference, so the
    // amp must outlive it.
    explicit ToneCurveScene (const AmpModule& ampToShow)
        : amp (ampToShow), curve ([this] (float hz) { return amp.getToneStackMagnitudeDb (hz); })
    {
        addAndMakeVisible (curve);
        startTimerHz (10);
    }

    void resized() override
    {
        curve.setBounds (getLocalBounds());
        plugins::ui::FrequencyScale scale;
        // The scale maps to pixels, so it has to be set again whenever the size changes.
        scale.area = getLocalBounds().toFloat();
        scale.minHz = 30.0f;
        scale.maxHz = 16000.0f;
        scale.minDb = -36.0f;
        scale.maxDb = 6.0f;
        curve.setScale (scale);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xff9a9ba3));
        g.setFont (11.0f);
        auto area = getLocalBounds();
        area = area.withTrimmedLeft (8).withTrimmedRight (8).withTrimmedTop (4).withTrimmedBottom (4);
        // JUCE paints children after their parent, so this caption lies beneath the curve.
        g.drawText (juce::translate ("Tone stack at the current control settings"),
                    area.withWidth (juce::jmax (0, area.getWidth())), juce::Justification::topLeft, true);
    }

private:
    // Runs on the message thread about every 100 ms.
    void timerCallback() override { curve.refresh(); }

    const AmpModule& amp;
    plugins::ui::CurveView curve;
};
} // namespace

// Builds the stage for one cab module: a fixed cabinet without parameters, then two microphones
// tied to their axis and distance parameters.
std::unique_ptr<juce::Component> makeStage (juce::AudioProcessorValueTreeState& tree, const juce::String& moduleId)
{
    auto stage = std::make_unique<plugins::ui::StageView>();
    plugins::ui::StageObject cabinet;
    cabinet.label = juce::translate ("Cab");
    cabinet.shape = 0;
    cabinet.colour = plugins::ui::theme::textDisabled;
    cabinet.position = { 0.5f, 0.0f };
    stage->addObject (cabinet);

    // One colour per microphone; the loop indexes this array, so both must grow together.
    const juce::Colour colours[] { plugins::ui::theme::accent, plugins::ui::theme::solo };
    for (int mic = 0; mic < 2; ++mic)
    {
        plugins::ui::StageObject object;
        object.label = numbered ("Mic {number}", mic + 1);
        object.shape = 1;
        object.colour = colours[mic];
        // The id joins the module's id with a name made from the zero-based mic index, while the
        // label counts from 1. getParameter() returns null for an id the tree does not know.
        object.xParameter = tree.getParameter (parameterId (moduleId, CabModule::micName (mic, "axis")));
        object.yParameter = tree.getParameter (parameterId (moduleId, CabModule::micName (mic, "distance")));
        object.position = { 0.5f, 0.1f };
        object.tooltip = juce::translate ("Drag: axis (left/right) and distance (up/down)");
        stage->addObject (object);
    }
    return stage;
}

// Attaches a view factory to the first section of amp and cab panels; other modules keep their
// panel as it is.
void addModuleViews (Module& module, plugins::ui::PanelDescription& panel, juce::AudioProcessorValueTreeState& tree)
{
    // front() on an empty vector is undefined, so this check must come first.
    if (panel.sections.empty())
        return;
    auto& first = panel.sections.front();
    // The view is built when the factory is called, not here. It captures a plain pointer, so the
    // module has to be alive then and while the view exists.
    if (auto* amp = dynamic_cast<AmpModule*> (&module))
        first.customView = [amp] { return std::make_unique<ToneCurveScene> (*amp); };
    else if (dynamic_cast<CabModule*> (&module) != nullptr)
        first.customView = [state = &tree, id = module.getInfo().id] { return makeStage (*state, id); };
}
} // namespace nq::ampsim
