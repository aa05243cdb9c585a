// The circuit view: what it shows, how it follows the playing device, its undo and redo of whole
// circuit snapshots, A/B compare, the status line, the 3D mode and the layout.
#include "nq/ampsim/schematic/CircuitView.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/editor/RigIcons.h"
#include "nq/ampsim/schematic/CircuitViewInspector.h"
#include "nq/ampsim/schematic/CircuitViewPalette.h"
#include "nq/ampsim/schematic/FunctionBlocks.h"
#include "nq/ampsim/schematic/SchematicDrawing.h"
#include "nq/ampsim/schematic/ViewIcons.h"
#include "nq/ampsim/ui3d/CircuitPanel.h"
#include "nq/ampsim/ui3d/ViewSettings.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/plugins/ui3d/SceneView.h"

#include <cmath>

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;

namespace
{
const char* const comparingText = "A/B: you hear the factory circuit. Your changes are kept.";

juce::Path compareIcon()
{
    juce::Path p;
    p.startNewSubPath (0.06f, 0.82f);
    p.lineTo (0.22f, 0.22f);
    p.lineTo (0.38f, 0.82f);
    p.startNewSubPath (0.12f, 0.6f);
    p.lineTo (0.32f, 0.6f);
    p.startNewSubPath (0.5f, 0.1f);
    p.lineTo (0.5f, 0.9f);
    p.startNewSubPath (0.64f, 0.22f);
    p.lineTo (0.64f, 0.82f);
    p.startNewSubPath (0.64f, 0.22f);
    p.quadraticTo (0.94f, 0.24f, 0.64f, 0.52f);
    p.quadraticTo (0.98f, 0.66f, 0.64f, 0.82f);
    return p;
}

juce::Path fitIcon()
{
    juce::Path p;
    for (const auto& [x, y, dx, dy] : { std::tuple { 0.1f, 0.1f, 1.0f, 1.0f }, std::tuple { 0.9f, 0.1f, -1.0f, 1.0f },
                                        std::tuple { 0.1f, 0.9f, 1.0f, -1.0f }, std::tuple { 0.9f, 0.9f, -1.0f, -1.0f } })
    {
        p.startNewSubPath (x + 0.24f * dx, y);
        p.lineTo (x, y);
        p.lineTo (x, y + 0.24f * dy);
    }
    return p;
}

juce::Path startFromZeroIcon()
{
    juce::Path p;
    p.addRoundedRectangle (0.06f, 0.24f, 0.88f, 0.56f, 0.08f);
    p.startNewSubPath (0.5f, 0.38f);
    p.lineTo (0.5f, 0.66f);
    p.startNewSubPath (0.36f, 0.52f);
    p.lineTo (0.64f, 0.52f);
    return p;
}

/** Both devices with a circuit (amplifier and circuit pedal) meter their activity. */
bool overridesActivity (EditableCircuit* circuit) { return circuit != nullptr; }
} // namespace

