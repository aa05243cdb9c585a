// The circuit view: what it shows, how it follows the playing device, undo and redo, A/B compare,
// part values and selection, the status line's texts and the layout of its areas.
#include "nq/ampsim/schematic/CircuitView.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/schematic/CircuitViewInspector.h"
#include "nq/ampsim/schematic/CircuitViewPalette.h"
#include "nq/ampsim/schematic/FunctionBlocks.h"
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
// A key for juce::translate, shared by setCompare() and defaultStatus() so that both show the same
// text.
const char* const comparingText = "A/B: you hear the factory circuit. Your changes are kept.";

/** Both devices with a circuit (amplifier and circuit pedal) meter their activity. */
bool overridesActivity (EditableCircuit* circuit) { return circuit != nullptr; }
} // namespace

// The bench must be constructed before the tool bar, which asks it whether there is an amplifier,
// and the canvas before the 3D mode, which is handed a reference to it. The palette has to exist
// before the tool bar is wired: whether it is null is the test for amplifier features here and in
// the methods below.
CircuitView::CircuitView (AmpSimProcessor& p, const juce::String& id)
    : processor (p), moduleId (id), circuit (p.getEditableCircuit (id)), ampBench (p, id),
      toolBar (ampBench.amp() != nullptr), canvas (std::make_unique<SchematicCanvas>()),
      inspector (std::make_unique<Inspector>()),
      mode3d (*this, *canvas, toolBar.get3dButton(), toolBar.getVectorButton())
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*canvas);
    addAndMakeVisible (*inspector);
    addAndMakeVisible (toolBar);

    if (ampModule() != nullptr)
    {
        palette = std::make_unique<Palette>();
        addAndMakeVisible (*palette);
        wirePalette();
        // A click on a gap places the type armed in the palette, while a drop brings its own type
        // along.
        canvas->onGapClicked = [this] (const juce::String& gap) { placeBlock (armedType, gap); };
        canvas->onBlockDropped = [this] (const juce::String& type, const juce::String& gap) { placeBlock (type, gap); };
        canvas->gapsForSection = [this] (const juce::String& section) { return movesFor (section); };
        canvas->onSectionMoved = [this] (const juce::String& section, const juce::String& gap)
        { moveSection (section, gap); };
        canvas->onSectionDragEnded = [this] { disarm(); };
        // Must come before reload(), which asks the bench whether an unfinished amp is to be
        // shown.
        ampBench.reopen();
    }
    // Metering stays on for the lifetime of this view; the destructor turns it off again.
    if (overridesActivity (circuit))
        circuit->setCircuitActivityEnabled (true);

    wireToolBar();
    wireCanvas();
    wireInspector();
    mode3d.onPartClicked = [this] (const juce::String& partId) { selectComponent (partId); };

    // The compare state lives in the circuit and can already be on when the view opens. The button
    // only mirrors it, hence no notification.
    if (circuit != nullptr)
        toolBar.get (CircuitToolBar::compare).setToggleState (circuit->getCircuitCompare(), juce::dontSendNotification);
    reload();
    inspector->show (canvas->getDescription(), {}, {});
    updateButtons();
    // Reads the description that reload() has just set, so it cannot move further up.
    const bool can3d = canvas->getDescription().electrical && plugins::ui3d::SceneView::isAllowedByEnvironment();
    toolBar.get3dButton().setVisible (can3d);
    toolBar.getVectorButton().setVisible (can3d);
    set3dShown (ui3d::ViewSettings::isCircuitEnabled());
    startTimerHz (30);
}

CircuitView::~CircuitView()
{
    // Stopped first, so that no tick reads the circuit's activity after metering is switched off.
    stopTimer();
    if (overridesActivity (circuit))
        circuit->setCircuitActivityEnabled (false);
}

