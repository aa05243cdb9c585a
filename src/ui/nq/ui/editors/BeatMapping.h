#pragma once

namespace nq::ui
{
/** How beats lie along the x axis of a beat-based editor (note grid, drum grid, the velocity,
    controller and articulation lanes, the key editor's ruler): the beat-based partner of
    `TimeMapping`. Beats count from the edited clip's start; `originX` is the x of its beat 0, a
    header's width less how far the view is scrolled. Every one of these views turns beats into x
    and back through this one mapping, so that a note, its velocity bar and its controller
    points stand on the same pixel at every zoom. */
struct BeatMapping
{
    double pixelsPerBeat = 64.0;
    int originX = 0;

    /** The x of a beat, rounded to the nearest pixel (halves away from the origin). */
    int beatsToX (double beats) const noexcept;
    /** The x of a beat with its fraction kept, for drawing finer than a pixel. */
    double beatsToExactX (double beats) const noexcept;
    /** The beat at an x (fractions of a pixel allowed); 0 for a mapping without a zoom. */
    double xToBeats (double x) const noexcept;
    /** The number of beats a horizontal distance covers, for drags that move by an offset. */
    double beatsForPixels (double pixels) const noexcept;
    /** The same mapping seen from a view whose left edge lies `dx` pixels further right. */
    BeatMapping shiftedLeft (int dx) const noexcept { return { pixelsPerBeat, originX - dx }; }
};
} // namespace nq::ui
