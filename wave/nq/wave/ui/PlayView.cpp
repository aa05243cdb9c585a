/*
 * Builds the 2D panel's components, binds them to the processor's parameters and keeps them
 * current. The constructor takes captions and knob sizes from a PanelLayout and registers most
 * controls in controlMap under their parameter id; resized() computes a new layout and uses those
 * ids to place them. Tabs only switch the visibility of components that already exist. A 30 Hz
 * timer polls the processor and repaints what has changed, so changes made outside the view show
 * up as well. The order in which graphs and handles are created matters, since updateTabs()
 * addresses them by position.
 */
#include "nq/wave/ui/PlayView.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::wave::ui
{
namespace
{
namespace theme = plugins::ui::theme;
using engine::ModSource;
using plugins::i18n::format;

// Counts from 1 and uses the same translation pattern as the layout, so a macro without a preset
// name falls back to its original caption.
juce::String macroCaption (int number)
{
    return format (juce::translate ("Macro {number}"), { { "number", juce::String (number) } });
}
} // namespace

// Both parameter and caption are set before the attachment exists, because attaching can already
// ask for the value text. An unknown parameter id leaves the field unattached, showing only its
// caption.
PlayView::Field::Field (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                        const juce::String& text)
    : parameter (state.getParameter (parameterId)), caption (text)
{
    setSliderStyle (juce::Slider::LinearBar);
    setTextBoxIsEditable (false);
    setColour (juce::Slider::trackColourId, waveAccent.withAlpha (0.22f));
    if (parameter != nullptr)
    {
        setTitle (parameter->getName (64));
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, *this);
    }
    // Inside this constructor the virtual call already reaches Field's own getTextFromValue, so
    // the caption appears even without an attachment.
    updateText();
}

PlayView::Field::~Field() = default;

// Overriding this bypasses the slider's textFromValueFunction, which the attachment installs and
// which would show the value without the caption.
juce::String PlayView::Field::getTextFromValue (double value)
{
    if (parameter == nullptr)
        return caption;
    // The slider works in the parameter's real range, whereas getText expects the normalised 0 to
    // 1 value. Caption "Voices" and value text "8" give "Voices 8".
    const auto text = parameter->getText (parameter->convertTo0to1 (static_cast<float> (value)), 0);
    return caption.isEmpty() ? text : caption + " " + text;
}

PlayView::Choice::Choice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The cast yields null for a missing parameter and for one of another type; the box then stays
    // empty and unattached.
    if (auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId)))
    {
        // Items have to be present before the attachment is made, since it selects the current one
        // at once and derives the choice from the number of items. Ids start at 1 because a
        // ComboBox reserves 0 for no selection.
        addItemList (parameter->choices, 1);
        setTitle (parameter->getName (64));
        attachment =
            std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterId, *this);
    }
}

PlayView::Choice::~Choice() = default;