CircuitView::CircuitView (AmpSimProcessor& p, const juce::String& id)
    : compareButton (compareIcon(), juce::translate ("A/B: play the factory circuit to compare (your changes stay)"), true),
      undoButton (rigicons::undo(), juce::translate ("Undo the last change to the circuit"), false),
      redoButton (rigicons::redo(), juce::translate ("Redo"), false),
      resetAllButton (resetIcon(), juce::translate ("Reset the whole circuit of this device to factory"), false),
      saveButton (rigicons::save(), juce::translate ("Save the rig with this modified circuit as your own preset"), false),
      fitButton (fitIcon(), juce::translate ("Show the whole circuit"), false),
      zoomInButton (zoomIcon (true), juce::translate ("Zoom in (Ctrl + wheel)"), false),
      zoomOutButton (zoomIcon (false), juce::translate ("Zoom out (Ctrl + wheel)"), false),
      startFromZeroButton (startFromZeroIcon(), juce::translate ("Start from zero: an empty chassis with only input and speaker output (undo brings the amp back)"), false),
      removeButton (rigicons::remove(), juce::translate ("Remove the selected block from the amp"), false),
      filesButton (viewicons::folder(), juce::translate ("Amp files: open or save your own amp as a file (opens the board view)"), false),
      processor (p),
      moduleId (id),
      circuit (p.getEditableCircuit (id)),
      canvas (std::make_unique<SchematicCanvas>()),
      inspector (std::make_unique<Inspector>()),
      bench ("nq.amp-circuit", circuit::catalog(), nullptr)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*canvas);
    addAndMakeVisible (*inspector);
    for (auto* b : { &compareButton, &undoButton, &redoButton, &resetAllButton, &saveButton, &fitButton, &zoomInButton, &zoomOutButton })
        addAndMakeVisible (*b);

    if (auto* amp = ampModule())
    {
        palette = std::make_unique<Palette>();
        addAndMakeVisible (*palette);
        for (auto* b : { &startFromZeroButton, &removeButton, &filesButton })
            addAndMakeVisible (*b);
        filesButton.onClick = [this]
        {
            if (onOpenBoard)
                onOpenBoard();
        };
        startFromZeroButton.onClick = [this]
        { startFromZero(); };
        removeButton.onClick = [this]
        { removeSelected(); };
        wirePalette();
        canvas->onGapClicked = [this] (const juce::String& gap)
        { placeBlock (armedType, gap); };
        canvas->onBlockDropped = [this] (const juce::String& type, const juce::String& gap)
        { placeBlock (type, gap); };
        canvas->gapsForSection = [this] (const juce::String& section)
        { return movesFor (section); };
        canvas->onSectionMoved = [this] (const juce::String& section, const juce::String& gap)
        { moveSection (section, gap); };
        canvas->onSectionDragEnded = [this]
        { disarm(); };
        modelValue = readModelValue();
        juce::ignoreUnused (amp);
        if (processor.benchJson.isNotEmpty() && bench.loadJson (processor.benchJson))
            unfinished = true;
    }
    if (overridesActivity (circuit))
        circuit->setCircuitActivityEnabled (true);

    statusLine.setFont (juce::Font (12.0f));
    statusLine.setColour (juce::Label::textColourId, theme::textSecondary);
    statusLine.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (statusLine);

    compareButton.onClick = [this]
    { setCompare (compareButton.getToggleState()); };
    undoButton.onClick = [this]
    { undo(); };
    redoButton.onClick = [this]
    { redo(); };
    resetAllButton.onClick = [this]
    { resetAll(); };
    saveButton.onClick = [this]
    {
        if (onSavePreset)
            onSavePreset();
    };
    fitButton.onClick = [this]
    { canvas->zoomToFit(); };
    zoomInButton.onClick = [this]
    { canvas->zoomBy (1.25f); };
    zoomOutButton.onClick = [this]
    { canvas->zoomBy (0.8f); };
    wireCanvas();

    button3d.setButtonText ("3D");
    button3d.setIcon (rigicons::cube());
    button3d.setTooltip (juce::translate ("Show the circuit as a 3D view into the open chassis (off: the drawn view). Building the amp works in the drawn view."));
    button3d.setClickingTogglesState (true);
    vectorButton.setButtonText ("Vector");
    vectorButton.setIcon (rigicons::vector());
    vectorButton.setTooltip (juce::translate ("Show the circuit as the drawn view (building the amp works here)"));
    for (auto* b : { &button3d, &vectorButton })
    {
        b->setColour (juce::TextButton::buttonOnColourId, theme::accent.withAlpha (0.6f));
        addAndMakeVisible (*b);
    }
    button3d.onClick = [this]
    {
        ui3d::ViewSettings::setCircuitEnabled (button3d.getToggleState());
        set3dShown (button3d.getToggleState());
    };
    vectorButton.onClick = [this]
    {
        ui3d::ViewSettings::setCircuitEnabled (false);
        set3dShown (false);
    };
    wireInspector();

    if (circuit != nullptr)
        compareButton.setToggleState (circuit->getCircuitCompare(), juce::dontSendNotification);
    reload();
    inspector->show (canvas->getDescription(), {}, {});
    updateButtons();
    const bool can3d = canvas->getDescription().electrical && plugins::ui3d::SceneView::isAllowedByEnvironment();
    button3d.setVisible (can3d);
    vectorButton.setVisible (can3d);
    set3dShown (ui3d::ViewSettings::isCircuitEnabled());
    startTimerHz (30);
}

