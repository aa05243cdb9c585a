/*
 * Draws a vertical list of drum rows and turns a click into the clicked row's note number. setRows
 * stores the list and sizes the component from it. paint and mouseDown then work from that same
 * list and the shared row height, so the row drawn at a y is the row a click there finds.
 */
#include "nq/ui/editors/DrumNames.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/plugins/i18n/NoteName.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

void DrumNames::setRows (std::vector<DrumRow> newRows)
{
    rows = std::move (newRows);
    setSize (columnWidth, std::max (drumRowHeight, drumRowHeight * (int)rows.size()));
    setTooltip (TRANS ("Click plays the instrument"));
    repaint();
}

void DrumNames::mouseDown (const juce::MouseEvent& e)
{
    // At y 50 with three rows the index is 50 / 22 = 2. With no rows the column is still 22 px
    // high, but drumRowAt returns nothing, so rows is not indexed.
    if (const auto row = drumRowAt (e.getPosition().y, (int)rows.size()); row && onNameClicked)
        onNameClicked (rows[(size_t)*row].note);
}

void DrumNames::paint (juce::Graphics& g)
{
    const int width = getWidth();
    g.fillAll (theme::backgroundPanel);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const int y = drumRowHeight * (int)i;
        g.setColour (row.inMap ? theme::textPrimary : theme::textSecondary);
        g.setFont (juce::Font (12.0f));
        if (row.sampleName.isEmpty())
        {
            g.drawText (row.name, juce::Rectangle<int> (6, y, width - 40, drumRowHeight),
                        juce::Justification::centredLeft, true);
        }
        else
        {
            // The name gets the top 14 px and the sample name the 11 px from y + 11, which end
            // exactly at the row's 22 px.
            g.drawText (row.name, juce::Rectangle<int> (6, y, width - 40, 14), juce::Justification::centredLeft, true);
            g.setColour (theme::accent);
            g.setFont (juce::Font (9.0f));
            g.drawText (row.sampleName, juce::Rectangle<int> (6, y + 11, width - 40, 11),
                        juce::Justification::centredLeft, true);
        }

        g.setColour (theme::textSecondary);
        g.setFont (juce::Font (10.0f));
        g.drawText (plugins::i18n::noteName (row.note), juce::Rectangle<int> (width - 36, y, 32, drumRowHeight),
                    juce::Justification::centredRight, true);

        // Testing i + 1 first keeps the last row from reading past the end.
        if (i + 1 < rows.size() && rows[i + 1].group != row.group)
        {
            g.setColour (theme::borderStrong);
            g.drawHorizontalLine (drumRowHeight * (int)(i + 1), 0.0f, (float)width);
        }
    }

    g.setColour (theme::borderStrong);
    g.drawVerticalLine (width - 1, 0.0f, (float)getHeight());
}
} // namespace nq::ui