PlayView::PlayView (WaveProcessor& owner) : processor (owner), filterDisplay (owner), matrixList (owner)
{
    setLookAndFeel (&lookAndFeel);
    // Promises that paint() covers the whole area, so nothing behind the view is drawn.
    setOpaque (true);
    // Needed before the first add call, which reads captions and sizes from it; resized() replaces
    // it later.
    layout = frontPanelLayout (referenceWidth, referenceHeight);
    auto& state = processor.getParameterState();

    for (int n = 0; n < 3; ++n)
    {
        const auto id = [n] (const char* name) { return WaveProcessor::oscillatorId (n, name); };
        addChoice (id ("table"));
        for (const char* name : { "pos", "level", "pan", "semi", "detune", "spread" })
            addKnob (id (name));
        for (const char* name : { "octave", "fine", "unison" })
            addField (id (name));
        // These take graph positions 0 to 2. Envelopes follow at 3 and 4 and LFOs at 5 and 6, the
        // positions updateTabs() expects.
        addWavetableGraph (n);
    }

    addKnob ("vcf1.cutoff")->getSlider().setTooltip (juce::translate ("Corner frequency of the filter"));
    addKnob ("vcf1.resonance")
        ->getSlider()
        .setTooltip (juce::translate ("Emphasis at the corner frequency; self-oscillation near the top"));
    addKnob ("vcf1.drive")
        ->getSlider()
        .setTooltip (juce::translate ("Level into the filter: the amplifier stages saturate"));
    addChoice ("vcf1.type")
        ->setTooltip (juce::translate (
            "Filter type: low-pass, band-pass, high-pass or notch, all from the same analog-modelled core"));
    addChoice ("vcf1.character")
        ->setTooltip (juce::translate (
            "Character of the filter: how its stages are tuned, from classic to hot, deep or vintage"));
    addKnob ("vcf1.env");
    addKnob ("vcf1.keytrack");
    addAndMakeVisible (filterDisplay);

    addKnob ("sub.level");
    addChoice ("sub.shape");
    addKnob ("noise.level");
    addChoice ("voice.mode");
    addKnob ("voice.glide");
    addKnob ("voice.pitch");
    addField ("master.voices");

    addChoice ("power.mode")
        ->setTooltip (juce::translate ("Power amp behind the voices: digital passes the signal unchanged, "
                                       "transistor and tube saturate like the real stages"));
    addChoice ("power.transistor");
    addChoice ("power.tube");
    addKnob ("power.drive")
        ->getSlider()
        .setTooltip (juce::translate ("Level into the power amp: more drive, more saturation"));

    // This dial is a plain slider and not a ModKnob, so it is set up by hand. getKnob() returns
    // null for its id, and dropSource() therefore refuses it.
    massSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    massSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Angles run clockwise from twelve o'clock: 225 degrees at lower left to 495, which is 135 at
    // lower right, a sweep of 270 degrees that stops at both ends.
    massSlider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi,
                                    true);
    massSlider.setTitle (layout.titleOf ("dizo.amount"));
    massSlider.setTooltip (juce::translate ("Dizo: makes the sound denser and bigger. Quiet parts, tails and "
                                            "overtones come forward in three bands, the bass tightens to the centre"));
    massAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, "dizo.amount", massSlider);
    // Repaints a wide margin around the meter as well: a meter of 30 x 66 at (510, 270) gives an
    // area of 150 x 106 at (450, 250).
    massSlider.onValueChange = [this] { repaint (massMeterBounds.expanded (60, 20)); };
    massSlider.setComponentID ("dizo.amount");
    addAndMakeVisible (massSlider);
    // Registering the slider lets resized() place it like the other controls.
    controlMap["dizo.amount"] = &massSlider;

    for (const char* id : { "chorus.mix", "chorus.rate", "chorus.depth", "delay.mix", "delay.time", "delay.feedback",
                            "reverb.mix", "reverb.size", "reverb.damping" })
        addKnob (id);
    getKnob ("reverb.size")
        ->getSlider()
        .setTooltip (juce::translate ("Room size and reverb time, from a small room to a cathedral"));
    getKnob ("reverb.damping")
        ->getSlider()
        .setTooltip (juce::translate ("How fast the high frequencies fade in the reverb"));

    // The toggle stays out of controlMap, which is why resized() and getBoundParameterIds() treat
    // it separately.
    pingPong.setButtonText (layout.titleOf ("delay.pingpong"));
    pingPongAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, "delay.pingpong", pingPong);
    addAndMakeVisible (pingPong);

    addKnob ("master.volume");

    for (int e = 1; e <= 2; ++e)
    {
        for (const char* stage : { ".attack", ".decay", ".sustain", ".release" })
            addKnob ("env" + juce::String (e) + stage);
        addEnvelopeGraph (e - 1);
    }
    for (int l = 0; l < 2; ++l)
    {
        addChoice (WaveProcessor::lfoId (l, "shape"));
        addKnob (WaveProcessor::lfoId (l, "rate"));
        addLfoGraph (l);
    }

    // These must be the first four handles and follow the order of Tab: the index serves as the
    // tab number here and as the position in handles in updateTabs().
    const ModSource pageSources[] { ModSource::Envelope1, ModSource::Envelope2, ModSource::Lfo1, ModSource::Lfo2 };
    for (int i = 0; i < 4; ++i)
        addHandle (pageSources[i])->onClick = [this, i] { showTab (static_cast<Tab> (i)); };
    for (int m = 0; m < 4; ++m)
    {
        addKnob (WaveProcessor::macroId (m));
        addHandle (static_cast<ModSource> (static_cast<int> (ModSource::Macro1) + m));
    }
    for (const auto source : { ModSource::Velocity, ModSource::Key, ModSource::ModWheel, ModSource::Random })
        addHandle (source);

    // The lit state follows the current tab alone. If clicks toggled it, a second click would
    // switch the light off while the matrix is still showing.
    matrixButton.setClickingTogglesState (false);
    matrixButton.setColour (juce::TextButton::buttonOnColourId, waveAccent.withAlpha (0.55f));
    matrixButton.onClick = [this] { showTab (Tab::matrix); };
    addAndMakeVisible (matrixButton);
    // Added without being made visible, since the view starts on the first envelope page.
    addChildComponent (matrixList);

    hint.setText (juce::translate ("Drag a source by its handle onto a knob. Drag the mark under the knob "
                                   "to set the range, double-click removes it"),
                  juce::dontSendNotification);
    hint.setFont (plugins::ui::makeFont (11.0f));
    hint.setColour (juce::Label::textColourId, theme::textSecondary);
    hint.setJustificationType (juce::Justification::centredRight);
    // Lets clicks and drags pass through the text to whatever lies beneath.
    hint.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (hint);

    // Triggers resized(), which places the components by id and so has to come after they have all
    // been added. updateTabs() then hides the pages that are not current, and the timer starts on
    // a complete view.
    setSize (referenceWidth, referenceHeight);
    updateTabs();
    startTimerHz (30);
}

