#pragma once

#include "nq/ampsim/schematic/AmpBench.h"
#include "nq/ampsim/schematic/Circuit3dMode.h"
#include "nq/ampsim/schematic/CircuitHistory.h"
#include "nq/ampsim/schematic/CircuitToolBar.h"
#include "nq/ampsim/schematic/Description.h"
#include "nq/ampsim/schematic/SchematicCanvas.h"
#include "nq/plugins/graph/GraphDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace nq::ampsim
{
class AmpModule;
class AmpSimProcessor;
class EditableCircuit;

namespace ui3d
{
class CircuitPanel;
}

/**
    The circuit level of the rig editor: one device's circuit as a schematic (or a 3D chassis), a part
    inspector on the right and, for an amplifier, a block palette on the left. Every change goes through
    the device's EditableCircuit or the processor; the view keeps its own undo and redo lists of whole
    circuit snapshots, compares with the factory circuit, and for an amplifier edits the structure on a
    private bench document. Message thread only.
*/
class CircuitView
    : public juce::Component
    , public juce::DragAndDropContainer
    , private juce::Timer
{
public:
    class Inspector;
    class Palette;

    /** One restorable state of the device. */
    using Snapshot = CircuitSnapshot;

    CircuitView (AmpSimProcessor& processor, const juce::String& moduleId);
    ~CircuitView() override;

    std::function<void()> onSelectionChanged;
    std::function<void()> onSavePreset;
    std::function<void()> onOpenBoard;
    std::function<void()> onZoomOutAtMinimum;

    // Queries
    const schematic::Description& getDescription() const;
    bool isElectrical() const;
    juce::String getSelectedSectionTitle() const;
    juce::String getSelectedComponentName() const;
    juce::String getSelectedComponent() const;
    juce::String getSelectedSection() const;
    juce::String getStatusText() const;
    bool isStatusWarning() const noexcept { return statusWarning; }
    bool canUndo() const noexcept { return history.canUndo(); }
    bool canRedo() const noexcept { return history.canRedo(); }
    bool getCompare() const;
    bool shows3d() const;
    bool isUnfinished() const noexcept { return ampBench.isUnfinished(); }
    AmpModule* ampModule() const;
    const juce::String& getModuleId() const noexcept { return moduleId; }
    SchematicCanvas& getCanvas() noexcept { return *canvas; }
    CircuitToolBar& getToolBar() noexcept { return toolBar; }
    Inspector& getInspector() noexcept { return *inspector; }
    Palette* getPalette() noexcept { return palette.get(); }
    ui3d::CircuitPanel* getPanel3d() noexcept { return mode3d.getPanel(); }
    const plugins::graph::GraphDocument& getBench() const noexcept { return ampBench.document(); }

    // Commands
    void reload();
    schematic::Description currentDescription();
    void selectComponent (const juce::String& partId);
    void selectSection (const juce::String& sectionId);
    /** Disarms a block or clears the selection; false when there was nothing to clear. */
    bool clearSelection();
    bool setSelectedValue (double value);
    void resetSelected();
    void resetAll();
    void setCompare (bool compare);
    Snapshot snapshot() const;
    void rememberForUndo();
    void commit();
    void undo();
    void redo();
    void restore (const Snapshot&);
    void showStatus (const juce::String& text, bool warning);
    void updateButtons();
    void set3dShown (bool show);
    void update3d();
    juce::String toBench (const juce::String& id) const;
    juce::String toShown (const juce::String& id) const;
    void syncBench();

    // Structure editing (amplifiers only; other devices get an empty result or false)
    juce::StringArray gapsFor (const std::vector<plugins::graph::NodeInfo>& chain, const std::vector<int>& positions,
                               std::map<juce::String, int>& gaps);
    juce::StringArray armBlock (const juce::String& blockType);
    bool placeBlock (const juce::String& blockType, const juce::String& gap);
    void disarm();
    juce::StringArray movesFor (const juce::String& sectionId);
    bool moveSection (const juce::String& sectionId, const juce::String& gap);
    bool removeSection (const juce::String& sectionId);
    void removeSelected();
    bool removeAttachment (const juce::String& sectionId, int index);
    void startFromZero();
    void structureChanged();
    const juce::String& getArmedType() const noexcept { return armedType; }

    // The timer's work, callable by tests that step it.
    void tick() { timerCallback(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void timerCallback() override;
    void wireCanvas();
    void wireInspector();
    void wirePalette();
    void wireToolBar();
    void liveValue (double value);
    void showInspector();
    void refreshPalette();
    juce::String defaultStatus() const;

    AmpSimProcessor& processor;
    juce::String moduleId;
    EditableCircuit* circuit = nullptr;
    AmpBench ampBench;
    CircuitToolBar toolBar;
    std::unique_ptr<SchematicCanvas> canvas;
    std::unique_ptr<Inspector> inspector;
    std::unique_ptr<Palette> palette;
    juce::String armedType;
    std::map<juce::String, int> placeGaps;
    juce::String movingSection;
    juce::String movingNode;
    std::map<juce::String, int> moveGaps;
    juce::String shownSections;
    bool statusWarning = false;
    int statusHold = 0;
    int ticks = 0;
    juce::String signature;
    CircuitHistory history;
    Circuit3dMode mode3d; // last: its panel goes first, before the canvas it covers

    JUCE_DECLARE_WEAK_REFERENCEABLE (CircuitView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CircuitView)
};
} // namespace nq::ampsim
