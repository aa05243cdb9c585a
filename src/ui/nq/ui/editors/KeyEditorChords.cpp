// The key editor's chord tools, step input and expression-map box.
#include "nq/ui/editors/KeyEditor.h"

#include "nq/services/midi/ExpressionMapService.h"
#include "nq/services/midi/StepInputService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/timeline/TransportService.h"

#include <cmath>
#include <map>

namespace nq::ui
{
namespace
{
// A JUCE combo box reports id 0 when nothing is selected, so real entries start at 1. Entry i of
// expressionMapList gets id i + 2, which keeps id 1 for the "No articulations" entry.
constexpr int noMapId = 1;
constexpr int firstMapId = 2;
} // namespace

// Rounds up to a bar line: with 4-beat bars an end at 6.5 gives ceil (1.625) = 2 bars, so beat 8,
// while an end at exactly 4 stays at 4. barBeats must be above zero.
double KeyEditor::chordStartBeats (double lastNoteEndBeats, double barBeats)
{
    // An end within a hair after a bar line counts as on it.
    return barBeats * std::ceil (lastNoteEndBeats / barBeats - 1e-9);
}

// The playhead counts from the clip's start and snaps to the nearest grid line: 1.3 on a 0.5 grid
// is 2.6 steps, rounded to 3, so beat 1.5. A playhead before the clip, or at or past its end,
// starts the input at beat 0.
double KeyEditor::stepInputStartBeats (double playheadBeats, double lengthBeats, double gridBeats)
{
    if (playheadBeats >= 0.0 && playheadBeats < lengthBeats)
        return std::round (playheadBeats / gridBeats) * gridBeats;
    return 0.0;
}

void KeyEditor::wireChordsAndSteps()
{
    // The grid works from the choice last handed to it, so a change in any of the three boxes has
    // to be pushed.
    auto chordChanged = [this] { grid.setChordChoice (currentChordChoice()); };
    degreeBox.onChange = chordChanged;
    chordTypeBox.onChange = chordChanged;
    inversionBox.onChange = chordChanged;
    chordButton.onClick = [this] { insertChord(); };

    stepButton.onClick = [this] { toggleStepInput(); };
    stepBackButton.onClick = [this]
    {
        if (stepInput != nullptr && stepInput->isActive())
            stepInput->advance (-1);
    };
    restButton.onClick = [this]
    {
        if (stepInput != nullptr && stepInput->isActive())
            stepInput->advance (1);
    };
    // The step buttons and the grid's cursor are updated from this callback alone. The click
    // handlers above only drive the service.
    if (stepInput != nullptr)
        stepInput->onChange = [this] { stepInputChanged(); };

    expressionMapBox.onChange = [this] { expressionMapChosen(); };
    articulationLane.onSetArticulation = [this] (const std::vector<int>& notes, const juce::String& articulationId)
    {
        if (auto result = midiClips.setArticulation (clipId, notes, articulationId); !result)
            reportError (result.error());
    };
}

// Turns box ids into a usable choice even when nothing is selected (id 0): the degree falls back
// to 1, the kind to a triad and the inversion to 0. Inversion ids are one above their value, so id
// 3 means inversion 2.
NoteGrid::ChordChoice KeyEditor::currentChordChoice() const
{
    NoteGrid::ChordChoice choice;
    choice.degree = degreeBox.getSelectedId() <= 0 ? 1 : degreeBox.getSelectedId();
    choice.kind = chordTypeBox.getSelectedId() == 2 ? services::ChordKind::Seventh : services::ChordKind::Triad;
    choice.inversion = std::max (0, inversionBox.getSelectedId() - 1);
    return choice;
}

void KeyEditor::rebuildChordChoices()
{
    // Read before the clear, which drops the selection.
    const auto remembered = degreeBox.getSelectedId() <= 0 ? 1 : degreeBox.getSelectedId();
    degreeBox.clear (juce::dontSendNotification);
    // The degree box is empty at this point, but only the kind is used here, and that comes from
    // the chord type box.
    const auto kind = currentChordChoice().kind;

    for (int degree = 1; degree <= 7; ++degree)
        degreeBox.addItem (services::SignatureService::getDegreeName (key.root, key.scale, degree, kind) + "  " +
                               services::SignatureService::getChordSymbol (key.root, key.scale, degree, kind),
                           degree);

    degreeBox.setSelectedId (remembered, juce::dontSendNotification);
    // The box was refilled without notifications, so chordChanged did not run and the grid is told
    // directly.
    grid.setChordChoice (currentChordChoice());
}

void KeyEditor::insertChord()
{
    if (clipId.isEmpty())
        return;
    const auto clip = midiClips.getClip (clipId);
    if (!clip)
        return;

    // Beats are quarter notes, so the denominator scales them: 6/8 gives 4 / 8 * 6 = 3 beats, 4/4
    // gives 4.
    const auto signature = timeline.getTimeSignature();
    const auto barBeats = 4.0 / signature.denominator * signature.numerator;
    // The latest end counts, not the end of the last note in the list, as a long early note can
    // outlast later ones. A clip without notes leaves 0, which puts the chord at the clip's first
    // beat.
    double end = 0.0;
    for (const auto& note : clip->notes)
        end = std::max (end, note.startBeats + note.lengthBeats);

    const auto choice = currentChordChoice();
    const auto pitches = services::SignatureService::getChordNotes (key.root, key.scale, choice.degree, choice.kind,
                                                                    choice.inversion, 4);
    if (auto result = midiClips.addChord (clipId, std::vector<int> (pitches.begin(), pitches.end()),
                                          chordStartBeats (end, barBeats), barBeats, 100);
        !result)
        reportError (result.error());
}

void KeyEditor::toggleStepInput()
{
    if (stepInput == nullptr || clipId.isEmpty())
        return;

    // An active input is stopped whichever clip it belongs to; a new one is started only by the
    // next press.
    if (stepInput->isActive())
    {
        stepInput->stop();
        return;
    }

    // Song position turned into a position within the clip. It is negative when the playhead
    // stands before the clip, which stepInputStartBeats maps to 0.
    const auto playhead = timeline.secondsToBeats (transport.getPositionSeconds()) - clipStartBeats;
    const auto start = stepInputStartBeats (playhead, clipLengthBeats, currentGridBeats());
    if (auto result = stepInput->start (clipId, start, currentNoteLengthBeats()); !result)
        reportError (result.error());
}

// The service can be active on another clip, so the ids are compared too: the toggle, both extra
// buttons and the cursor show only input that goes into this editor's clip.
void KeyEditor::stepInputChanged()
{
    const bool active = stepInput != nullptr && stepInput->isActive() && stepInput->getClipId() == clipId;
    stepButton.setToggleState (active, juce::dontSendNotification);
    stepBackButton.setVisible (active);
    restButton.setVisible (active);
    grid.setStepCursorBeats (active ? std::optional (stepInput->getPositionBeats()) : std::nullopt);
}

void KeyEditor::refreshExpressionMap()
{
    // Set ahead of the null check, so that the box is also hidden when there is no service.
    expressionMapBox.setVisible (expressionMaps != nullptr && clipId.isNotEmpty());
    if (expressionMaps == nullptr)
        return;

    const auto trackMap = expressionMaps->getMapForTrack (trackId);
    // Kept as a member because the box ids are positions in this very list; expressionMapChosen
    // looks the choice up in it. List and box must be refilled together.
    expressionMapList = expressionMaps->getMaps();

    expressionMapBox.clear (juce::dontSendNotification);
    expressionMapBox.addItem (TRANS ("No articulations"), noMapId);
    for (size_t i = 0; i < expressionMapList.size(); ++i)
        expressionMapBox.addItem (expressionMapList[i].name, (int)i + firstMapId);

    // The fallback, which stays selected when the track has no map or its map is not in the list.
    expressionMapBox.setSelectedId (noMapId, juce::dontSendNotification);
    std::map<juce::String, juce::String> symbols;
    if (trackMap)
    {
        for (size_t i = 0; i < expressionMapList.size(); ++i)
            if (expressionMapList[i].id == trackMap->id)
                expressionMapBox.setSelectedId ((int)i + firstMapId, juce::dontSendNotification);
        for (const auto& articulation : trackMap->articulations)
            symbols[articulation.id] = articulation.symbol; // a repeated id: the later one wins
    }

    // Handed over even when empty, so symbols of a previous map do not linger.
    grid.setArticulationSymbols (std::move (symbols));
    articulationLane.setMap (trackMap);
}

void KeyEditor::expressionMapChosen()
{
    const auto selected = expressionMapBox.getSelectedId();
    const auto position = selected - firstMapId;
    // The range is tested before the list is indexed: id 3 takes entry 1, while id 0, id 1 and an
    // id past the list give an empty map id.
    const auto mapId = selected < firstMapId || position >= (int)expressionMapList.size()
                           ? juce::String()
                           : expressionMapList[(size_t)position].id;

    if (expressionMaps != nullptr && trackId.isNotEmpty())
        if (auto result = expressionMaps->setMapForTrack (trackId, mapId); !result)
            reportError (result.error());

    // Runs after a failure as well, which puts the box back to the map the track really has.
    refreshExpressionMap();
    resized();
}
} // namespace nq::ui
