/*
 * Turns files dragged or handed to the view into clips on its tracks. While a drag hovers, each
 * move works out a landing row and time from the pointer and keeps them as the preview to be
 * painted; leaving or dropping clears it. A drop does not read that stored preview: it passes the
 * raw point to the import, which works out the landing spot afresh. Drags from inside the program
 * carry their paths as text, which is unpacked into a path list first, so both sorts of drag end
 * in the same import.
 */
#include "nq/ui/arrange/ArrangeView.h"

#include "nq/services/clips/ClipService.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/ui/lanes/TrackHeader.h"
#include "nq/ui/lanes/TrackLane.h"

#include <algorithm>
#include <cmath>

namespace nq::ui
{
namespace
{
bool hasExtension (const juce::String& path, const char* extensions)
{
    // Builds the file object without checking the path, since a drag description can hold text
    // that is not a full path and only the ending matters here. The extensions are one list
    // separated by semicolons.
    return juce::File::createFileWithoutCheckingPath (path).hasFileExtension (extensions);
}

// Decides whether a clip can go on an existing track. Audio fits audio tracks only; MIDI fits
// instrument and external MIDI tracks. Other track kinds accept neither, so a drop on them makes a
// new track.
bool fitsKind (services::TrackKind trackKind, ArrangeView::DropKind kind)
{
    if (kind == ArrangeView::DropKind::audio)
        return trackKind == services::TrackKind::audio;

    return trackKind == services::TrackKind::instrument || trackKind == services::TrackKind::externalMidi;
}

/** One clip to make: an audio file, or one track of a MIDI file. */
struct ImportItem
{
    juce::File file;
    // Zero-based track within the MIDI file; -1 marks an audio file, and the import tells the two
    // apart by this sign alone.
    int midiTrack = -1;
};

const char* const mediaPrefix = "nq-media:";
} // namespace

bool ArrangeView::isAudioFile (const juce::String& path)
{
    // File::hasFileExtension compares without regard to case.
    return hasExtension (path, "wav;aif;aiff;flac;ogg;mp3");
}

bool ArrangeView::isMidiFile (const juce::String& path)
{
    return hasExtension (path, "mid;midi");
}

bool ArrangeView::isImportableFile (const juce::String& path)
{
    return isAudioFile (path) || isMidiFile (path);
}

// Unpacks the text of an internal drag: the prefix, then one path per line. For example
// "nq-media:/a.wav", an empty line and "/b.mid" give two paths. Text without the prefix gives an
// empty list, which makes the view refuse the drag.
juce::StringArray ArrangeView::filesFromDragDescription (const juce::var& description)
{
    const auto text = description.toString();

    if (!text.startsWith (mediaPrefix))
        return {};

    juce::StringArray paths;

    for (const auto& line : juce::StringArray::fromLines (text.fromFirstOccurrenceOf (mediaPrefix, false, false)))
        if (!line.trim().isEmpty())
            paths.add (line);

    return paths;
}

//==============================================================================
bool ArrangeView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One usable file is enough to accept the drag; the import skips the others. An empty list is
    // refused.
    return std::any_of (files.begin(), files.end(), [] (const juce::String& path)
                        { return isImportableFile (path); });
}

void ArrangeView::updateFileDragPreview (const juce::StringArray& files, int x, int y)
{
    // The first file alone picks the kind of row looked for, also when the drag mixes audio and
    // MIDI.
    const bool midi = !files.isEmpty() && isMidiFile (files[0]);
    dropPreview = previewFor (x, y, midi ? DropKind::instrument : DropKind::audio);

    if (dropPreview->rowIndex < 0)
        dropPreview->label = midi ? TRANS ("New instrument track") : TRANS ("New audio track");

    repaint();
}

void ArrangeView::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    updateFileDragPreview (files, x, y);
}

void ArrangeView::fileDragMove (const juce::StringArray& files, int x, int y)
{
    updateFileDragPreview (files, x, y);
}

