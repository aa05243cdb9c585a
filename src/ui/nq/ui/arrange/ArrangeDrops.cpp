/*
 * Turns dragged or chosen files into clips on tracks. While a drag hovers, previewFor maps the
 * mouse to a row and a time, and setPreview stores the result for the view to paint. importFiles
 * calls the same previewFor, so a drop follows the same row and snapping rules. It splits the
 * files into items, settles the tempo question, then walks down the rows, reusing tracks that fit
 * and creating the others. A tempo question ends the call early, and the answer starts the import
 * again from the beginning.
 */
#include "nq/ui/arrange/ArrangeDrops.h"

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
// `extensions` is a semicolon-separated list. The file need not exist, and the path is taken as it
// stands, without the File constructor's demand for an absolute one.
bool hasExtension (const juce::String& path, const char* extensions)
{
    return juce::File::createFileWithoutCheckingPath (path).hasFileExtension (extensions);
}

// Audio goes on audio tracks only; the other kind also accepts external MIDI tracks, since they
// take MIDI clips as well.
bool fitsKind (services::TrackKind trackKind, ArrangeDrops::DropKind kind)
{
    if (kind == ArrangeDrops::DropKind::audio)
        return trackKind == services::TrackKind::audio;

    return trackKind == services::TrackKind::instrument || trackKind == services::TrackKind::externalMidi;
}

/** One clip to make: an audio file, or one track of a MIDI file. */
struct ImportItem
{
    juce::File file;
    // -1 marks an audio file. From 0 up it is the track inside the MIDI file, and the import tells
    // the two kinds apart by this sign.
    int midiTrack = -1;
};

// Marks a drag description that carries file paths; one without it yields no files.
const char* const mediaPrefix = "nq-media:";
} // namespace

// Stores references and calls nothing on the view, which is still being constructed when it
// creates this object.
ArrangeDrops::ArrangeDrops (ArrangeView& owner, const ArrangeView::Services& services, const juce::Component& rows)
    : view (owner), trackService (services.trackService), clipService (services.clipService),
      transportService (services.transportService), timelineService (services.timelineService),
      signatureService (services.signatureService), rowsContainer (rows)
{
}

juce::String ArrangeDrops::importPatterns()
{
    // Puts "*." before each extension, so "wav;mid" would become "*.wav;*.mid".
    juce::StringArray patterns;
    for (const auto& extension :
         juce::StringArray::fromTokens (juce::String (audioExtensions) + ";" + midiExtensions, ";", {}))
        patterns.add ("*." + extension);
    return patterns.joinIntoString (";");
}

bool ArrangeDrops::isAudioFile (const juce::String& path)
{
    // File::hasFileExtension compares without regard to case.
    return hasExtension (path, audioExtensions);
}

bool ArrangeDrops::isMidiFile (const juce::String& path) { return hasExtension (path, midiExtensions); }

bool ArrangeDrops::isImportableFile (const juce::String& path) { return isAudioFile (path) || isMidiFile (path); }

juce::StringArray ArrangeDrops::filesFromDragDescription (const juce::var& description)
{
    const auto text = description.toString();

    if (!text.startsWith (mediaPrefix))
        return {};

    juce::StringArray paths;

    // One path per line. Trimming only serves the test for blank lines; the path itself is added
    // untouched, so spaces in file names survive.
    for (const auto& line : juce::StringArray::fromLines (text.fromFirstOccurrenceOf (mediaPrefix, false, false)))
        if (!line.trim().isEmpty())
            paths.add (line);

    return paths;
}

//==============================================================================
void ArrangeDrops::hoverFiles (const juce::StringArray& files, int x, int y)
{
    // The first path alone decides the kind for the whole drag, also when the files are mixed.
    const bool midi = !files.isEmpty() && isMidiFile (files[0]);
    auto next = previewFor (x, y, midi ? DropKind::instrument : DropKind::audio);

    // Over a fitting row the label stays as previewFor left it; the text for new tracks depends on
    // the kind, which the preview does not carry.
    if (next.rowIndex < 0)
        next.label = midi ? TRANS ("New instrument track") : TRANS ("New audio track");

    setPreview (std::move (next));
}

