/*
 * Gives a test direct references to a key editor's grid, lanes, boxes and buttons, and read-only
 * access to its quantise settings and groove name. It wraps an existing editor and copies nothing,
 * so a test sees the editor's present state at each read.
 */
#pragma once

#include "nq/ui/editors/KeyEditor.h"

namespace nq::ui
{
/** The tests' view into a key editor: its parts, its controls and the quantise settings it
    keeps, none of which its owner reads. */
class KeyEditorProbe
{
public:
    // Holds the editor by reference only; after the fixture makes another editor, a new probe is
    // needed.
    explicit KeyEditorProbe (KeyEditor& e) : editor (e) {}

    NoteGrid& getGrid() noexcept { return editor.grid; }
    PianoKeys& getKeys() noexcept { return editor.keys; }
    VelocityLane& getVelocityLane() noexcept { return editor.velocityLane; }
    ArticulationLane& getArticulationLane() noexcept { return editor.articulationLane; }
    EditorRuler& getRuler() noexcept { return editor.ruler; }
    KeyEditor::ScrollReportingViewport& getViewport() noexcept { return editor.viewport; }
    // The list is const, so a test can count and index the lanes but not add or remove them; the
    // lanes themselves can still be changed through their pointers.
    const std::vector<std::unique_ptr<ControllerLane>>& getControllerLanes() const noexcept
    {
        return editor.controllerLanes;
    }
    juce::ComboBox& getGridBox() noexcept { return editor.gridBox; }
    juce::ComboBox& getLengthBox() noexcept { return editor.lengthBox; }
    juce::ComboBox& getDegreeBox() noexcept { return editor.degreeBox; }
    juce::ComboBox& getChordTypeBox() noexcept { return editor.chordTypeBox; }
    juce::ComboBox& getInversionBox() noexcept { return editor.inversionBox; }
    // The box is a member of the editor, so the reference is valid even when the editor was given
    // no expression map service.
    juce::ComboBox& getExpressionMapBox() noexcept { return editor.expressionMapBox; }
    juce::Label& getClipLabel() noexcept { return editor.clipLabel; }
    juce::Label& getKeyLabel() noexcept { return editor.keyLabel; }
    IconButton& getSelectButton() noexcept { return editor.selectButton; }
    IconButton& getDrawButton() noexcept { return editor.drawButton; }
    IconButton& getEraseButton() noexcept { return editor.eraseButton; }
    IconButton& getAuditionButton() noexcept { return editor.auditionButton; }
    IconButton& getQuantiseButton() noexcept { return editor.quantiseButton; }
    IconButton& getQuantiseOptionsButton() noexcept { return editor.quantiseOptionsButton; }
    IconButton& getFunctionsButton() noexcept { return editor.functionsButton; }
    IconButton& getStepButton() noexcept { return editor.stepButton; }
    IconButton& getStepBackButton() noexcept { return editor.stepBackButton; }
    IconButton& getRestButton() noexcept { return editor.restButton; }
    IconButton& getChordButton() noexcept { return editor.chordButton; }
    IconButton& getLaneButton() noexcept { return editor.laneButton; }
    // Refers to the live settings: to compare before and after an action, a test must copy them
    // first, or both names show the new values.
    const services::QuantiseSettings& getQuantiseSettings() const noexcept { return editor.quantiseSettings; }
    const juce::String& getGrooveName() const noexcept { return editor.grooveName; }

private:
    KeyEditor& editor;
};
} // namespace nq::ui