CircuitView::~CircuitView()
{
    stopTimer();
    if (overridesActivity (circuit))
        circuit->setCircuitActivityEnabled (false);
    panel3d.reset();
}

void CircuitView::wireCanvas()
{
    canvas->onZoomOutAtMinimum = [this]
    {
        if (onZoomOutAtMinimum)
            onZoomOutAtMinimum();
    };
    canvas->onSelect = [this] (const juce::String& partId, const juce::String& sectionId)
    {
        inspector->show (canvas->getDescription(), partId, sectionId);
        updateButtons();
        if (panel3d != nullptr)
            panel3d->setSelected (partId);
        if (onSelectionChanged)
            onSelectionChanged();
    };
}

void CircuitView::wireInspector()
{
    inspector->onGestureStart = [this]
    { rememberForUndo(); };
    inspector->onDragValue = [this] (double v)
    { liveValue (v); };
    inspector->onValue = [this] (double v)
    { setSelectedValue (v); };
    inspector->onGestureEnd = [this]
    { commit(); };
    inspector->onReset = [this]
    { resetSelected(); };
    inspector->onShowPart = [this] (const juce::String& id)
    { selectComponent (id); };
    inspector->onMessage = [this] (const juce::String& text)
    { showStatus (text, true); };
}

void CircuitView::wirePalette()
{
    palette->onBlockClicked = [this] (const juce::String& type)
    {
        if (type == armedType)
            disarm();
        else
            armBlock (type);
    };
    palette->onBlockDragged = [this] (const juce::String& type)
    { armBlock (type); };
    palette->onMessage = [this] (const juce::String& text)
    { showStatus (text, true); };
}

// Queries

const schematic::Description& CircuitView::getDescription() const { return canvas->getDescription(); }
bool CircuitView::isElectrical() const { return getDescription().electrical; }

juce::String CircuitView::getSelectedSectionTitle() const
{
    const auto* s = getDescription().findSection (canvas->selectedSection);
    return s != nullptr && canvas->selectedSection.isNotEmpty() ? s->title : juce::String();
}

juce::String CircuitView::getSelectedComponentName() const
{
    const auto* c = getDescription().find (canvas->selectedComponent);
    return c != nullptr && canvas->selectedComponent.isNotEmpty() ? c->name : juce::String();
}

juce::String CircuitView::getSelectedComponent() const { return canvas->selectedComponent; }
juce::String CircuitView::getSelectedSection() const { return canvas->selectedSection; }
juce::String CircuitView::getStatusText() const { return statusLine.getText(); }
bool CircuitView::getCompare() const { return circuit != nullptr && circuit->getCircuitCompare(); }

bool CircuitView::shows3d() const
{
    return panel3d != nullptr && panel3d->getView().isReady() && !panel3d->getView().hasFailed();
}

AmpModule* CircuitView::ampModule() const
{
    auto* chain = processor.getChain();
    return chain != nullptr ? dynamic_cast<AmpModule*> (chain->findModule (moduleId)) : nullptr;
}

juce::String CircuitView::modelParameterId() const
{
    // The shown amplifier's own parameter: "amp.model" for the first, "amp2.model" for the second.
    auto* amp = ampModule();
    return amp != nullptr ? amp->getModelParameterId() : AmpModule::modelParameterId();
}