void ArrangeView::fileDragExit (const juce::StringArray&)
{
    dropPreview.reset();
    repaint();
}

void ArrangeView::filesDropped (const juce::StringArray& files, int x, int y)
{
    // Cleared before the import, which may return early to wait for the tempo answer; the hover
    // mark must not stay on screen meanwhile.
    dropPreview.reset();
    repaint();
    importFiles (files, x, y, MidiTempo::Ask);
}

bool ArrangeView::isInterestedInDragSource (const SourceDetails& details)
{
    return isInterestedInFileDrag (filesFromDragDescription (details.description));
}

void ArrangeView::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void ArrangeView::itemDragMove (const SourceDetails& details)
{
    dropPreview = previewFor (details.localPosition.x, details.localPosition.y, DropKind::audio);
    repaint();
}

void ArrangeView::itemDragExit (const SourceDetails&)
{
    dropPreview.reset();
    repaint();
}

void ArrangeView::itemDropped (const SourceDetails& details)
{
    dropPreview.reset();
    repaint();
    importFiles (filesFromDragDescription (details.description), details.localPosition.x, details.localPosition.y,
                 MidiTempo::Ask);
}

//==============================================================================
ArrangeView::DropPreview ArrangeView::previewFor (int x, int y, DropKind kind) const
{
    DropPreview preview;
    // The header column is not part of the time line, so a point over it counts as lane x 0.
    auto seconds = settings.mapping.xToSeconds ((double)std::max (x - headerWidth, 0));

    // Written as a negated test so that a NaN becomes 0 too, as well as negative times.
    if (!(seconds > 0.0))
        seconds = 0.0;

    preview.seconds = settings.snapEnabled ? timelineService.snapSeconds (seconds, settings.grid) : seconds;

    // Row bounds are in the container's coordinates, which move with vertical scrolling, so the
    // point has to be converted before comparing.
    const auto point = rowsContainer.getLocalPoint (this, juce::Point<int> (x, y));
    const auto tracks = displayedTracks();

    for (size_t j = 0; j < trackRows.size() && (int)j < tracks.size(); ++j)
    {
        const auto& row = trackRows[j];
        const int top = row.header->getY();
        int height = row.header->getHeight();

        // Shown automation rows belong to their track's drop area: a header 72 high with two of
        // them covers 192.
        if (row.automationShown)
            height += automationRowHeight * (int)row.automationRows.size();

        if (point.y >= top && point.y < top + height && fitsKind (trackService.getKind (*tracks[(int)j]), kind))
        {
            preview.rowIndex = (int)j;
            break;
        }
    }

    return preview;
}

void ArrangeView::importFilesAtPlayhead (const juce::StringArray& paths)
{
    const auto& mapping = settings.mapping;
    // Expresses the playhead as a view x, as if the files were dropped there, so the usual
    // snapping applies to it as well.
    const int x = headerWidth + mapping.secondsToX (transportService.getPositionSeconds());
    int y = viewport.getBottom() + 1;

    for (const auto& row : trackRows)
        if (selectedTrack != nullptr && row.track == selectedTrack)
            y = getLocalArea (&rowsContainer, row.header->getBounds()).getCentreY();

    importFiles (paths, x, y, MidiTempo::Ask);
}