PlayView::~PlayView()
{
    // Ends the callbacks before the members they use are destroyed.
    stopTimer();
    // The look and feel is a member of this view and must not be referenced by it any more when it
    // is destroyed.
    setLookAndFeel (nullptr);
}

// A parameter without a layout entry still gets a knob, of normal size and with an empty caption,
// but resized() will not place it.
ModKnob* PlayView::addKnob (const juce::String& parameterId)
{
    const auto* control = layout.find (parameterId);
    const auto size = control != nullptr && control->kind == LayoutControl::Kind::largeKnob ? ModKnob::Size::large
                                                                                            : ModKnob::Size::normal;
    auto& knob =
        knobs.emplace_back (std::make_unique<ModKnob> (processor, parameterId, layout.titleOf (parameterId), size));
    addAndMakeVisible (*knob);
    // The map holds plain pointers while the vector owns the knobs. They stay valid as the vector
    // grows, because only the unique_ptrs move and not the knobs.
    controlMap[parameterId] = knob.get();
    knob->setComponentID (parameterId);
    return knob.get();
}

PlayView::Field* PlayView::addField (const juce::String& parameterId)
{
    auto& field = fields.emplace_back (
        std::make_unique<Field> (processor.getParameterState(), parameterId, layout.titleOf (parameterId)));
    addAndMakeVisible (*field);
    controlMap[parameterId] = field.get();
    field->setComponentID (parameterId);
    return field.get();
}

// Takes no caption from the layout; the title and items come from the parameter itself.
PlayView::Choice* PlayView::addChoice (const juce::String& parameterId)
{
    auto& choice = choices.emplace_back (std::make_unique<Choice> (processor.getParameterState(), parameterId));
    addAndMakeVisible (*choice);
    controlMap[parameterId] = choice.get();
    choice->setComponentID (parameterId);
    return choice.get();
}

// Handles are found by source and not by parameter id, so they are kept out of controlMap. A
// source missing from the layout is labelled with its short name.
PlayView::SourceHandle* PlayView::addHandle (ModSource source)
{
    const auto* entry = layout.find (source);
    auto& handle = handles.emplace_back (std::make_unique<SourceHandle> (
        source, entry != nullptr ? entry->caption : WaveProcessor::sourceShortName (source)));
    addAndMakeVisible (*handle);
    return handle.get();
}

// Null for an unknown id and also for a control that is not a ModKnob, so callers need only one
// check.
ModKnob* PlayView::getKnob (const juce::String& parameterId) const
{
    return dynamic_cast<ModKnob*> (getControl (parameterId));
}

juce::Component* PlayView::getControl (const juce::String& parameterId) const
{
    const auto found = controlMap.find (parameterId);
    return found != controlMap.end() ? found->second : nullptr;
}

PlayView::SourceHandle* PlayView::getSourceHandle (ModSource source) const
{
    for (const auto& handle : handles)
        if (handle->getSource() == source)
            return handle.get();
    return nullptr;
}

// The ids come in the map's sorted order, with the toggle's id appended at the end.
juce::StringArray PlayView::getBoundParameterIds() const
{
    juce::StringArray ids;
    for (const auto& [id, control] : controlMap)
        ids.add (id);
    ids.add ("delay.pingpong");
    return ids;
}

// Sends the source through its drag description and back, so a programmatic drop depends on the
// same text encoding as one made with the mouse. A missing knob or handle, or a knob without a
// modulation target, is refused before anything changes.
bool PlayView::dropSource (ModSource source, const juce::String& parameterId)
{
    auto* knob = getKnob (parameterId);
    auto* handle = getSourceHandle (source);
    if (knob == nullptr || handle == nullptr)
        return false;
    const auto named = sourceFromDrag (sourceDescription (source));
    if (knob->getTarget() == engine::ModTarget::None || named == ModSource::None)
        return false;
    const int before = processor.getModulationCount();
    knob->assign (named);
    // Success is read back from the processor. An unchanged count is accepted, because the pair
    // may already have existed, as long as it is found afterwards.
    return processor.findModulation (named, knob->getTarget()) >= 0 && processor.getModulationCount() >= before;
}

