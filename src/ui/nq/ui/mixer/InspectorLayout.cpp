// The inspector's layout: rows from the top, the channel controls from the bottom. Every row
// and gap takes at most what is left, so a tiny panel gives empty parts and nothing negative.

#include "nq/ui/mixer/Inspector.h"

#include <array>

namespace nq::ui
{
namespace
{
/** The three equal columns of the rack row and the record, mute and solo row. */
struct Columns
{
    // Left edge of the row, widths of the first two columns, and the full width. The third column
    // takes the remainder, so rounding leaves no gap on the right.
    int x, c1, c2, total;

    juce::Rectangle<int> column (int index, const juce::Rectangle<int>& row) const
    {
        // Each column is inset by one pixel per side. For x = 8 and a total of 200, c1 and c2 are
        // 66: the columns start at 9, 75 and 141 and are 64, 64 and 66 wide. The index must be 0
        // to 2.
        const int left[] = { x + 1, x + c1 + 1, x + c1 + c2 + 1 };
        const int width[] = { c1 - 2, c2 - 2, total - c1 - c2 - 2 };
        return { left[index], row.getY(), juce::jmax (0, width[index]), row.getHeight() };
    }
};
} // namespace

// Takes its height out of the caller's area, so what follows moves down by itself: one row of 22
// pixels, or two for external MIDI, whose bank field has its own row.
void Inspector::layOutRackRow (juce::Rectangle<int>& area, int x, int width)
{
    const auto c1 = juce::jmin (width / 3, width);
    const Columns columns { x, c1, juce::jmin (width / 3, width - c1), width };
    const auto row = area.removeFromTop (22);
    switch (rackRow)
    {
        case RackRow::externalMidi:
            channelBox.setBounds (columns.column (0, row));
            // Spans the second and third columns, as program names need more room than a channel
            // number.
            programBox.setBounds (x + c1 + 1, row.getY(), juce::jmax (0, width - c1 - 2), row.getHeight());
            bankField.setBounds (area.removeFromTop (22));
            break;
        case RackRow::rackMidi:
            channelBox.setBounds (columns.column (0, row));
            midiTrackButton.setBounds (columns.column (1, row));
            outputsButton.setBounds (columns.column (2, row));
            break;
        case RackRow::rackOutput:
            outputsButton.setBounds (x + 1, row.getY(), juce::jmax (0, width - 2), row.getHeight());
            break;
        case RackRow::none: break;
    }
}

void Inspector::resized()
{
    auto area = getLocalBounds().reduced (8);
    // Kept before anything is cut off, since the rack row and the bottom row compute their columns
    // from the full width.
    const auto x = area.getX();
    const auto width = area.getWidth();

    nameLabel.setBounds (area.removeFromTop (22));
    kindLabel.setBounds (area.removeFromTop (16));
    area.removeFromTop (8);

    // Hidden instrument and rack blocks take no space, so visibility has to be settled before this
    // runs.
    if (instrumentHeader.isVisible())
    {
        instrumentHeader.setBounds (area.removeFromTop (14));
        auto row = area.removeFromTop (22);
        // Cut from the right: replace button at the edge, open button beside it, and the name gets
        // whatever is left.
        replaceInstrumentButton.setBounds (row.removeFromRight (22));
        row.removeFromRight (4);
        openInstrumentButton.setBounds (row.removeFromRight (22));
        instrumentName.setBounds (row);
        area.removeFromTop (8);
    }

    if (rackLabel.isVisible())
    {
        rackLabel.setBounds (area.removeFromTop (14));
        layOutRackRow (area, x, width);
        area.removeFromTop (8);
    }

    inputHeader.setBounds (area.removeFromTop (14));
    inputBox.setBounds (area.removeFromTop (22));
    area.removeFromTop (4);
    outputHeader.setBounds (area.removeFromTop (14));
    outputBox.setBounds (area.removeFromTop (22));
    area.removeFromTop (8);

    insertsHeader.setBounds (area.removeFromTop (14));
    // All slots are placed, filled or not, so the parts below do not jump when an insert is added
    // or removed.
    for (auto& slot : slots)
    {
        slot.setBounds (area.removeFromTop (20));
        area.removeFromTop (2);
    }

    area.removeFromTop (4);
    bakeLabel.setBounds (area.removeFromTop (14));
    {
        // Each button gets what its label needs (German ones are longer) and an equal share of the rest.
        auto row = area.removeFromTop (22);
        const std::array<IconButton*, 3> buttons { &bakeTrackButton, &bakeInsertsButton, &unbakeButton };
        std::array<int, 3> widths {};
        int needed = 0;
        for (size_t i = 0; i < buttons.size(); ++i)
            needed += widths[i] = buttons[i]->getLabelledWidth (row.getHeight());
        // The two gaps of 4 pixels between the three buttons are set aside first.
        const auto room = juce::jmax (0, width - 8);
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            // With 200 pixels of room, labels needing 50, 60 and 40 leave 50 over, so each gains
            // 16: 66, 76 and 56. Labels needing 80, 100 and 70 exceed the room and shrink in
            // proportion to 64, 80 and 56. Rounding down keeps the sum within the room.
            const auto share =
                needed <= room ? widths[i] + (room - needed) / 3 : widths[i] * room / juce::jmax (1, needed);
            buttons[i]->setBounds (row.removeFromLeft (share));
            row.removeFromLeft (4);
        }
    }

    area.removeFromTop (8);
    // Set here and not in refresh() alone, because sendsChanged() also ends in this layout and may
    // have added the first row or removed the last.
    sendsHeader.setVisible (track != nullptr && !sendRows.empty());
    sendsHeader.setBounds (area.removeFromTop (14));
    for (auto& row : sendRows)
    {
        row->setBounds (area.removeFromTop (20));
        area.removeFromTop (2);
    }
    if (!sendRows.empty())
        area.removeFromTop (8);

    const auto c1 = juce::jmin (width / 3, width);
    const Columns columns { x, c1, juce::jmin (width / 3, width - c1), width };
    // Taken from the bottom before the fader area is measured, so these buttons keep their place
    // in a low panel and the fader gives way.
    const auto buttons = area.removeFromBottom (22);
    recordButton.setBounds (columns.column (0, buttons));
    muteButton.setBounds (columns.column (1, buttons));
    soloButton.setBounds (columns.column (2, buttons));
    area.removeFromBottom (4);

    auto controls = area.removeFromTop (22);
    phase.setBounds (controls.removeFromLeft (26));
    controls.removeFromLeft (4);
    trim.setBounds (controls.removeFromLeft (22));
    controls.removeFromLeft (4);
    pan.setBounds (controls);
    area.removeFromTop (4);

    const auto meterWidth = juce::jmin (width, 16);
    // Ends 22 pixels above the fader's lower edge, level with the fader's track instead of its
    // value box. At a width of 200 the fader gets 180, the gap 4 and the meter 16.
    meter.setBounds (area.getRight() - meterWidth, area.getY(), meterWidth, juce::jmax (0, area.getHeight() - 22));
    volume.setBounds (area.getX(), area.getY(), juce::jmax (0, width - meterWidth - 4), area.getHeight());
}
} // namespace nq::ui
