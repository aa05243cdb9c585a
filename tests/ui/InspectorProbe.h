/*
 * Gives a test direct references to an inspector's labels, buttons, boxes and faders, so that it
 * can operate them and read the result. A test calls probe() on its inspector and works through
 * the returned object, which holds a reference and no state of its own. Whatever is changed
 * through it therefore changes the inspector itself.
 */
#pragma once

#include "nq/ui/mixer/Inspector.h"

namespace nq::ui
{
/** The tests' view into the inspector: its parts and the bake marks it keeps, none of which
    its owner reads. */
class InspectorProbe
{
public:
    // Keeps the reference without owning the inspector, so a probe must not be used once its
    // inspector is destroyed or replaced.
    explicit InspectorProbe (Inspector& i) : inspector (i) {}

    juce::Label& getNameLabel() noexcept { return inspector.nameLabel; }
    juce::Label& getKindLabel() noexcept { return inspector.kindLabel; }
    juce::Label& getInstrumentHeader() noexcept { return inspector.instrumentHeader; }
    juce::Label& getInstrumentNameLabel() noexcept { return inspector.instrumentName; }
    IconButton& getOpenInstrumentButton() noexcept { return inspector.openInstrumentButton; }
    IconButton& getReplaceInstrumentButton() noexcept { return inspector.replaceInstrumentButton; }
    juce::Label& getRackLabel() noexcept { return inspector.rackLabel; }
    juce::ComboBox& getChannelBox() noexcept { return inspector.channelBox; }
    IconButton& getMidiTrackButton() noexcept { return inspector.midiTrackButton; }
    IconButton& getOutputsButton() noexcept { return inspector.outputsButton; }
    juce::ComboBox& getProgramBox() noexcept { return inspector.programBox; }
    BankField& getBankField() noexcept { return inspector.bankField; }
    juce::Label& getInputHeader() noexcept { return inspector.inputHeader; }
    juce::ComboBox& getInputBox() noexcept { return inspector.inputBox; }
    juce::Label& getOutputHeader() noexcept { return inspector.outputHeader; }
    juce::ComboBox& getOutputBox() noexcept { return inspector.outputBox; }
    juce::Label& getInsertsHeader() noexcept { return inspector.insertsHeader; }
    // The index is clamped into 0 to numInsertSlots - 1 before the lookup: -1 gives slot 0, and
    // numInsertSlots gives the last slot. A wrong index in a test therefore yields another slot,
    // not a failure.
    InsertSlot& getInsertSlot (int index) noexcept
    {
        return inspector.slots[(size_t)juce::jlimit (0, Inspector::numInsertSlots - 1, index)];
    }
    juce::Label& getBakeLabel() noexcept { return inspector.bakeLabel; }
    IconButton& getBakeTrackButton() noexcept { return inspector.bakeTrackButton; }
    IconButton& getBakeInsertsButton() noexcept { return inspector.bakeInsertsButton; }
    IconButton& getUnbakeButton() noexcept { return inspector.unbakeButton; }
    juce::Label& getSendsHeader() noexcept { return inspector.sendsHeader; }
    int getNumSendRows() const noexcept { return (int)inspector.sendRows.size(); }
    // Not clamped as getInsertSlot() is: the index must lie from 0 to getNumSendRows() - 1, so a
    // test checks the count first. With two rows, 0 and 1 are valid.
    SendRow& getSendRow (int index) noexcept { return *inspector.sendRows[(size_t)index]; }
    juce::Slider& getPanSlider() noexcept { return inspector.pan; }
    juce::Slider& getTrimKnob() noexcept { return inspector.trim; }
    juce::TextButton& getPhaseButton() noexcept { return inspector.phase; }
    juce::Slider& getVolumeFader() noexcept { return inspector.volume; }
    LevelMeter& getLevelMeter() noexcept { return inspector.meter; }
    juce::TextButton& getRecordButton() noexcept { return inspector.recordButton; }
    juce::TextButton& getMuteButton() noexcept { return inspector.muteButton; }
    juce::TextButton& getSoloButton() noexcept { return inspector.soloButton; }
    // Returns a copy, so a test that watches for a change has to read it before and after.
    int getBakeMarkCount() const noexcept { return inspector.bakeMarks; }

private:
    Inspector& inspector;
};

/** Found by argument lookup, so that a test writes `probe (panel)`. */
inline InspectorProbe probe (Inspector& inspector) { return InspectorProbe (inspector); }
} // namespace nq::ui