void ArrangeView::importFiles (const juce::StringArray& paths, int x, int y, MidiTempo tempoMode)
{
    std::vector<ImportItem> items;

    // Flattens the paths into one item per clip. A MIDI file gives one item per track and at least
    // one even when the count is 0, so it still reaches the import call. Other files drop out
    // here.
    for (const auto& path : paths)
    {
        const juce::File file (path);

        if (isAudioFile (path))
            items.push_back ({ file, -1 });
        else if (isMidiFile (path))
            for (int track = 0, count = std::max (services::ClipService::countMidiTracks (file), 1); track < count; ++track)
                items.push_back ({ file, track });
    }

    if (items.empty())
        return;

    const bool firstIsMidi = items.front().midiTrack >= 0;
    const auto preview = previewFor (x, y, firstIsMidi ? DropKind::instrument : DropKind::audio);
    const auto time = preview.seconds;
    const auto firstMidi = std::find_if (items.begin(), items.end(), [] (const ImportItem& item)
                                         { return item.midiTrack >= 0; });

    // The tempo is settled before any track or clip is made, and only the first MIDI file is
    // consulted. In Ask mode without a callback neither branch below runs, so the project's tempo
    // stays.
    if (tempoMode != MidiTempo::KeepProjectTempo && firstMidi != items.end() && signatureService.midiFileTempoDiffers (firstMidi->file, time))
    {
        if (tempoMode == MidiTempo::Ask && onAskMidiTempo)
        {
            const auto tempi = services::SignatureService::readMidiFileTempo (firstMidi->file);
            const double bpm = tempi.isEmpty() ? 120.0 : tempi.getFirst().bpm;
            // The reply may come after the view is gone; the safe pointer then turns it into a
            // no-op.
            juce::Component::SafePointer<ArrangeView> safe (this);
            onAskMidiTempo (firstMidi->file.getFileName(), bpm,
                            [safe, paths, x, y] (bool useFileTempo)
                            {
                                // Starts the whole import again from the paths and the point.
                                // Nothing was created the first time, so nothing is doubled.
                                if (safe != nullptr)
                                    safe->importFiles (paths, x, y, midiTempoForAnswer (useFileTempo));
                            });
            return;
        }

        if (tempoMode == MidiTempo::UseFileTempo)
            if (const auto applied = signatureService.applyMidiFileTempo (firstMidi->file, time); !applied)
                reportError (applied.error());
    }

    int k = preview.rowIndex;
    bool first = true;

    // All items start at the same time, stacked on successive rows from the drop row down. With
    // six tracks and three audio files dropped on row 2, they take rows 2, 3 and 4 if those are
    // audio tracks; if row 3 is not, the second and third files get new tracks.
    for (const auto& item : items)
    {
        const bool midi = item.midiTrack >= 0;
        // Fetched again for each item, because the previous one may have added a track.
        const auto tracks = displayedTracks();
        const bool fits = k >= 0 && k < tracks.size() && fitsKind (trackService.getKind (*tracks[k]), midi ? DropKind::instrument : DropKind::audio);
        te::AudioTrack* target = nullptr;

        if (fits && (first || k > preview.rowIndex))
        {
            target = tracks[k];
        }
        else
        {
            auto name = item.file.getFileNameWithoutExtension();

            // The file's first track keeps the plain file name; the next ones are numbered from 2,
            // as in "Song" and "Song 2".
            if (item.midiTrack >= 1)
                name << " " << (item.midiTrack + 1);

            if (!midi)
            {
                const auto created = trackService.createAudioTrack (name, 2);

                if (!created)
                {
                    reportError (created.error());
                    // Without a track there is nowhere to put the clip, so the remaining items are
                    // given up; clips already made stay.
                    return;
                }

                target = *created;
            }
            else
            {
                target = onCreateInstrumentTrack ? onCreateInstrumentTrack (name) : nullptr;

                if (target == nullptr)
                {
                    reportError ({ core::ErrorCode::failed, TRANS ("MIDI file: no instrument track it fits on.").toStdString() });
                    return;
                }
            }

            // Moves on to the last displayed track. With seven shown, k becomes 6 and the
            // increment below makes it 7, past the end, so the next item gets a new track too.
            k = displayedTracks().size() - 1;
        }

        first = false;
        const auto imported = midi ? clipService.importMidiFile (*target, item.file, time, item.midiTrack)
                                   : clipService.importAudioFile (*target, item.file, time);

        // Unlike a failed track creation, a failed clip is only reported and the loop goes on with
        // the next item.
        if (!imported)
            reportError (imported.error());

        selectTrack (target);
        ++k;
    }
}
} // namespace nq::ui