void CircuitView::wireToolBar()
{
    using Tool = CircuitToolBar::Tool;
    auto& compare = toolBar.get (Tool::compare);
    // The click has already flipped the toggle when this runs, so the state read is the new one.
    // The captured reference holds because the button belongs to the tool bar member.
    compare.onClick = [this, &compare] { setCompare (compare.getToggleState()); };
    toolBar.get (Tool::undo).onClick = [this] { undo(); };
    toolBar.get (Tool::redo).onClick = [this] { redo(); };
    toolBar.get (Tool::resetAll).onClick = [this] { resetAll(); };
    toolBar.get (Tool::save).onClick = [this]
    {
        // Tested at the click and not while wiring, so the owner may set the callback after
        // construction.
        if (onSavePreset)
            onSavePreset();
    };
    toolBar.get (Tool::fit).onClick = [this] { canvas->zoomToFit(); };
    // The two factors are reciprocal, 1.25 * 0.8 = 1, so one step in and one step out cancel
    // unless a zoom limit intervenes.
    toolBar.get (Tool::zoomIn).onClick = [this] { canvas->zoomBy (1.25f); };
    toolBar.get (Tool::zoomOut).onClick = [this] { canvas->zoomBy (0.8f); };
    if (palette != nullptr)
    {
        toolBar.get (Tool::files).onClick = [this]
        {
            if (onOpenBoard)
                onOpenBoard();
        };
        toolBar.get (Tool::startFromZero).onClick = [this] { startFromZero(); };
        toolBar.get (Tool::remove).onClick = [this] { removeSelected(); };
    }
    auto& button3d = toolBar.get3dButton();
    button3d.onClick = [this, &button3d]
    {
        // Stored as well as applied, because the constructor reads this setting to choose the mode
        // a new view opens in.
        ui3d::ViewSettings::setCircuitEnabled (button3d.getToggleState());
        set3dShown (button3d.getToggleState());
    };
    toolBar.getVectorButton().onClick = [this]
    {
        ui3d::ViewSettings::setCircuitEnabled (false);
        set3dShown (false);
    };
}

void CircuitView::wireCanvas()
{
    canvas->onZoomOutAtMinimum = [this]
    {
        if (onZoomOutAtMinimum)
            onZoomOutAtMinimum();
    };
    // Follow-up for a selection made on the canvas; it brings the inspector, the buttons, the 3D
    // panel and the owner in line with it.
    canvas->onSelect = [this] (const juce::String& partId, const juce::String& sectionId)
    {
        inspector->show (canvas->getDescription(), partId, sectionId);
        updateButtons();
        if (auto* panel = mode3d.getPanel())
            panel->setSelected (partId);
        if (onSelectionChanged)
            onSelectionChanged();
    };
}

void CircuitView::wireInspector()
{
    // A drag is one undo step: the start remembers the state, each movement only writes the value,
    // and the end commits. Going from 10 through 11 to 12 is undone straight to 10. onValue does
    // all three by itself.
    inspector->onGestureStart = [this] { rememberForUndo(); };
    inspector->onDragValue = [this] (double v) { liveValue (v); };
    inspector->onValue = [this] (double v) { setSelectedValue (v); };
    inspector->onGestureEnd = [this] { commit(); };
    inspector->onReset = [this] { resetSelected(); };
    inspector->onShowPart = [this] (const juce::String& id) { selectComponent (id); };
    inspector->onMessage = [this] (const juce::String& text) { showStatus (text, true); };
}

void CircuitView::wirePalette()
{
    palette->onBlockClicked = [this] (const juce::String& type)
    {
        // A second click on the armed block puts it down again, whereas a drag arms it whatever
        // was armed before.
        if (type == armedType)
            disarm();
        else
            armBlock (type);
    };
    palette->onBlockDragged = [this] (const juce::String& type) { armBlock (type); };
    palette->onMessage = [this] (const juce::String& text) { showStatus (text, true); };
}

// Queries

const schematic::Description& CircuitView::getDescription() const { return canvas->getDescription(); }
bool CircuitView::isElectrical() const { return getDescription().electrical; }

juce::String CircuitView::getSelectedSectionTitle() const
{
    const auto* s = getDescription().findSection (canvas->selectedSection);
    // The test for an empty id keeps the title empty when nothing is selected, whatever the lookup
    // finds.
    return s != nullptr && canvas->selectedSection.isNotEmpty() ? s->title : juce::String();
}

juce::String CircuitView::getSelectedComponentName() const
{
    const auto* c = getDescription().find (canvas->selectedComponent);
    return c != nullptr && canvas->selectedComponent.isNotEmpty() ? c->name : juce::String();
}

