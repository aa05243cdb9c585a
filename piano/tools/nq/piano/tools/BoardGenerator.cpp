/*
 * Computes one piano model's board description and returns it as JSON text; writing it to disk is
 * left to the caller. The first half gathers facts, calibration and geometry and derives mode
 * frequencies, microphone places, radiation and frame modes; the second half writes them out field
 * by field through one writer. The lists of frequencies, q values, shapes and radiation share one
 * mode order, that of plateModes, so an entry at one index means the same mode in each of them.
 * Keys appear both as indices from 0 and as MIDI notes from 21, and the two must not be mixed.
 */
#include "nq/piano/tools/BoardGenerator.h"

#include "nq/piano/board/BoardData.h"
#include "nq/piano/tools/BoardGeometry.h"
#include "nq/piano/tools/BoardJsonWriter.h"
#include "nq/piano/tools/BoardPhysics.h"
#include "nq/piano/tools/MicrophoneFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

namespace nq::piano
{
using namespace tools;
using std::numbers::pi;

namespace
{
#include "nq/piano/tools/BoardLevels.inc"
} // namespace

const char* boardFileName (ModelKind model) noexcept
{
    // The order has to match the values of ModelKind. Values outside 0 to 2 are clamped to the
    // nearest name.
    static const char* names[] { "smallgrand_board.json", "upright_board.json", "concertgrand_board.json" };
    return names[(std::size_t)std::clamp ((int)model, 0, 2)];
}

std::string generateBoardJson (ModelKind model)
{
    const auto& facts = factsOf (model);
    const auto calibration = calibratedBoard (model); // the values the instrument is voiced with
    const auto g = buildGeometry (model);
    const auto& plate = g.plate;
    const auto modes = plateModes (plate, facts.modes);

    // The plate's frequencies keep their spacing, mapped onto the range of the model's board.
    std::vector<double> frequency;
    // The list must hold modes whose first and last frequencies differ, because their difference
    // is the divisor below. With a plate range of 40 to 440 Hz and a board range of 60 to 1060 Hz,
    // a mode at 240 Hz lies halfway and lands on 560 Hz.
    const double first = plate.frequency (modes.front().first, modes.front().second);
    const double last = plate.frequency (modes.back().first, modes.back().second);
    for (const auto& [m, n] : modes)
        frequency.push_back (facts.lowestHz +
                             (plate.frequency (m, n) - first) / (last - first) * (facts.highestHz - facts.lowestHz));

    // Samples every mode's shape at one point, in the order of the frequencies. Ports, keys and
    // knock points all go through it, so their rows can be compared entry by entry.
    const auto shapesAt = [&] (Point p)
    {
        std::vector<float> s;
        for (const auto& [m, n] : modes)
            s.push_back ((float)plate.shape (m, n, p));
        return s;
    };

    // Microphones: close and far pairs fitted to the zones' distances, left over the bass, right over the treble.
    std::array<Point, 4> centres {};
    // centreKey is a MIDI note while keyPosition counts from 0, so note 60 reads entry 39. A note
    // below 21 would wrap to a huge index.
    for (std::size_t z = 0; z < 4; ++z)
        centres[z] = g.keyPosition[(std::size_t)calibration.zones[z].centreKey - 21];
    std::array<std::array<std::array<double, 3>, 2>, 2> microphones {};
    for (std::size_t perspective = 0; perspective < 2; ++perspective)
        for (std::size_t side = 0; side < 2; ++side)
        {
            std::array<double, 4> distances {};
            for (std::size_t z = 0; z < 4; ++z)
                distances[z] = calibration.zones[z].paths[perspective][side].distance;
            // Perspective 0 is close and 1 far, side 0 is left and 1 right, the same order as the
            // names written later. The point handed to the fit lies 30 or 70 percent across the
            // plate and 0.5 or 2.0 above it.
            const double x = plate.x0 + plate.a * (side == 0 ? 0.3 : 0.7);
            const double y = plate.y0 + plate.b * (perspective == 0 ? 0.5 : 0.2);
            microphones[perspective][side] = fitMicrophone (centres, distances, { x, y, perspective == 0 ? 0.5 : 2.0 });
        }

    // Radiation: the plate's elements as monopoles of their volume acceleration, pressure per unit modal displacement.
    constexpr int cellsX = 32, cellsY = 24;
    // The plate is summed over 32 by 24 equal cells, each represented by its centre.
    const double cellArea = plate.a / cellsX * plate.b / cellsY;
    std::array<std::array<std::vector<std::complex<double>>, 2>, 2> radiation;
    // Every list gets its full length of zeros here, because the loops below add into it by mode
    // index.
    for (auto& perspective : radiation)
        for (auto& mic : perspective)
            mic.assign (modes.size(), {});
    for (std::size_t mode = 0; mode < modes.size(); ++mode)
    {
        // The mapped frequency is used, not the plate's own, so the radiation belongs to the
        // frequencies written to the file.
        const double omega = 2.0 * pi * frequency[mode];
        const double k = omega / soundSpeed;
        for (int cx = 0; cx < cellsX; ++cx)
            for (int cy = 0; cy < cellsY; ++cy)
            {
                const Point c { (float)(plate.x0 + (cx + 0.5) * plate.a / cellsX),
                                (float)(plate.y0 + (cy + 0.5) * plate.b / cellsY) };
                // The volume the cell displaces per unit of modal displacement. It keeps its sign,
                // so cells moving in opposite directions cancel in the sum.
                const double w = plate.shape (modes[mode].first, modes[mode].second, c) * cellArea;
                for (std::size_t perspective = 0; perspective < 2; ++perspective)
                    for (std::size_t side = 0; side < 2; ++side)
                    {
                        const auto& mic = microphones[perspective][side];
                        // The plate lies at height 0, so the third microphone coordinate is its
                        // height. While that is not zero, r cannot be zero either, and the
                        // division by r holds.
                        const double r =
                            std::sqrt (std::pow (mic[0] - c.x, 2) + std::pow (mic[1] - c.y, 2) + mic[2] * mic[2]);
                        // The factor -omega squared turns displacement into acceleration, and 2 pi
                        // instead of 4 pi is radiation into a half space. The polar term falls off
                        // as 1 / r and delays the phase by k * r: a cell half a wavelength farther
                        // away arrives with the opposite sign.
                        radiation[perspective][side][mode] +=
                            -omega * omega * airDensity / (2.0 * pi) * w * std::polar (1.0 / r, -k * r);
                    }
            }
    }

    // Frame: the first bending modes of every bar, the lowest of them kept.
    std::vector<double> frame;
    // Bending frequencies of a uniform beam; depth over the root of 12 is the radius of gyration
    // of a rectangular section. The length enters squared, so a bar half as long sounds four times
    // as high.
    for (const float length : g.frameBars)
        for (const double root : beamRoots)
            frame.push_back (root * root / (2.0 * pi * (double)length * (double)length) * frameBarDepth /
                             std::sqrt (12.0) * std::sqrt (ironModulus / ironDensity));
    std::sort (frame.begin(), frame.end());
    // Sorting first mixes the modes of all bars, so the cut keeps the lowest overall. There must
    // be at least frameModes of them, since resize would fill a shorter list with zeros.
    frame.resize (facts.frameModes);

    // The point mobility of an endless plate, with the geometric mean of the two stiffnesses for a
    // plate that differs by direction. A massPerArea of 5 with dx 40 and dy 10 gives 1 / (8 * sqrt
    // (5 * 20)) = 0.0125. It does not depend on the place, so all 88 keys get the same value.
    const double mobility = 1.0 / (8.0 * std::sqrt (plate.massPerArea * std::sqrt (plate.dx * plate.dy)));

    // The separators are written by hand: a field is followed by its own comma, and the last one
    // in an object or list has none. Whoever adds or moves a field has to keep this, or the text
    // is no longer valid JSON.
    BoardJsonWriter w;
    w.raw ("{\n  ");
    w.key ("format");
    w.raw ("\"sostavo-board\",\n  ");
    w.key ("version");
    w.raw ("1,\n  ");
    w.key ("id");
    w.raw ("\"");
    w.raw (facts.id);
    w.raw ("\",\n  ");
    w.key ("crossoverHz");
    w.number (facts.crossoverHz, 17);
    w.raw (",\n  ");
    w.key ("frequencyHz");
    w.list (frequency, 17);
    w.raw (",\n  ");
    w.key ("q");
    // All modes share one loss factor, so the list repeats its reciprocal, once per frequency.
    w.list (std::vector<double> (modes.size(), 1.0 / boardLossFactor), 17);
    w.raw (",\n  ");
    w.key ("portKeys");
    w.list (g.portKeys);
    w.raw (",\n  ");
    w.key ("portShape");
    w.raw ("[");
    for (std::size_t p = 0; p < 12; ++p)
    {
        w.raw (p == 0 ? "\n    " : ",\n    ");
        // Port keys are indices from 0, so they address keyPosition directly, without taking off
        // 21.
        w.list (shapesAt (g.keyPosition[(std::size_t)g.portKeys[p]]));
    }
    w.raw ("],\n  ");

    w.key ("keyPorts");
    w.raw ("[");
    for (int k = 0; k < 88; ++k)
    {
        // Between the neighbouring ports' keys, the fraction rises in equal steps.
        std::size_t lower = 0;
        // Stops at the last port at or below the key, which needs the port keys in ascending
        // order. With ports at keys 8 and 16, key 10 lies between them at 2 / 8 = 0.25, while key
        // 16 sits on its port and names it twice with fraction 0. Keys beyond the last port stay
        // on port 11, also with fraction 0.
        while (lower + 1 < 12 && g.portKeys[lower + 1] <= k)
            ++lower;
        const auto upper = g.portKeys[lower] == k ? lower : std::min<std::size_t> (lower + 1, 11);
        const double fraction =
            upper == lower ? 0.0 : (double)(k - g.portKeys[lower]) / (double)(g.portKeys[upper] - g.portKeys[lower]);
        w.raw (k == 0 ? "[" : ", [");
        w.number ((double)lower, 9);
        w.raw (", ");
        w.number ((double)upper, 9);
        w.raw (", ");
        w.number ((float)fraction, 9);
        w.raw ("]");
    }
    w.raw ("],\n  ");
    w.key ("keyShape");
    w.raw ("[");
    for (std::size_t k = 0; k < 88; ++k)
    {
        w.raw (k == 0 ? "\n    " : ",\n    ");
        w.list (shapesAt (g.keyPosition[k]));
    }
    w.raw ("],\n  ");
    w.key ("keyMobilityHigh");
    w.list (std::vector<double> (88, mobility), 17);
    w.raw (",\n  ");
    std::vector<double> lengths;
    for (const auto& note : g.notes)
        lengths.push_back (note.length);
    w.key ("keyStringLength");
    w.list (lengths, 17);
    w.raw (",\n  ");

    static constexpr const char* perspectives[] { "close", "far" };
    static constexpr const char* sides[] { "left", "right" };
    w.key ("radiation");
    w.raw ("{");
    for (std::size_t perspective = 0; perspective < 2; ++perspective)
    {
        w.raw (perspective == 0 ? "\n    " : ",\n    ");
        w.key (perspectives[perspective]);
        w.raw ("{");
        for (std::size_t side = 0; side < 2; ++side)
        {
            // JSON has no complex numbers, so each list is split into two of equal length and
            // order.
            std::vector<float> re, im;
            for (const auto& c : radiation[perspective][side])
            {
                re.push_back ((float)c.real());
                im.push_back ((float)c.imag());
            }
            w.raw (side == 0 ? "\n      " : ",\n      ");
            w.key (sides[side]);
            w.raw ("{");
            w.key ("re");
            w.list (re);
            w.raw (", ");
            w.key ("im");
            w.list (im);
            w.raw ("}");
        }
        w.raw ("}");
    }
    w.raw ("},\n  ");

    w.key ("zones");
    w.raw ("[");
    for (std::size_t z = 0; z < 4; ++z)
    {
        w.raw (z == 0 ? "\n    {" : ",\n    {");
        w.key ("centreKey");
        // Written as the MIDI note, unlike the port keys above.
        w.number (calibration.zones[z].centreKey, 9);
        for (std::size_t perspective = 0; perspective < 2; ++perspective)
        {
            w.raw (", ");
            w.key (perspectives[perspective]);
            w.raw ("{");
            for (std::size_t side = 0; side < 2; ++side)
            {
                const auto& path = calibration.zones[z].paths[perspective][side];
                w.raw (side == 0 ? "" : ", ");
                w.key (sides[side]);
                w.raw ("{");
                w.key ("distance");
                w.number (path.distance, 9);
                // A path without a lid reflection leaves out both lid fields, so readers must
                // accept their absence.
                if (path.lidDistance > 0.0f)
                {
                    w.raw (", ");
                    w.key ("lidDistance");
                    w.number (path.lidDistance, 9);
                    w.raw (", ");
                    w.key ("lidReflection");
                    w.number (path.lidReflection, 9);
                }
                w.raw ("}");
            }
            w.raw ("}");
        }
        w.raw ("}");
    }
    w.raw ("],\n  ");
    w.key ("knockShape");
    w.raw ("[");
    for (std::size_t k = 0; k < 4; ++k)
    {
        w.raw (k == 0 ? "\n    " : ",\n    ");
        w.list (shapesAt (g.knockPoints[k]));
    }
    w.raw ("],\n  ");
    w.key ("frame");
    w.raw ("{");
    w.key ("frequencyHz");
    w.list (frame, 17);
    w.raw (", ");
    w.key ("q");
    // One q serves all the frame's modes, where the plate's modes have a list.
    w.number (calibration.frameQ, 17);
    w.raw ("},\n  ");

    w.key ("view");
    w.raw ("{");
    w.key ("upright");
    w.raw (scaleDesign (model).upright ? "true" : "false");
    w.raw (",\n    ");
    w.key ("outline");
    w.points (g.outline.data(), g.outline.size());
    w.raw (",\n    ");
    w.key ("keyStart");
    w.points (g.keyStart.data(), 88);
    w.raw (",\n    ");
    // The strings are split into two ranges after the last wound key. lastWoundKey counts from 0,
    // so adding 21 gives its MIDI note and 22 the next one: an index of 19 gives the ranges 21 to
    // 40 and 41 to 108.
    w.key ("bridgeFirstKey");
    w.list (std::array<int, 2> { 21, g.lastWoundKey + 22 });
    w.raw (", ");
    w.key ("bridgeLastKey");
    w.list (std::array<int, 2> { g.lastWoundKey + 21, 108 });
    w.raw (",\n    ");
    w.key ("frameBarMeters");
    w.list (g.frameBars);
    w.raw ("},\n  ");
    w.key ("keyPosition");
    w.points (g.keyPosition.data(), 88);
    w.raw (",\n  ");

    const auto& c = calibration;
    // The 88 MIDI notes label both the key levels and the partials, so each of those lists needs
    // exactly 88 entries in key order.
    std::vector<double> notes;
    for (int n = 21; n <= 108; ++n)
        notes.push_back (n);
    w.key ("calibration");
    w.raw ("{\n    ");
    w.key ("bridgeCoupling");
    w.raw ("{");
    w.key ("notes");
    w.list (c.couplingNotes, 17);
    w.raw (", ");
    w.key ("factor");
    w.list (c.couplingFactor, 17);
    w.raw (", ");
    w.key ("perPartial");
    w.number (c.perPartial, 17);
    w.raw (", ");
    w.key ("partialLimit");
    w.number (c.partialLimit, 17);
    w.raw (", ");
    w.key ("individuality");
    w.number (c.individuality, 17);
    w.raw (", ");
    w.key ("fundamental");
    w.list (c.couplingFundamental, 17);
    w.raw ("},\n    ");
    // No law gives these two. The partials stay neutral (0 dB); the key levels are the equalisation measured
    // on our own render (BoardLevels.inc, written by sostavo_level_probe), so every key plays equally loud.
    w.key ("keyLevel");
    w.raw ("{");
    w.key ("notes");
    w.list (notes);
    w.raw (", ");
    w.key ("modalDb");
    // The model indexes the measured rows directly, without the clamp boardFileName applies, so it
    // has to be 0, 1 or 2.
    w.list (measuredModalDb[(std::size_t)model], 17);
    w.raw (", ");
    w.key ("zoneDb");
    w.list (measuredZoneDb[(std::size_t)model], 17);
    w.raw ("},\n    ");
    w.key ("partials");
    w.raw ("{");
    w.key ("notes");
    w.list (notes);
    w.raw (", ");
    w.key ("db");
    w.raw ("[");
    for (std::size_t i = 0; i < 88; ++i)
    {
        w.raw (i == 0 ? "\n      " : ",\n      ");
        // One row of 48 partials for each key.
        w.list (std::vector<double> (48, 0.0));
    }
    w.raw ("]},\n    ");
    // Writes a named number with its separator. By default the next field follows on the same
    // line; callers pass a comma with a line break where a new line starts.
    const auto scalar = [&] (const char* name, double v, const char* after = ", ")
    {
        w.key (name);
        w.number (v, 17);
        w.raw (after);
    };
    scalar ("stringLoad", c.stringLoad);
    scalar ("surfaceDizo", c.surfaceDizo);
    w.key ("zoneDb");
    w.list (c.zoneDb, 17);
    w.raw (",\n    ");
    scalar ("reverberantShare", c.reverberantShare);
    scalar ("sympathetic", c.sympathetic);
    scalar ("shimmer", c.shimmer);
    scalar ("longitudinalCoupling", c.longitudinalCoupling, ",\n    ");
    w.key ("dynamics");
    w.raw ("{");
    w.key ("notes");
    w.list (c.dynamicsNotes, 17);
    w.raw (", ");
    w.key ("velocities");
    w.list (c.dynamicsVelocities, 17);
    w.raw (", ");
    w.key ("db");
    w.raw ("[");
    for (std::size_t i = 0; i < c.dynamicsDb.size(); ++i)
    {
        w.raw (i == 0 ? "" : ", ");
        w.list (c.dynamicsDb[i], 17);
    }
    w.raw ("]},\n    ");
    scalar ("knock", c.knock, ",\n    ");
    w.key ("knockByNote");
    w.raw ("{");
    w.key ("notes");
    w.list (c.knockNotes, 17);
    w.raw (", ");
    w.key ("soft");
    w.list (c.knockSoft, 17);
    w.raw (", ");
    w.key ("wood");
    w.list (c.knockWood, 17);
    w.raw ("},\n    ");
    scalar ("hammerNoise", c.hammerNoise);
    scalar ("damperNoise", c.damperNoise);
    scalar ("pedalNoise", c.pedalNoise);
    scalar ("frameGain", c.frameGain);
    scalar ("outputDb", c.outputDb, ",\n    ");
    w.key ("radiationDb");
    w.list (c.radiationDb, 17);
    // radiationDb is the last field, so no comma follows; this closes the calibration object and
    // then the whole document.
    w.raw ("\n  }\n}\n");
    return w.out;
}
} // namespace nq::piano