// Works only while Tab and LayoutPage use the same numbers. Controls marked always have page -1,
// match no tab and so keep their visibility. Displays are not covered here.
std::vector<juce::Component*> PlayView::pageComponents (Tab page) const
{
    std::vector<juce::Component*> found;
    for (const auto& control : layout.controls)
        if (control.page == static_cast<LayoutPage> (page))
            if (auto* component = getControl (control.id))
                found.push_back (component);
    return found;
}

void PlayView::showTab (Tab newTab)
{
    tab = newTab;
    updateTabs();
}

void PlayView::updateTabs()
{
    // Each paged control belongs to exactly one page, so a later pass never undoes what an earlier
    // one has set.
    for (int t = 0; t <= 4; ++t)
        for (auto* component : pageComponents (static_cast<Tab> (t)))
            component->setVisible (t == static_cast<int> (tab));
    const int page = static_cast<int> (tab);
    // Fixed positions in graphs: the constructor must have added three wavetables, two envelopes
    // and two LFOs, in that order, before the first call.
    graphs[3]->setVisible (page == 0);
    graphs[4]->setVisible (page == 1);
    graphs[5]->setVisible (page == 2);
    graphs[6]->setVisible (page == 3);
    matrixList.setVisible (page == 4);

    // Only the first four handles stand for pages. On the matrix tab, number 4, none of them is
    // selected and the button lights up instead.
    for (int i = 0; i < 4 && i < static_cast<int> (handles.size()); ++i)
        handles[static_cast<size_t> (i)]->setSelected (i == static_cast<int> (tab));

    // Must stay silent: a notification counts as a click, so switching the button off on leaving
    // the matrix would run onClick and bring the matrix back.
    matrixButton.setToggleState (tab == Tab::matrix, juce::dontSendNotification);
    matrixButton.setButtonText (
        format (juce::translate ("MATRIX  {count} of {total}"),
                { { "count", juce::String (processor.getModulationCount()) }, { "total", "16" } }));
    repaint();
}

void PlayView::showPowerMode()
{
    // The raw value of a choice parameter is its index stored as a float, hence the rounding. A
    // missing parameter counts as mode 0.
    const auto* raw = processor.getParameterState().getRawParameterValue ("power.mode");
    const int mode = raw != nullptr ? juce::roundToInt (raw->load()) : 0;
    // Makes the call on every timer tick cheap: components are touched only when the mode differs
    // from the one last applied.
    if (mode == powerModeShown)
        return;
    powerModeShown = mode;
    // Mode 1 shows the transistor selector and mode 2 the tube selector in the same place; mode 0
    // shows neither and disables the drive.
    if (auto* transistor = getControl ("power.transistor"))
        transistor->setVisible (mode == 1);
    if (auto* tube = getControl ("power.tube"))
        tube->setVisible (mode == 2);
    if (auto* drive = getControl ("power.drive"))
        drive->setEnabled (mode != 0);
    repaint (powerMeterBounds.expanded (meterOutset));
}

void PlayView::resized()
{
    // Replaces the whole layout, so pointers obtained earlier from its find() methods are no
    // longer valid.
    layout = frontPanelLayout (getWidth(), getHeight());
    for (const auto& control : layout.controls)
    {
        // Toggles are matched by kind because pingPong is not in controlMap. This holds while the
        // layout contains a single toggle control.
        if (control.kind == LayoutControl::Kind::toggle)
            pingPong.setBounds (control.bounds);
        else if (auto* component = getControl (control.id))
            component->setBounds (control.bounds);
    }
    for (const auto& display : layout.displays)
    {
        // Meters have no component of their own here. Only their rectangles are stored, which
        // updateMeters() uses to limit its repaints.
        if (display.kind == LayoutDisplay::Kind::powerMeter)
            powerMeterBounds = display.bounds;
        else if (auto* component = displayComponent (display.kind, display.index))
            component->setBounds (display.bounds);
        else if (display.kind == LayoutDisplay::Kind::dizoMeter)
            massMeterBounds = display.bounds;
        else if (display.kind == LayoutDisplay::Kind::outputMeter)
            outputMeterBounds = display.bounds;
    }
    for (const auto& source : layout.sources)
        if (auto* handle = getSourceHandle (source.source))
            handle->setBounds (source.bounds);
    matrixButton.setBounds (layout.matrixButton);
    hint.setBounds (layout.hintArea);

    for (int n = 0; n < 3; ++n)
        if (auto* field = dynamic_cast<Field*> (getControl (WaveProcessor::oscillatorId (n, "unison"))))
            field->setTooltip (juce::translate ("Unison voices of this oscillator"));
    // Forgets the mode last applied, so that showPowerMode() does not return early and sets the
    // selectors again.
    powerModeShown = -1;
    showPowerMode();
    // Comes last, once the new layout and the meter rectangles are in place.
    paintBackdrop();
}