juce::String CircuitView::getSelectedComponent() const { return canvas->selectedComponent; }
juce::String CircuitView::getSelectedSection() const { return canvas->selectedSection; }
juce::String CircuitView::getStatusText() const { return toolBar.getStatusText(); }
bool CircuitView::getCompare() const { return circuit != nullptr && circuit->getCircuitCompare(); }

bool CircuitView::shows3d() const { return mode3d.isOn(); }

AmpModule* CircuitView::ampModule() const { return ampBench.amp(); }

// Showing the device

schematic::Description CircuitView::currentDescription()
{
    // The draft goes first because the circuit still describes the amp that plays, not the one
    // being built.
    if (ampBench.isUnfinished())
        return ampBench.describeDraft();
    if (circuit != nullptr)
        return circuit->describeCircuit();
    // A device without an editable circuit is drawn as function blocks. If the chain or the module
    // is absent, the result is an empty description.
    if (auto* chain = processor.getChain())
        if (auto* module = chain->findModule (moduleId))
            return describeAsBlocks (*module, processor.getParameterState());
    return {};
}

// Joins what is shown into a text and stops when it equals the last one, so polling costs no
// redraw or inspector rebuild while nothing changes. Emptying signature forces the next call
// through, as the text has separators and is never empty. A further description field that should
// refresh the view by itself has to be added to this text.
void CircuitView::reload()
{
    auto d = currentDescription();
    juce::String sections;
    for (const auto& s : d.sections)
        sections << s.id << " ";
    juce::String text;
    text << d.title << "|" << d.subtitle << "|" << juce::String ((int)d.components.size()) << "|" << d.note << "|"
         << sections;
    for (const auto& c : d.components)
        text << "|" << juce::String (c.value, 9, false) << (c.choices.isEmpty() ? juce::String() : c.choices[0]);
    if (text == signature)
        return;
    signature = text;
    canvas->setDescription (std::move (d));
    inspector->show (canvas->getDescription(), canvas->selectedComponent, canvas->selectedSection);
    mode3d.update();
    // Which blocks fit depends on the sections present, so a changed part value alone does not
    // have the palette worked out again.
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
    // The positions are looked up in the bench's document, so it has to be synced before the loop.
    syncBench();
    for (auto& entry : palette->entries)
        entry.fits = !circuit::allowedPositions (ampBench.document(), entry.type).empty();
    palette->armedType = armedType;
    palette->repaint();
}

// Applies the circuit and passes its activity on at every tick, and polls the description more
// slowly to pick up changes made outside this view.
void CircuitView::timerCallback()
{
    if (circuit != nullptr)
    {
        circuit->applyCircuitNow();
        const auto activity = overridesActivity (circuit) ? circuit->readCircuitActivity() : CircuitActivity {};
        canvas->setActivity (activity);
        // The panel gets activity only while it is on screen; the canvas gets it regardless.
        if (auto* panel = mode3d.getPanel(); panel != nullptr && panel->isShowing())
            panel->setActivity (activity);
    }
    // Clearing the signature makes the next poll rebuild the view even if the new description
    // gives the same text.
    if (palette != nullptr && ampBench.dropIfModelMoved())
        signature = {};
    // Every sixth tick at 30 Hz is about five polls a second.
    if (++ticks % 6 == 0)
        reload();
    // The hold counts down in ticks, and when it reaches zero the timed message gives way to the
    // default text.
    if (statusHold > 0 && --statusHold == 0)
        showStatus ({}, false);
}

// Undo steps

CircuitView::Snapshot CircuitView::snapshot() const
{
    // For a pedal the amplifier fields keep their defaults, so two of its snapshots differ only by
    // their edits.
    Snapshot s;
    if (circuit != nullptr)
        s.edits = circuit->getCircuitEdits();
    if (palette != nullptr)
        ampBench.fill (s);
    return s;
}

// Call this before a change and commit() after it; the history has to see the state from both
// sides.
void CircuitView::rememberForUndo()
{
    if (circuit == nullptr)
        return;
    history.remember (snapshot());
}

// Closes a change: drops the step if nothing differs, hands the edits to the processor and forces
// a rebuild. The buttons are updated last because undo and reset depend on the results.
void CircuitView::commit()
{
    if (circuit == nullptr)
        return;
    history.dropIfUnchanged (snapshot());
    processor.storeCircuitEdits();
    signature = {};
    reload();
    updateButtons();
}

