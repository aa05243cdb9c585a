/*
 * Draws the articulations of a clip's notes as bars in a row grid and turns a click into a request
 * to the owner. The owner pushes in map, clip, selection, zoom, scroll and header width; each
 * setter stores its value and repaints. Painting and hit testing share one beat mapping, so a bar
 * and its clickable span start at the same place. The click handler leaves the clip as it is, and
 * a change shows once the owner passes in a new one.
 */
#include "nq/ui/editors/ArticulationLane.h"

#include "nq/plugins/ui/Theme.h"

#include <algorithm>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

ArticulationLane::ArticulationLane()
{
    setTooltip (
        TRANS ("Articulations: clicking in a row above a note sets that articulation (for all selected notes if "
               "there is a selection), clicking again removes it"));
}

void ArticulationLane::setMap (std::optional<engine::ExpressionMap> newMap)
{
    map = std::move (newMap);
    repaint();
}

void ArticulationLane::setClip (std::optional<services::MidiClipInfo> newClip)
{
    clip = std::move (newClip);
    repaint();
}

void ArticulationLane::setSelectedNotes (std::vector<int> indices)
{
    // These are the notes' own index values, compared with note.index, not positions in the clip's
    // note list.
    selectedNotes = std::move (indices);
    repaint();
}

void ArticulationLane::setPixelsPerBeat (double ppb)
{
    pixelsPerBeat = ppb;
    repaint();
}

void ArticulationLane::setScrollX (int x)
{
    scrollX = x;
    repaint();
}

void ArticulationLane::setHeaderWidth (int width)
{
    headerWidth = width;
    repaint();
}

int ArticulationLane::getPreferredHeight() const
{
    if (!map || map->articulations.empty())
        return 0;
    // Three articulations give 3 * 14 + 2 = 44 px.
    return rowHeight * (int)map->articulations.size() + 2;
}

float ArticulationLane::xForBeats (double beats) const { return (float)getBeatMapping().beatsToExactX (beats); }

float ArticulationLane::barWidth (double lengthBeats, double ppb)
{
    // At 40 px per beat a quarter beat is 9 px wide, and a 0.05 beat note would get 1 px and is
    // raised to 3. The missing pixel keeps adjoining notes apart.
    const auto w = (float)(lengthBeats * ppb - 1.0);
    return w > 3.0f ? w : 3.0f;
}

void ArticulationLane::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    if (!map || map->articulations.empty())
        return;

    const int w = getWidth();
    const int h = getHeight();
    const auto rows = (int)map->articulations.size();

    {
        // The clip holds for this block only: bars scrolled to the left cannot run into the
        // header, and the header can be painted once the old clip region is back.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (headerWidth, 0, std::max (0, w - headerWidth), h);

        for (int j = 0; j < rows; ++j)
        {
            const auto& articulation = map->articulations[(size_t)j];
            g.setColour (theme::borderSubtle.withAlpha (0.5f));
            g.drawHorizontalLine (rowHeight * j + rowHeight, (float)headerWidth, (float)w);

            if (!clip)
                continue;

            for (const auto& note : clip->notes)
            {
                // A note whose id matches no row of the map gets no bar at all.
                if (note.articulation != articulation.id)
                    continue;
                const bool selected =
                    std::find (selectedNotes.begin(), selectedNotes.end(), note.index) != selectedNotes.end();
                const auto base = selected ? theme::accent.brighter (0.3f) : theme::accent;
                g.setColour (base.withAlpha (0.85f));
                g.fillRoundedRectangle (xForBeats (note.startBeats), (float)(rowHeight * j + 2),
                                        barWidth (note.lengthBeats, pixelsPerBeat), 10.0f, 2.0f);
            }
        }
    }

    g.setColour (theme::backgroundElevated);
    g.fillRect (0, 0, headerWidth, h);
    g.setFont (9.0f);
    g.setColour (theme::textSecondary);

    for (int j = 0; j < rows; ++j)
    {
        const auto& articulation = map->articulations[(size_t)j];
        const auto text =
            articulation.symbol.isNotEmpty() ? articulation.symbol + " " + articulation.name : articulation.name;
        g.drawText (text, 3, rowHeight * j, headerWidth - 4, rowHeight, juce::Justification::centredLeft, true);
    }
}

void ArticulationLane::mouseDown (const juce::MouseEvent& e)
{
    if (!map || map->articulations.empty() || !clip || e.x < headerWidth)
        return;

    // Integer division rounds towards zero, so a y of -5 would also give row 0; hence the separate
    // test for negative y. The upper test catches the 2 px below the last row.
    const auto row = e.y / rowHeight;
    if (e.y < 0 || row >= (int)map->articulations.size())
        return;

    const auto& articulationId = map->articulations[(size_t)row].id;
    const auto beat = getBeatMapping().xToBeats (e.x);
    // The end is exclusive, so at the seam of two adjoining notes the later one is hit. Where
    // notes overlap, the first in the clip's list wins.
    const auto hit = std::find_if (clip->notes.begin(), clip->notes.end(),
                                   [beat] (const services::EditableNote& n)
                                   { return n.startBeats <= beat && beat < n.startBeats + n.lengthBeats; });
    if (hit == clip->notes.end())
        return;

    const bool hitSelected = std::find (selectedNotes.begin(), selectedNotes.end(), hit->index) != selectedNotes.end();
    // A note outside the selection is changed alone, and the selection stays as it is.
    const auto targets = hitSelected ? selectedNotes : std::vector<int> { hit->index };

    // A mixed selection is first brought to the clicked articulation; only the next click removes
    // it. An index the clip does not hold counts as not carrying it.
    const bool allCarryIt = std::all_of (targets.begin(), targets.end(),
                                         [&] (int index)
                                         {
                                             for (const auto& n : clip->notes)
                                                 if (n.index == index)
                                                     return n.articulation == articulationId;
                                             return false;
                                         });

    // Both arguments are copies, so the owner may call setMap, setClip or setSelectedNotes from
    // within the callback.
    if (onSetArticulation)
        onSetArticulation (targets, allCarryIt ? juce::String() : articulationId);
}
} // namespace nq::ui