void PlayView::timerCallback()
{
    // Knobs and graphs on hidden pages are skipped, which saves work on every tick.
    for (const auto& knob : knobs)
        if (knob->isVisible())
            knob->refresh();
    for (const auto& graph : graphs)
        if (graph->isVisible())
            graph->check();
    if (const auto now = filterDisplay.signature(); now != filterDisplay.lastSignature)
    {
        // The signature is stored along with the repaint request, so an unchanged curve causes no
        // further painting on later ticks.
        filterDisplay.lastSignature = now;
        filterDisplay.repaint();
    }
    // While hidden, the list keeps its old signature, so a change made in the meantime is noticed
    // on the first tick after it is shown.
    if (matrixList.isVisible())
        if (const auto now = matrixList.signature(); now != matrixList.lastSignature)
        {
            matrixList.lastSignature = now;
            matrixList.repaint();
        }

    updateMacroCaptions();

    // The count appears in the matrix button's text, which only updateTabs() writes. The starting
    // value of -1 makes the first tick refresh it.
    const int count = processor.getModulationCount();
    if (count != modulationCountSeen)
    {
        modulationCountSeen = count;
        updateTabs();
    }
    updateMeters();
}

void PlayView::updateMacroCaptions()
{
    // The property's text serves only to detect a change; the names themselves come from the
    // preset library.
    const auto text = processor.getParameterState().state.getProperty ("presetMacros").toString();
    if (text == macroTextSeen)
        return;
    macroTextSeen = text;
    const auto names = processor.getPresetLibrary().getCurrentMacroNames();
    for (int m = 0; m < 4; ++m)
        if (auto* knob = getKnob (WaveProcessor::macroId (m)))
        {
            const auto& name = names[static_cast<size_t> (m)];
            // Names from a preset go through translation too. An unnamed second macro is titled
            // "Macro 2".
            knob->setTitle (name.isNotEmpty() ? juce::translate (name) : macroCaption (m + 1));
        }
}

void PlayView::updateMeters()
{
    auto& engine = processor.getEngine();
    bool outputMoved = false;
    for (int channel = 0; channel < 2; ++channel)
    {
        auto& stored = outputPeak[static_cast<size_t> (channel)];
        // Rises to a new peak at once and otherwise falls by a factor of 0.82 per tick: after
        // silence sets in, 1.0 becomes 0.82, then 0.672, roughly 1.7 dB per step.
        float v = std::max (0.82f * stored, engine.getOutputPeak (channel));
        // Ends the decay at exactly zero, which repeated multiplication would only approach.
        if (v < 0.00001f)
            v = 0.0f;
        // Collects the result over both channels, since they share one repaint. It has to compare
        // with the old value before that is overwritten.
        outputMoved = outputMoved || std::abs (v - stored) > 0.0001f;
        stored = v;
    }
    if (outputMoved)
        repaint (outputMeterBounds.expanded (meterOutset));

    // Polled on each tick, so a mode changed outside this view, for instance by host automation,
    // also updates the selectors.
    showPowerMode();

    const float load = std::max (0.82f * stageLoad, processor.getOutputStageLoad());
    if (std::abs (load - stageLoad) > 0.001f)
    {
        stageLoad = load < 0.0001f ? 0.0f : load;
        repaint (powerMeterBounds.expanded (meterOutset));
    }

    // Falls more slowly than the other meters, by a factor of 0.85 per tick: 6 becomes 5.1 and
    // then 4.335, unless the engine reports more.
    const float boost = std::max (0.85f * dizoBoost, engine.getDizoBoostDb());
    if (std::abs (boost - dizoBoost) > 0.05f)
    {
        dizoBoost = boost < 0.05f ? 0.0f : boost;
        repaint (massMeterBounds.expanded (meterOutset));
    }
}

// Requests a repaint of each knob as well as the view, so anything they draw differently during a
// drag shows at once; dragOperationEnded() does the same to remove it.
void PlayView::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    repaint();
    for (const auto& knob : knobs)
        knob->repaint();
}

void PlayView::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    repaint();
    for (const auto& knob : knobs)
        knob->repaint();
}
} // namespace nq::wave::ui
