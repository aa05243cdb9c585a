/*
 * Gives tests direct access to a sample editor's internal state by forwarding each call to the
 * editor it was built on. It keeps no copy of its own, so a probe made before an edit reports the
 * values after it. Objects such as the modes, buttons and ruler come back as references, through
 * which a test can change the editor as well as inspect it.
 */
#pragma once

#include "nq/ui/editors/SampleEditor.h"

namespace nq::ui
{
/** The tests' view into a sample editor: its controls, the state it keeps and its two modes,
    none of which the editor's owner needs. */
class SampleEditorProbe
{
public:
    // The editor is held by reference and must outlive the probe.
    explicit SampleEditorProbe (SampleEditor& e) : editor (e) {}

    static constexpr int numEditButtons = SampleEditor::numEditButtons;

    SampleWarpMode& warp() noexcept { return editor.warp; }
    SamplePitchMode& pitch() noexcept { return editor.pitch; }

    SampleEditor::Mode getMode() const noexcept { return editor.mode; }
    // This refers to the editor's own optional, so its content can change under a caller who keeps
    // the reference; copy it to compare before and after.
    const std::optional<services::ClipInfo>& getClip() const noexcept { return editor.clip; }
    const juce::String& getClipId() const noexcept { return editor.clipId; }
    TimeMapping getViewMapping() const noexcept { return editor.getViewMapping(); }
    double getViewStart() const noexcept { return editor.viewStart; }
    double getViewLength() const noexcept { return editor.viewLength; }
    bool hasWaveform() const { return editor.hasWaveform(); }
    bool hasRangeSelection() const noexcept { return editor.hasSelection; }
    double getSelectionStart() const noexcept { return editor.selectionStart; }
    double getSelectionEnd() const noexcept { return editor.selectionEnd; }
    std::optional<double> getPlayheadClipSeconds() const noexcept { return editor.playheadClipSeconds; }

    // The index is not checked here: it counts from 0, and a negative one would turn into a huge
    // position in the cast.
    IconButton& getEditButton (int index) noexcept { return *editor.editButtons[(size_t)index]; }
    IconButton& getAmplifyButton() noexcept { return editor.amplifyButton; }
    IconButton& getZoomInButton() noexcept { return editor.zoomInButton; }
    juce::Label& getInfoLabel() noexcept { return editor.infoLabel; }
    EditorRuler& getRuler() noexcept { return editor.ruler; }

private:
    SampleEditor& editor;
};
} // namespace nq::ui