void ArrangeDrops::hoverItem (int x, int y) { setPreview (previewFor (x, y, DropKind::audio)); }

void ArrangeDrops::setPreview (std::optional<DropPreview> next)
{
    preview = std::move (next);
    view.repaint();
}

//==============================================================================
ArrangeDrops::DropPreview ArrangeDrops::previewFor (int x, int y, DropKind kind) const
{
    const auto& settings = view.getSettings();
    const auto& trackRows = view.getTrackRows();
    DropPreview found;
    // Over the header column x counts as the left edge of the lanes.
    auto seconds = settings.mapping.xToSeconds ((double)std::max (x - ArrangeView::headerWidth, 0));

    // The negated test turns NaN into 0 as well.
    if (!(seconds > 0.0))
        seconds = 0.0;

    found.seconds = settings.snapEnabled ? timelineService.snapSeconds (seconds, settings.grid) : seconds;

    // The rows scroll inside their container, so the view's y has to be converted before it is
    // compared with a header's position.
    const auto point = rowsContainer.getLocalPoint (&view, juce::Point<int> (x, y));
    const auto tracks = view.displayedTracks();

    // Index j stands for the same track in both lists. Both sizes are checked, because the rows
    // can briefly differ from the track list until they are rebuilt.
    for (size_t j = 0; j < trackRows.size() && (int)j < tracks.size(); ++j)
    {
        const auto& row = trackRows[j];
        const int top = row.header->getY();
        int height = row.header->getHeight();

        // Open automation rows belong to their track: a drop on one of them lands on the track
        // above.
        if (row.automationShown)
            height += ArrangeView::automationRowHeight * (int)row.automationRows.size();

        // A row of the wrong kind is passed over, which leaves rowIndex unset and so leads to a
        // new track.
        if (point.y >= top && point.y < top + height && fitsKind (trackService.getKind (*tracks[(int)j]), kind))
        {
            found.rowIndex = (int)j;
            break;
        }
    }

    return found;
}

void ArrangeDrops::importFilesAtPlayhead (const juce::StringArray& paths, int belowRowsY)
{
    const auto& mapping = view.getSettings().mapping;
    // Expresses the play position as a view x, so the import takes the same path as a drop and is
    // snapped like one. The selected row's centre serves as y in the same way.
    const int x = ArrangeView::headerWidth + mapping.secondsToX (transportService.getPositionSeconds());
    auto* selectedTrack = view.getSelectedTrack();
    int y = belowRowsY;

    for (const auto& row : view.getTrackRows())
        if (selectedTrack != nullptr && row.track == selectedTrack)
            y = view.getLocalArea (&rowsContainer, row.header->getBounds()).getCentreY();

    importFiles (paths, x, y, MidiTempo::Ask);
}