float CircuitView::readModelValue() const
{
    auto* parameter = processor.getParameterState().getParameter (modelParameterId());
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void CircuitView::setModelValue (float value)
{
    if (auto* parameter = processor.getParameterState().getParameter (modelParameterId()))
        parameter->setValueNotifyingHost (value);
}

// Showing the device

schematic::Description CircuitView::currentDescription()
{
    if (unfinished)
    {
        const auto model = circuit::compileDraft (bench);
        auto d = schematic::describe (model, 0, false);
        d.title = bench.getName();
        std::vector<schematic::Section> kept;
        for (auto& s : d.sections)
            if (circuit::nodeForSection (bench, s.id).isNotEmpty())
                kept.push_back (std::move (s));
        d.sections = std::move (kept);
        const auto issues = circuit::validate (bench);
        d.note = juce::translate ("Not playable yet. You still hear the last complete amp.") + (issues.empty() ? juce::String() : " " + issues.front().message);
        for (auto& c : d.components)
        {
            c.value = c.factoryValue = c.get ? c.get (model) : 0.0;
            c.editable = false;
            c.note = juce::translate ("Finish the amp first: parts can be changed as soon as it plays.");
        }
        return d;
    }
    if (circuit != nullptr)
        return circuit->describeCircuit();
    if (auto* chain = processor.getChain())
        if (auto* module = chain->findModule (moduleId))
            return describeAsBlocks (*module, processor.getParameterState());
    return {};
}

void CircuitView::reload()
{
    auto d = currentDescription();
    juce::String sections;
    for (const auto& s : d.sections)
        sections << s.id << " ";
    juce::String text;
    text << d.title << "|" << d.subtitle << "|" << juce::String ((int)d.components.size()) << "|" << d.note << "|" << sections;
    for (const auto& c : d.components)
        text << "|" << juce::String (c.value, 9, false) << (c.choices.isEmpty() ? juce::String() : c.choices[0]);
    if (text == signature)
        return;
    signature = text;
    canvas->setDescription (std::move (d));
    inspector->show (canvas->getDescription(), canvas->selectedComponent, canvas->selectedSection);
    if (panel3d != nullptr)
    {
        panel3d->setDescription (canvas->getDescription());
        panel3d->setSelected (canvas->selectedComponent);
    }
    if (sections != shownSections)
    {
        shownSections = sections;
        refreshPalette();
    }
    updateButtons();
}

void CircuitView::refreshPalette()
{
    if (palette == nullptr)
        return;
    syncBench();
    for (auto& entry : palette->entries)
        entry.fits = !circuit::allowedPositions (bench, entry.type).empty();
    palette->armedType = armedType;
    palette->repaint();
}

void CircuitView::timerCallback()
{
    if (circuit != nullptr)
    {
        circuit->applyCircuitNow();
        const auto activity = overridesActivity (circuit) ? circuit->readCircuitActivity() : CircuitActivity {};
        canvas->setActivity (activity);
        if (panel3d != nullptr && panel3d->isShowing())
            panel3d->setActivity (activity);
    }
    if (unfinished && palette != nullptr)
    {
        const float now = readModelValue();
        if (!(now == modelValue))
        {
            // Another model was picked: the unfinished bench no longer belongs to what plays.
            unfinished = false;
            processor.benchJson = {};
            signature = {};
        }
    }
    if (++ticks % 6 == 0)
        reload();
    if (statusHold > 0 && --statusHold == 0)
        showStatus ({}, false);
}

// Undo steps

CircuitView::Snapshot CircuitView::snapshot() const
{
    Snapshot s;
    if (circuit != nullptr)
        s.edits = circuit->getCircuitEdits();
    if (palette != nullptr)
    {
        s.unfinished = unfinished;
        s.circuitJson = unfinished ? bench.toJson() : processor.getAmpCircuit()->toJson();
        s.modelValue = modelValue;
    }
    return s;
}

void CircuitView::rememberForUndo()
{
    if (circuit == nullptr)
        return;
    auto s = snapshot();
    if (undoList.empty() || !(undoList.back() == s))
        undoList.push_back (std::move (s));
    redoList.clear();
}

void CircuitView::commit()
{
    if (circuit == nullptr)
        return;
    if (!undoList.empty() && undoList.back() == snapshot())
        undoList.pop_back();
    processor.storeCircuitEdits();
    signature = {};
    reload();
    updateButtons();
}

void CircuitView::undo()
{
    if (circuit == nullptr || undoList.empty())
        return;
    disarm();
    redoList.push_back (snapshot());
    auto s = std::move (undoList.back());
    undoList.pop_back();
    restore (s);
}

void CircuitView::redo()
{
    if (circuit == nullptr || redoList.empty())
        return;
    disarm();
    undoList.push_back (snapshot());
    auto s = std::move (redoList.back());
    redoList.pop_back();
    restore (s);
}

void CircuitView::restore (const Snapshot& s)
{
    if (circuit == nullptr)
        return;
    if (auto* amp = ampModule(); amp != nullptr && palette != nullptr)
    {
        unfinished = s.unfinished;
        processor.benchJson = s.unfinished ? s.circuitJson : juce::String();
        if (s.unfinished)
            (void)bench.loadJson (s.circuitJson);
        setModelValue (s.modelValue);
        modelValue = readModelValue();
        if (!s.unfinished && amp->requestedModelIndex() == amp->getCustomModelIndex() && processor.getAmpCircuit()->toJson() != s.circuitJson && processor.getAmpCircuit()->loadJson (s.circuitJson))
            (void)processor.applyAmpCircuit();
    }
    circuit->setCircuitEdits (s.edits);
    circuit->applyCircuitNow();
    processor.storeCircuitEdits();
    signature = {};
    reload();
    updateButtons();
}

// Part values

void CircuitView::liveValue (double value)
{
    if (circuit == nullptr)
        return;
    if (const auto written = circuit->setCircuitValue (canvas->selectedComponent.toStdString(), value))
    {
        circuit->applyCircuitNow();
        reload();
    }
    else
        showStatus (juce::String::fromUTF8 (written.error().message.c_str()), true);
}

bool CircuitView::setSelectedValue (double value)
{
    if (circuit == nullptr || canvas->selectedComponent.isEmpty())
        return false;
    rememberForUndo();
    const auto written = circuit->setCircuitValue (canvas->selectedComponent.toStdString(), value);
    if (written)
    {
        circuit->applyCircuitNow();
        showStatus ({}, false);
    }
    else
        showStatus (juce::String::fromUTF8 (written.error().message.c_str()), true);
    commit();
    return written.has_value();
}

void CircuitView::resetSelected()
{
    if (circuit == nullptr || canvas->selectedComponent.isEmpty())
        return;
    rememberForUndo();
    circuit->resetCircuitValue (canvas->selectedComponent.toStdString());
    circuit->applyCircuitNow();
    commit();
}

void CircuitView::resetAll()
{
    if (circuit == nullptr)
        return;
    if (unfinished)
    {
        rememberForUndo();
        disarm();
        unfinished = false;
        processor.benchJson = {};
        canvas->select ({}, {});
        commit();
        canvas->zoomToHeight();
        showStatus (juce::translate ("Unfinished amp discarded. Undo brings it back."), false);
        return;
    }
    rememberForUndo();
    circuit->resetCircuit();
    circuit->applyCircuitNow();
    commit();
    showStatus (juce::translate ("Circuit reset to factory. Undo brings your changes back."), false);
}

// Selection

void CircuitView::selectComponent (const juce::String& partId)
{
    const auto* part = getDescription().find (partId);
    if (part != nullptr)
        canvas->select (partId, part->section);
    else
        canvas->select ({}, {});
    canvas->reveal (partId);
    inspector->show (getDescription(), canvas->selectedComponent, canvas->selectedSection);
    if (panel3d != nullptr)
        panel3d->setSelected (canvas->selectedComponent);
    updateButtons();
    if (onSelectionChanged)
        onSelectionChanged();
}

void CircuitView::selectSection (const juce::String& sectionId)
{
    canvas->select ({}, getDescription().findSection (sectionId) != nullptr ? sectionId : juce::String());
    inspector->show (getDescription(), {}, canvas->selectedSection);
    updateButtons();
    if (onSelectionChanged)
        onSelectionChanged();
}

bool CircuitView::clearSelection()
{
    if (armedType.isNotEmpty())
    {
        disarm();
        return true;
    }
    if (canvas->selectedComponent.isEmpty() && canvas->selectedSection.isEmpty())
        return false;
    selectSection ({});
    return true;
}

// Comparison and status

void CircuitView::setCompare (bool compare)
{
    if (circuit == nullptr)
        return;
    circuit->setCircuitCompare (compare);
    circuit->applyCircuitNow();
    compareButton.setToggleState (compare, juce::dontSendNotification);
    if (compare)
    {
        showStatus (juce::translate (comparingText), false);
        statusHold = 0;
    }
    else
        showStatus ({}, false);
    updateButtons();
}

juce::String CircuitView::defaultStatus() const
{
    if (circuit != nullptr && circuit->getCircuitCompare())
        return juce::translate (comparingText);
    const auto& d = getDescription();
    if (d.note.isNotEmpty())
        return d.note;
    return d.electrical ? juce::String() : d.subtitle;
}

void CircuitView::showStatus (const juce::String& text, bool warning)
{
    statusWarning = warning && text.isNotEmpty();
    statusLine.setColour (juce::Label::textColourId, statusWarning ? theme::solo : theme::textSecondary);
    if (text.isNotEmpty())
    {
        statusLine.setText (text, juce::dontSendNotification);
        statusHold = 210;
    }
    else
    {
        statusLine.setText (defaultStatus(), juce::dontSendNotification);
        statusHold = 0;
    }
}

void CircuitView::updateButtons()
{
    const bool edited = circuit != nullptr && circuit->hasCircuitEdits();
    const bool comparing = getCompare();
    compareButton.setEnabled (edited || comparing);
    compareButton.setTooltip (edited || comparing ? juce::translate ("A/B: play the factory circuit to compare (your changes stay)")
                                                  : juce::translate ("A/B compare: change a part first"));
    undoButton.setEnabled (!undoList.empty());
    redoButton.setEnabled (!redoList.empty());
    resetAllButton.setEnabled (edited || unfinished);
    resetAllButton.setTooltip (unfinished ? juce::translate ("Discard the unfinished amp and go back to the amp that plays")
                               : edited   ? juce::translate ("Reset the whole circuit of this device to factory")
                                          : juce::translate ("Nothing changed: the circuit is as from the factory"));
    saveButton.setEnabled (circuit != nullptr);
    if (palette != nullptr)
    {
        const auto& s = canvas->selectedSection;
        const bool removable = s.isNotEmpty() && s != "in" && s != "load" && !s.startsWith ("drv");
        removeButton.setEnabled (removable);
        removeButton.setTooltip (removable ? juce::translate ("Remove the selected block from the amp")
                                           : juce::translate ("Remove a block: click its board first"));
    }
    if (statusHold == 0)
        showStatus ({}, false);
}

bool CircuitView::keyPressed (const juce::KeyPress& key)
{
    if (palette != nullptr && (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey) && canvas->selectedComponent.isEmpty() && canvas->selectedSection.isNotEmpty())
    {
        removeSelected();
        return true;
    }
    const auto mods = key.getModifiers();
    if (mods.isCommandDown() && key.getKeyCode() == 'Z' && !mods.isShiftDown())
    {
        undo();
        return true;
    }
    if (mods.isCommandDown() && ((key.getKeyCode() == 'Z' && mods.isShiftDown()) || key.getKeyCode() == 'Y'))
    {
        redo();
        return true;
    }
    return false;
}

// 3D

void CircuitView::set3dShown (bool show)
{
    if (show && getDescription().electrical)
    {
        const bool allowed = plugins::ui3d::SceneView::isAllowedByEnvironment();
        button3d.setToggleState (allowed, juce::dontSendNotification);
        vectorButton.setToggleState (!allowed, juce::dontSendNotification);
        if (allowed)
        {
            if (panel3d == nullptr)
            {
                panel3d = std::make_unique<ui3d::CircuitPanel>();
                panel3d->onPartClicked = [this] (const juce::String& id)
                {
                    if (id.isNotEmpty())
                        selectComponent (id);
                };
                panel3d->onViewStateChanged = [weak = juce::Component::SafePointer<CircuitView> (this)]
                {
                    juce::MessageManager::callAsync ([weak]
                                                     {
                                                         auto* view = weak.getComponent();
                                                         if (view == nullptr || view->panel3d == nullptr)
                                                             return;
                                                         auto& scene = view->panel3d->getView();
                                                         if (scene.hasFailed())
                                                             view->set3dShown (false);
                                                         else if (scene.isReady())
                                                             view->canvas->setVisible (false); });
                };
                addAndMakeVisible (*panel3d);
                panel3d->setBounds (canvas->getBounds());
                panel3d->toBack();
                update3d();
            }
            return;
        }
    }
    else
    {
        button3d.setToggleState (false, juce::dontSendNotification);
        vectorButton.setToggleState (true, juce::dontSendNotification);
    }
    panel3d.reset();
    canvas->setVisible (true);
}

void CircuitView::update3d()
{
    if (panel3d == nullptr)
        return;
    panel3d->setDescription (getDescription());
    panel3d->setSelected (canvas->selectedComponent);
}

// Bench ids

juce::String CircuitView::toBench (const juce::String& id) const
{
    if (id.startsWith ("ch") && id.containsChar ('.'))
        return "ch0" + id.fromFirstOccurrenceOf (".", true, false);
    return id;
}

juce::String CircuitView::toShown (const juce::String& id) const
{
    if (!id.startsWith ("ch0."))
        return id;
    int n = 0;
    if (auto* amp = ampModule(); amp != nullptr && !unfinished)
        n = amp->requestedChannelIndex (amp->requestedModelIndex());
    return "ch" + juce::String (n) + id.fromFirstOccurrenceOf (".", true, false);
}

void CircuitView::syncBench()
{
    auto* amp = ampModule();
    if (amp == nullptr || unfinished)
        return;
    const int m = amp->requestedModelIndex();
    circuit::buildFromModel (bench, amp->getPlayingModel (m), amp->requestedChannelIndex (m));
}

// Layout

void CircuitView::resized()
{
    const int w = getWidth(), h = getHeight();
    auto band = juce::Rectangle<int> (0, 0, w, std::min (h, 34));
    auto row = juce::Rectangle<int> (8, 3, std::max (w - 16, 0), 28);
    const auto left = [&row] (juce::Component& c, int width, int gapAfter)
    {
        c.setBounds (row.removeFromLeft (std::min (width, row.getWidth())));
        row.removeFromLeft (std::min (gapAfter, row.getWidth()));
    };
    left (compareButton, 28, 10);
    left (undoButton, 28, 2);
    left (redoButton, 28, 10);
    left (resetAllButton, 28, 2);
    left (saveButton, 28, 2);
    if (palette != nullptr)
    {
        row.removeFromLeft (std::min (8, row.getWidth()));
        left (startFromZeroButton, 28, 2);
        left (removeButton, 28, 2);
        left (filesButton, 28, 0);
    }
    const auto right = [&row] (juce::Component& c, int width, int gapAfter)
    {
        c.setBounds (row.removeFromRight (std::min (width, row.getWidth())));
        row.removeFromRight (std::min (gapAfter, row.getWidth()));
    };
    right (zoomInButton, 28, 2);
    right (zoomOutButton, 28, 2);
    right (fitButton, 28, 2);
    row.removeFromRight (std::min (6, row.getWidth()));
    for (auto* b : { &button3d, &vectorButton })
        if (b->isVisible())
        {
            const auto r = row.removeFromRight (std::min (b->getIdealWidth (24), row.getWidth()));
            b->setBounds (r.getX(), 5, r.getWidth(), 24);
        }
    statusLine.setBounds (row.reduced (std::min (8, row.getWidth() / 2), 0));

    auto content = getLocalBounds().withTrimmedTop (band.getHeight());
    if (palette != nullptr)
        palette->setBounds (content.removeFromLeft (std::min (content.getWidth(), 156)));
    inspector->setBounds (content.removeFromRight (std::min ({ content.getWidth(), 310, content.getWidth() / 2 })));
    const bool firstLayout = canvas->getWidth() == 0;
    canvas->setBounds (content);
    if (panel3d != nullptr)
        panel3d->setBounds (content);
    if (firstLayout)
        canvas->zoomToHeight();
}

void CircuitView::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundBase);
    g.setColour (theme::backgroundPanel);
    g.fillRect (0, 0, getWidth(), std::min (getHeight(), 34));
    g.setColour (theme::borderSubtle);
    g.fillRect (0, 33, getWidth(), 1);
}
} // namespace nq::ampsim
