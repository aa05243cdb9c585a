#pragma once

#include "nq/ui/arrange/ArrangeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace nq::ui
{
/** What the arrangement does with dropped files: which paths a drag from the desktop or the
    media browser carries, where they would land while it hovers (the track row under the mouse
    when it fits the file kind, otherwise new tracks; at the snapped time under the mouse), and
    their import, one undo step per track and clip. It also keeps the view's hover indication,
    which a clip dragged to another row shows too. Works on the view's rows through the view's
    operations. Message thread. */
class ArrangeDrops
{
public:
    using DropPreview = ArrangeView::DropPreview;
    using MidiTempo = ArrangeView::MidiTempo;

    /** The track kinds a drop is for. */
    enum class DropKind
    {
        audio,
        instrument
    };

    /** The answer to the tempo question: true uses the file's tempo, false keeps the project's. */
    static constexpr MidiTempo midiTempoForAnswer (bool useFileTempo) noexcept
    {
        return useFileTempo ? MidiTempo::UseFileTempo : MidiTempo::KeepProjectTempo;
    }

    /** `rowsContainer` is the view's parent of the rows; previews are found in it. */
    ArrangeDrops (ArrangeView&, const ArrangeView::Services&, const juce::Component& rowsContainer);

    /** The extensions of every audio file the engine reads, whatever the kind inside: WAV (also as
        RF64 and Wave64), AIFF and AIFC, Core Audio (CAF), FLAC, Ogg Vorbis and Opus, MP3. */
    static constexpr const char* audioExtensions = "wav;rf64;w64;aif;aiff;aifc;caf;flac;ogg;opus;mp3";
    static constexpr const char* midiExtensions = "mid;midi";
    /** The import dialog's patterns: every audio and MIDI extension that is imported. */
    static juce::String importPatterns();

    static bool isAudioFile (const juce::String& path);
    static bool isMidiFile (const juce::String& path);
    static bool isImportableFile (const juce::String& path);
    static juce::StringArray filesFromDragDescription (const juce::var& description);

    /** Files from the desktop over view x and y: the preview for the first file's kind. */
    void hoverFiles (const juce::StringArray& files, int x, int y);
    /** A media-browser drag over view x and y. */
    void hoverItem (int x, int y);
    /** Sets or clears the hover indication and repaints the view. */
    void setPreview (std::optional<DropPreview>);
    const std::optional<DropPreview>& getPreview() const noexcept { return preview; }

    DropPreview previewFor (int x, int y, DropKind) const;
    void importFiles (const juce::StringArray& paths, int x, int y, MidiTempo);
    /** At the play position, on the selected track's row or, without one, below the rows at
        view y `belowRowsY`. */
    void importFilesAtPlayhead (const juce::StringArray& paths, int belowRowsY);

private:
    ArrangeView& view;
    services::TrackService& trackService;
    services::ClipService& clipService;
    services::TransportService& transportService;
    services::TimelineService& timelineService;
    services::SignatureService& signatureService;
    const juce::Component& rowsContainer;
    std::optional<DropPreview> preview;

    JUCE_DECLARE_NON_COPYABLE (ArrangeDrops)
};
} // namespace nq::ui