void CircuitView::undo()
{
    // Returning before disarm() leaves an armed block alone when there is nothing to undo.
    if (circuit == nullptr || !history.canUndo())
        return;
    disarm();
    if (const auto s = history.undo (snapshot()))
        restore (*s);
}

void CircuitView::redo()
{
    if (circuit == nullptr || !history.canRedo())
        return;
    disarm();
    if (const auto s = history.redo (snapshot()))
        restore (*s);
}

// Leaves the history untouched, since undo() and redo() have already moved the entry; calling
// rememberForUndo() here would empty the redo list.
void CircuitView::restore (const Snapshot& s)
{
    if (circuit == nullptr)
        return;
    if (palette != nullptr)
        ampBench.restore (s);
    circuit->setCircuitEdits (s.edits);
    // Applied at once, so the restored circuit does not wait for the next timer tick.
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
    // Takes no undo step, because the inspector's gesture start and end do that around it. A
    // refused value shows its reason in the status line.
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
    // Also runs after a refused value: the state is then as before, and the step remembered above
    // is dropped. The error text survives, since updateButtons() leaves a held message alone.
    commit();
    return written.has_value();
}

void CircuitView::resetSelected()
{
    if (circuit == nullptr || canvas->selectedComponent.isEmpty())
        return;
    // Remembered even if the part already has its factory value; commit() then removes the step
    // again.
    rememberForUndo();
    circuit->resetCircuitValue (canvas->selectedComponent.toStdString());
    circuit->applyCircuitNow();
    commit();
}

void CircuitView::resetAll()
{
    if (circuit == nullptr)
        return;
    // With an unfinished amp only the draft is discarded and resetCircuit() is not called. Edits
    // that remain on the playing amp take a second press.
    if (ampBench.isUnfinished())
    {
        rememberForUndo();
        disarm();
        ampBench.discard();
        // Selected ids may exist only in the draft, so they are cleared before commit() hands the
        // selection to the inspector.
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
    // An id that the current description lacks clears the selection instead of keeping the
    // previous one. A known part also selects the section it sits in.
    const auto* part = getDescription().find (partId);
    if (part != nullptr)
        canvas->select (partId, part->section);
    else
        canvas->select ({}, {});
    canvas->reveal (partId);
    inspector->show (getDescription(), canvas->selectedComponent, canvas->selectedSection);
    if (auto* panel = mode3d.getPanel())
        panel->setSelected (canvas->selectedComponent);
    updateButtons();
    if (onSelectionChanged)
        onSelectionChanged();
}

void CircuitView::selectSection (const juce::String& sectionId)
{
    // Choosing a section drops the selected part, and an unknown or empty id selects nothing,
    // which clearSelection() relies on.
    canvas->select ({}, getDescription().findSection (sectionId) != nullptr ? sectionId : juce::String());
    inspector->show (getDescription(), {}, canvas->selectedSection);
    updateButtons();
    if (onSelectionChanged)
        onSelectionChanged();
}

// Works in two stages: with a block armed, the first call only disarms and the next one clears the
// selection. False tells the caller that there was nothing to do.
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
    toolBar.get (CircuitToolBar::compare).setToggleState (compare, juce::dontSendNotification);
    if (compare)
    {
        showStatus (juce::translate (comparingText), false);
        // Ends the hold that showStatus() has just started. The text stays anyway, because
        // defaultStatus() returns it for as long as comparing is on.
        statusHold = 0;
    }
    else
        showStatus ({}, false);
    updateButtons();
}

juce::String CircuitView::defaultStatus() const
{
    // Comparing outranks the description's note, and the subtitle appears only for devices drawn
    // as blocks without a note.
    if (circuit != nullptr && circuit->getCircuitCompare())
        return juce::translate (comparingText);
    const auto& d = getDescription();
    if (d.note.isNotEmpty())
        return d.note;
    return d.electrical ? juce::String() : d.subtitle;
}

void CircuitView::showStatus (const juce::String& text, bool warning)
{
    // An empty text asks for the default line, which is never shown in the warning colour.
    statusWarning = warning && text.isNotEmpty();
    toolBar.setStatus (text.isNotEmpty() ? text : defaultStatus(), statusWarning);
    // 210 ticks at 30 Hz hold a message for about 7 seconds; zero marks the default line.
    statusHold = text.isNotEmpty() ? 210 : 0;
}