void ArrangeDrops::importFiles (const juce::StringArray& paths, int x, int y, MidiTempo tempoMode)
{
    std::vector<ImportItem> items;

    for (const auto& path : paths)
    {
        const juce::File file (path);

        // A MIDI file gives one item per track. The minimum of 1 keeps a file with no counted
        // tracks in the list, so that its import is still attempted.
        if (isAudioFile (path))
            items.push_back ({ file, -1 });
        else if (isMidiFile (path))
            for (int track = 0, count = std::max (services::ClipService::countMidiTracks (file), 1); track < count;
                 ++track)
                items.push_back ({ file, track });
    }

    if (items.empty())
        return;

    const bool firstIsMidi = items.front().midiTrack >= 0;
    // One landing serves all items: they start at the same time, and the first item's kind picks
    // the row.
    const auto landing = previewFor (x, y, firstIsMidi ? DropKind::instrument : DropKind::audio);
    const auto time = landing.seconds;
    // Only the first MIDI file's tempo is considered, wherever it stands in the list.
    const auto firstMidi =
        std::find_if (items.begin(), items.end(), [] (const ImportItem& item) { return item.midiTrack >= 0; });

    if (tempoMode != MidiTempo::KeepProjectTempo && firstMidi != items.end() &&
        signatureService.midiFileTempoDiffers (firstMidi->file, time))
    {
        // Nothing has been created yet, so returning here leaves the project untouched until the
        // answer. The answer never maps to Ask, so the question is not repeated. Without a handler
        // the import goes on in the project's tempo.
        if (tempoMode == MidiTempo::Ask && view.onAskMidiTempo)
        {
            const auto tempi = services::SignatureService::readMidiFileTempo (firstMidi->file);
            // 120 is the tempo MIDI assumes when a file names none.
            const double bpm = tempi.isEmpty() ? 120.0 : tempi.getFirst().bpm;
            // The view may be closed before the answer arrives; the safe pointer then turns it
            // into nothing.
            juce::Component::SafePointer<ArrangeView> safe (&view);
            view.onAskMidiTempo (firstMidi->file.getFileName(), bpm,
                                 [safe, paths, x, y] (bool useFileTempo)
                                 {
                                     if (safe != nullptr)
                                         safe->importFiles (paths, x, y, midiTempoForAnswer (useFileTempo));
                                 });
            return;
        }

        // Runs before the clips are made. A failure is reported, but the import continues.
        if (tempoMode == MidiTempo::UseFileTempo)
            if (const auto applied = signatureService.applyMidiFileTempo (firstMidi->file, time); !applied)
                view.reportError (applied.error());
    }

    // The row to try for the next item. Three audio files dropped on row 2 go to rows 2, 3 and 4
    // as long as those are audio tracks.
    int k = landing.rowIndex;
    bool first = true;
    juce::StringArray notices;

    for (const auto& item : items)
    {
        const bool midi = item.midiTrack >= 0;
        // Read again for each item, because the previous one may have added a track.
        const auto tracks = view.displayedTracks();
        const bool fits = k >= 0 && k < tracks.size() &&
                          fitsKind (trackService.getKind (*tracks[k]), midi ? DropKind::instrument : DropKind::audio);
        te::AudioTrack* target = nullptr;

        if (fits && (first || k > landing.rowIndex))
        {
            target = tracks[k];
        }
        else
        {
            auto name = item.file.getFileNameWithoutExtension();

            // The first track keeps the plain file name; index 1 becomes "name 2".
            if (item.midiTrack >= 1)
                name << " " << (item.midiTrack + 1);

            if (!midi)
            {
                const auto created = trackService.createAudioTrack (name, 2);

                if (!created)
                {
                    view.reportError (created.error());
                    return;
                }

                target = *created;
            }
            else
            {
                // A missing handler and a null result are treated alike: the import stops, and
                // clips made by earlier items stay.
                target = view.onCreateInstrumentTrack ? view.onCreateInstrumentTrack (name) : nullptr;

                if (target == nullptr)
                {
                    view.reportError ({ core::ErrorCode::failed,
                                        TRANS ("MIDI file: no instrument track it fits on.").toStdString() });
                    return;
                }
            }

            // The new track is taken to be the last displayed one, so the next item finds no row
            // after it and gets a new track too.
            k = view.displayedTracks().size() - 1;
        }

        first = false;
        // An import never hides a clip already on the track: it goes to the next free place.
        constexpr auto placement = services::ClipService::ImportPlacement::clearOfClips;
        const auto imported =
            midi ? clipService.importMidiFile (*target, item.file, time, item.midiTrack, placement, &notices)
                 : clipService.importAudioFile (*target, item.file, time, placement, &notices);

        // One failed item does not stop the others.
        if (!imported)
            view.reportError (imported.error());

        view.selectTrack (target);
        ++k;
    }

    if (!notices.isEmpty())
        view.reportNotice (notices.joinIntoString ("\n"));
}
} // namespace nq::ui