void CircuitView::updateButtons()
{
    const bool edited = circuit != nullptr && circuit->hasCircuitEdits();
    const bool unfinished = ampBench.isUnfinished();
    const bool comparing = getCompare();
    auto& compareButton = toolBar.get (CircuitToolBar::compare);
    auto& resetAllButton = toolBar.get (CircuitToolBar::resetAll);
    // Stays enabled while comparing, so that the comparison can be ended even when no edits are
    // left.
    compareButton.setEnabled (edited || comparing);
    compareButton.setTooltip (edited || comparing
                                  ? juce::translate ("A/B: play the factory circuit to compare (your changes stay)")
                                  : juce::translate ("A/B compare: change a part first"));
    toolBar.get (CircuitToolBar::undo).setEnabled (history.canUndo());
    toolBar.get (CircuitToolBar::redo).setEnabled (history.canRedo());
    resetAllButton.setEnabled (edited || unfinished);
    resetAllButton.setTooltip (unfinished
                                   ? juce::translate ("Discard the unfinished amp and go back to the amp that plays")
                               : edited ? juce::translate ("Reset the whole circuit of this device to factory")
                                        : juce::translate ("Nothing changed: the circuit is as from the factory"));
    toolBar.get (CircuitToolBar::save).setEnabled (circuit != nullptr);
    if (palette != nullptr)
    {
        const auto& s = canvas->selectedSection;
        // The sections "in" and "load" and those whose id starts with "drv" cannot be removed with
        // this button.
        const bool removable = s.isNotEmpty() && s != "in" && s != "load" && !s.startsWith ("drv");
        auto& removeButton = toolBar.get (CircuitToolBar::remove);
        removeButton.setEnabled (removable);
        removeButton.setTooltip (removable ? juce::translate ("Remove the selected block from the amp")
                                           : juce::translate ("Remove a block: click its board first"));
    }
    // Refreshes the default line, which can change with the description or the compare state, but
    // leaves a timed message in place.
    if (statusHold == 0)
        showStatus ({}, false);
}

bool CircuitView::keyPressed (const juce::KeyPress& key)
{
    // Needs a section selected without a part, so pressing delete on a part does not take away its
    // whole block.
    if (palette != nullptr && (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey) &&
        canvas->selectedComponent.isEmpty() && canvas->selectedSection.isNotEmpty())
    {
        removeSelected();
        return true;
    }
    const auto mods = key.getModifiers();
    // The command modifier is Ctrl on Windows and Linux and Cmd on macOS. Excluding shift leaves
    // Shift+Z for redo below.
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

void CircuitView::set3dShown (bool show) { mode3d.setShown (show); }
void CircuitView::update3d() { mode3d.update(); }

// Bench ids

juce::String CircuitView::toBench (const juce::String& id) const { return AmpBench::toBench (id); }
juce::String CircuitView::toShown (const juce::String& id) const { return ampBench.toShown (id); }
void CircuitView::syncBench() { ampBench.sync(); }

// Layout

void CircuitView::resized()
{
    auto content = getLocalBounds();
    toolBar.setBounds (content.removeFromTop (std::min (getHeight(), CircuitToolBar::height)));
    if (palette != nullptr)
        palette->setBounds (content.removeFromLeft (std::min (content.getWidth(), 156)));
    // The inspector takes 310 pixels but at most half of what the palette leaves. An amplifier
    // view 900 wide leaves 744, so it gets 310; one 600 wide leaves 444, so it gets 222.
    inspector->setBounds (content.removeFromRight (std::min ({ content.getWidth(), 310, content.getWidth() / 2 })));
    // Has to be read before setBounds(), as a width of zero is the sign that the canvas was never
    // laid out. Later resizes therefore keep the user's zoom.
    const bool firstLayout = canvas->getWidth() == 0;
    canvas->setBounds (content);
    // The 3D panel covers exactly the canvas area, so switching between the two views moves
    // nothing else.
    if (auto* panel = mode3d.getPanel())
        panel->setBounds (content);
    if (firstLayout)
        canvas->zoomToHeight();
}

void CircuitView::paint (juce::Graphics& g) { g.fillAll (theme::backgroundBase); }
} // namespace nq::ampsim
