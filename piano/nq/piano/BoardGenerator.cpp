/*
 * Computes a piano soundboard from physical constants and writes it as the JSON text of a
 * "sostavo-board" file. The string ends set the size of a rectangular wooden plate; the plate's
 * modes then give the shapes at keys, ports and knock points and, summed over a grid of elements,
 * the sound reaching four fitted microphone positions. What the physics does not supply comes from
 * the model's calibration and from measured level tables. The per-mode lists share one mode order,
 * so entry i of a frequency, shape or radiation list belongs to the same mode. The text is
 * appended in sequence, with commas and braces written by hand.
 */
#include "nq/piano/BoardGenerator.h"

#include "nq/piano/BoardData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

namespace nq::piano
{
namespace
{
using Point = BoardData::ViewPoint;
using std::numbers::pi;

// Sitka spruce at 12 % moisture: modulus along the grain, the radial-to-longitudinal ratio and Poisson's
// ratio from the USDA Wood Handbook (FPL-GTR-190, tables 5-1 and 5-3); density from its specific gravity
// 0.40 at that moisture. Thickness: a typical grand soundboard, 9 mm.
constexpr double spruceModulusAlong = 10.8e9; // Pa
constexpr double spruceAcrossRatio = 0.078;
constexpr double sprucePoisson = 0.372;
constexpr double spruceDensity = 450.0; // kg/m^3
constexpr double boardThickness = 0.009; // m
// Loss factor of a ribbed spruce board, 1.5 % (the order the wood literature gives for spruce across the grain).
constexpr double boardLossFactor = 0.015;
// Grey cast iron: modulus and density from standard tables (EN-GJL-250); frame bars 50 mm deep.
constexpr double ironModulus = 110.0e9;
constexpr double ironDensity = 7200.0;
constexpr double frameBarDepth = 0.05;
// Air at 20 degrees C.
constexpr double airDensity = 1.2;
constexpr double soundSpeed = 343.0;

#include "nq/piano/BoardLevels.inc"

// Free-free beam eigenvalues beta_n L.
constexpr double beamRoots[] { 4.730040745, 7.853204624, 10.99560784, 14.13716549, 17.27875966 };

// highestHz lies below crossoverHz in all three rows. The two mode counts must stay within what is
// computed for them, 3600 plate modes and at least 25 frame modes, because the resize calls that
// trim those lists would otherwise pad them with zero entries.
struct ModelFacts
{
    const char* id;
    std::size_t modes;
    double lowestHz, highestHz, crossoverHz;
    std::size_t frameModes;
};

const ModelFacts& factsOf (ModelKind model)
{
    // Indexed by the enum's value without a clamp: the rows must follow the order of ModelKind,
    // and a value outside it must not get here.
    static const ModelFacts facts[] { { "small-grand", 72, 58.0, 1109.45, 1115.54, 14 },
                                      { "upright", 56, 78.0, 1059.114, 1073.36, 12 },
                                      { "concert-grand", 112, 42.0, 1166.592, 1171.08, 16 } };
    return facts[(std::size_t)model];
}

struct Plate
{
    double x0, y0, a, b; // the bounding box of the outline
    double massPerArea, dx, dy;

    double shape (int m, int n, Point p) const
    {
        // The squared product of two sines averages 1/4 over the plate, which makes the modal mass
        // massPerArea * a * b / 4; dividing by its root gives each mode unit mass. At 4.05 kg/m^2
        // on 1.6 m by 2 m that mass is 3.24 kg and norm is about 0.556.
        const double norm = 1.0 / std::sqrt (massPerArea * a * b / 4.0); // mass-normalised
        return norm * std::sin (m * pi * (p.x - x0) / a) * std::sin (n * pi * (p.y - y0) / b);
    }

    double frequency (int m, int n) const
    {
        // Simply supported orthotropic plate, with Huber's torsion rigidity sqrt(Dx Dy).
        const double km = m / a, kn = n / b;
        // With this rigidity the sum under the root below is a perfect square, (sqrt(Dx) km^2 +
        // sqrt(Dy) kn^2)^2, so doubling both m and n gives four times the frequency.
        const double h = std::sqrt (dx * dy);
        return pi / 2.0 * std::sqrt ((dx * std::pow (km, 4) + 2.0 * h * km * km * kn * kn + dy * std::pow (kn, 4)) / massPerArea);
    }
};

struct Geometry
{
    std::array<NoteParameters, 88> notes;
    std::array<Point, 88> keyStart, keyPosition;
    // A key index from 0 to 87, like the port keys; adding 21 gives the MIDI note. Keys up to this
    // one are laid out as bass strings, the rest as treble.
    int lastWoundKey = 0;
    std::array<int, 12> portKeys {};
    std::array<Point, 4> knockPoints {};
    std::vector<Point> outline;
    std::vector<float> frameBars;
    Plate plate {};
};

// The order of the steps matters: the last wound key decides each string's direction, the string
// ends decide the plate's size, and ports, knock points, outline and frame bars are taken from
// those.
Geometry buildGeometry (ModelKind model)
{
    Geometry g;
    const auto& design = scaleDesign (model);
    for (int k = 0; k < 88; ++k)
    {
        g.notes[(std::size_t)k] = computeNote (design, k + 21, 440.0);
        if (g.notes[(std::size_t)k].wound)
            g.lastWoundKey = k;
    }

    // Strings start at the keyboard line; the treble runs straight back, the overstrung bass at 20 degrees.
    const double bassAngle = 20.0 * pi / 180.0;
    double maxX = 0.0, maxY = 0.0;
    for (std::size_t k = 0; k < 88; ++k)
    {
        const double x = 0.12 + 1.22 * (double)k / 87.0;
        const double length = g.notes[k].length;
        const bool bass = (int)k <= g.lastWoundKey;
        // A bass string 1 m long ends 0.342 m to the right of its start and 0.940 m behind it; a
        // treble string ends straight behind its start.
        const double dirX = bass ? std::sin (bassAngle) : 0.0, dirY = bass ? std::cos (bassAngle) : 1.0;
        g.keyStart[k] = { (float)x, 0.0f };
        g.keyPosition[k] = { (float)(x + length * dirX), (float)(length * dirY) };
        maxX = std::max (maxX, x + length * dirX);
        maxY = std::max (maxY, length * dirY);
    }

    // The board reaches 0.15 m beyond the outermost bridge points and 0.12 m in front of the shortest strings.
    auto& p = g.plate;
    p.x0 = 0.0;
    p.y0 = -0.12;
    p.a = maxX + 0.15;
    // The depth counts from the negative front edge, so y0 adds to it: strings reaching 2.0 m give
    // 2.0 + 0.15 + 0.12 = 2.27 m, from y = -0.12 to y = 2.15. The margins also keep the bridge
    // points off the edges, where every mode shape is zero.
    p.b = maxY + 0.15 - p.y0;
    const double h3 = std::pow (boardThickness, 3.0);
    const double acrossModulus = spruceModulusAlong * spruceAcrossRatio;
    // Poisson's ratio across the grain follows from the reciprocity of an orthotropic material,
    // where the two ratios stand to each other as the two moduli: 0.372 * 0.078 = 0.029.
    const double nuAcross = sprucePoisson * spruceAcrossRatio;
    p.massPerArea = spruceDensity * boardThickness;
    p.dx = spruceModulusAlong * h3 / (12.0 * (1.0 - sprucePoisson * nuAcross)); // D = E h^3 / (12 (1 - nu^2))
    p.dy = acrossModulus * h3 / (12.0 * (1.0 - sprucePoisson * nuAcross));

    // Three ports on the bass bridge, nine on the treble bridge, at evenly spaced keys.
    const int wb = g.lastWoundKey;
    g.portKeys[0] = 0;
    g.portKeys[1] = wb / 2;
    g.portKeys[2] = wb;
    // The first of the nine is the key right after the last wound one, so no key lies between the
    // two bridges and none is interpolated across the gap. The last is key 87: with wb = 20 the
    // steps are 8.25 keys, giving 21, 29, 38 and so on up to 21 + 66 = 87.
    for (int j = 0; j < 9; ++j)
        g.portKeys[(std::size_t)j + 3] = wb + 1 + (int)std::lround (j * (86.0 - wb) / 8.0);

    // The action knocks enter along the front of the board, below the zone centres.
    const int centres[] { 32, 54, 76, 98 };
    // The centres are MIDI notes, hence the 21 taken off. Note 32 is key 11, at x = 0.12 + 1.22 *
    // 11 / 87 = 0.274 m and y = -0.06 m, halfway between the front edge and the keyboard line.
    for (std::size_t z = 0; z < 4; ++z)
        g.knockPoints[z] = { g.keyStart[(std::size_t)centres[z] - 21].x, (float)(p.y0 + 0.06) };

    const bool upright = scaleDesign (model).upright;
    const auto x1 = (float)(p.x0 + p.a), y0 = (float)p.y0, y1 = (float)(p.y0 + p.b);
    if (upright)
        g.outline = { { 0.0f, y0 }, { x1, y0 }, { x1, y1 }, { 0.0f, y1 } };
    else
    {
        // The bent side follows the treble bridge 0.15 m behind it.
        g.outline = { { 0.0f, y0 }, { x1, y0 } };
        // Runs from the top key down in steps of six, so the points carry on from the front right
        // corner and the polygon closes without crossing back. The limit to x1 keeps them inside
        // the plate's bounding box.
        for (int k = 87; k > wb; k -= 6)
            g.outline.push_back ({ std::min (x1, g.keyPosition[(std::size_t)k].x + 0.15f), g.keyPosition[(std::size_t)k].y + 0.15f });
        g.outline.push_back ({ 0.0f, y1 });
    }

    // Frame bars: the two sides, the long diagonal and the struts between them.
    const auto diagonal = (float)std::hypot (p.a, p.b);
    // Lengths in metres; only these reach the frame's frequencies. The grands get a sixth bar.
    g.frameBars = { (float)p.b, (float)p.a, 0.8f * diagonal, 0.6f * (float)p.b, 0.5f * (float)p.a };
    if (!upright)
        g.frameBars.push_back (0.45f * (float)p.b);
    return g;
}

std::vector<std::pair<int, int>> plateModes (const Plate& plate, std::size_t count)
{
    std::vector<std::pair<int, int>> all;
    for (int m = 1; m <= 60; ++m)
        for (int n = 1; n <= 60; ++n)
            all.emplace_back (m, n);
    // The stable sort leaves modes of equal frequency in the order of m, then n, so equal input
    // gives the same mode list. The list holds 60 * 60 = 3600 pairs before it is cut to the lowest
    // count.
    std::stable_sort (all.begin(), all.end(), [&] (auto l, auto r)
                      { return plate.frequency (l.first, l.second) < plate.frequency (r.first, r.second); });
    all.resize (count);
    return all;
}

/** The microphone position whose distances to the zone centres best match the given ones (Gauss-Newton). */
std::array<double, 3> fitMicrophone (const std::array<Point, 4>& centres, const std::array<double, 4>& distances, std::array<double, 3> start)
{
    auto p = start;
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        // Normal equations of the least-squares step: four distances for three unknowns, so in
        // general no position meets all of them exactly. The rows of the Jacobian are the unit
        // vectors from the zone centres to the microphone.
        double jtj[3][3] {}, jtr[3] {};
        for (std::size_t i = 0; i < 4; ++i)
        {
            const double d[3] { p[0] - centres[i].x, p[1] - centres[i].y, p[2] };
            const double r = std::max (1e-9, std::sqrt (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
            const double residual = r - distances[i];
            for (int u = 0; u < 3; ++u)
            {
                jtr[u] += d[u] / r * residual;
                for (int v = 0; v < 3; ++v)
                    jtj[u][v] += d[u] / r * d[v] / r;
            }
        }
        // The damping keeps the matrix invertible when the directions to the centres lie nearly in
        // one plane; the determinant divided by below cannot come near zero without it being that
        // small in all three directions.
        for (int u = 0; u < 3; ++u)
            jtj[u][u] += 1e-3;
        const auto det = [] (const double m[3][3])
        { return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]); };
        const double dt = det (jtj);
        for (int u = 0; u < 3; ++u)
        {
            // Cramer's rule: component u of the step is the determinant with column u replaced by
            // the right-hand side, over the full one. jtj and jtr are complete by now, so changing
            // p inside the loop does not disturb the later components.
            double column[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    column[r][c] = c == u ? jtr[r] : jtj[r][c];
            p[(std::size_t)u] -= det (column) / dt;
        }
        // The centres lie in the plane z = 0, so a position and its mirror image behind the board
        // fit equally well; the limit picks the front one.
        p[2] = std::max (p[2], 0.05); // the microphones stay in front of the board
    }
    return p;
}

// Appends JSON text without checking its structure: the caller places separators and closes what
// it opens. Neither raw nor key escapes anything, so they may only be given text that is already
// valid inside JSON.
class Writer
{
public:
    void raw (const char* text) { out += text; }
    void key (const char* name)
    {
        out += '"';
        out += name;
        out += "\": ";
    }
    // Nine significant digits restore a float exactly and seventeen a double, which is why callers
    // choose between the two. Whole numbers print without a decimal point, 21.0 as 21.
    void number (double v, int digits)
    {
        char buffer[40];
        std::snprintf (buffer, sizeof (buffer), "%.*g", digits, v);
        out += buffer;
    }
    template <typename Range>
    void list (const Range& values, int digits = 9)
    {
        out += '[';
        bool first = true;
        for (const auto& v : values)
        {
            if (!first)
                out += ", ";
            first = false;
            number ((double)v, digits);
        }
        out += ']';
    }
    void points (const Point* p, std::size_t count)
    {
        out += '[';
        for (std::size_t i = 0; i < count; ++i)
        {
            out += i == 0 ? "[" : ", [";
            number (p[i].x, 9);
            out += ", ";
            number (p[i].y, 9);
            out += ']';
        }
        out += ']';
    }
    std::string out;
};
} // namespace

const char* boardFileName (ModelKind model) noexcept
{
    static const char* names[] { "smallgrand_board.json", "upright_board.json", "concertgrand_board.json" };
    // Values outside the enum's range get the nearest name, so this never reads past the table.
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
    // Linear map that sends the lowest mode to lowestHz and the highest to highestHz. For the
    // small grand, a mode halfway between them lands at 58 + 0.5 * 1051.45 = 583.725 Hz. It
    // divides by last - first, so a model needs at least two modes of different frequency.
    const double first = plate.frequency (modes.front().first, modes.front().second);
    const double last = plate.frequency (modes.back().first, modes.back().second);
    for (const auto& [m, n] : modes)
        frequency.push_back (facts.lowestHz + (plate.frequency (m, n) - first) / (last - first) * (facts.highestHz - facts.lowestHz));

    const auto shapesAt = [&] (Point p)
    {
        std::vector<float> s;
        for (const auto& [m, n] : modes)
            s.push_back ((float)plate.shape (m, n, p));
        return s;
    };

    // Microphones: close and far pairs fitted to the zones' distances, left over the bass, right over the treble.
    std::array<Point, 4> centres {};
    // centreKey is a MIDI note and must lie between 21 and 108. The fit measures from where the
    // centre key's string meets the bridge.
    for (std::size_t z = 0; z < 4; ++z)
        centres[z] = g.keyPosition[(std::size_t)calibration.zones[z].centreKey - 21];
    std::array<std::array<std::array<double, 3>, 2>, 2> microphones {};
    for (std::size_t perspective = 0; perspective < 2; ++perspective)
        for (std::size_t side = 0; side < 2; ++side)
        {
            std::array<double, 4> distances {};
            for (std::size_t z = 0; z < 4; ++z)
                distances[z] = calibration.zones[z].paths[perspective][side].distance;
            // Starting points for the fit, which only searches locally: left and right begin on
            // different sides of the board, the close pair 0.5 m in front of it and the far pair 2
            // m.
            const double x = plate.x0 + plate.a * (side == 0 ? 0.3 : 0.7);
            const double y = plate.y0 + plate.b * (perspective == 0 ? 0.5 : 0.2);
            microphones[perspective][side] = fitMicrophone (centres, distances, { x, y, perspective == 0 ? 0.5 : 2.0 });
        }

    // Radiation: the plate's elements as monopoles of their volume acceleration, pressure per unit modal displacement.
    constexpr int cellsX = 32, cellsY = 24;
    // Each of the 32 * 24 = 768 elements counts as one point source at its centre, with the shape
    // there standing for the whole element.
    const double cellArea = plate.a / cellsX * plate.b / cellsY;
    std::array<std::array<std::vector<std::complex<double>>, 2>, 2> radiation;
    for (auto& perspective : radiation)
        for (auto& mic : perspective)
            mic.assign (modes.size(), {});
    for (std::size_t mode = 0; mode < modes.size(); ++mode)
    {
        // Uses the mapped frequency, the one written to the file, rather than the plate's own, so
        // that phase and level belong to the mode as it is listed.
        const double omega = 2.0 * pi * frequency[mode];
        const double k = omega / soundSpeed;
        for (int cx = 0; cx < cellsX; ++cx)
            for (int cy = 0; cy < cellsY; ++cy)
            {
                const Point c { (float)(plate.x0 + (cx + 0.5) * plate.a / cellsX), (float)(plate.y0 + (cy + 0.5) * plate.b / cellsY) };
                const double w = plate.shape (modes[mode].first, modes[mode].second, c) * cellArea;
                for (std::size_t perspective = 0; perspective < 2; ++perspective)
                    for (std::size_t side = 0; side < 2; ++side)
                    {
                        const auto& mic = microphones[perspective][side];
                        const double r = std::sqrt (std::pow (mic[0] - c.x, 2) + std::pow (mic[1] - c.y, 2) + mic[2] * mic[2]);
                        // Harmonic motion turns displacement into acceleration by -omega^2, and 2
                        // pi instead of 4 pi stands for radiation into the half space in front of
                        // the board. The phase is the travel time: at 100 Hz the wave is 3.43 m
                        // long, so an element 1.715 m away arrives inverted.
                        radiation[perspective][side][mode] += -omega * omega * airDensity / (2.0 * pi) * w * std::polar (1.0 / r, -k * r);
                    }
            }
    }

    // Frame: the first bending modes of every bar, the lowest of them kept.
    std::vector<double> frame;
    // Bending frequency of a free bar with a rectangular section; its width cancels, leaving depth
    // / sqrt(12) times the speed of sound in iron. A bar of 1 m has its first mode at about 201
    // Hz, and one of twice the length at a quarter of that.
    for (const float length : g.frameBars)
        for (const double root : beamRoots)
            frame.push_back (root * root / (2.0 * pi * (double)length * (double)length) * frameBarDepth / std::sqrt (12.0) * std::sqrt (ironModulus / ironDensity));
    std::sort (frame.begin(), frame.end());
    // Sorted first, so that the cut keeps the lowest modes across all bars together rather than
    // those of the first bars.
    frame.resize (facts.frameModes);

    // Mobility of an infinite plate at a point, which a finite one approaches where its modes
    // overlap. It depends on mass and stiffness alone, here about 0.0046 m/s per newton, so all 88
    // keys get the same value.
    const double mobility = 1.0 / (8.0 * std::sqrt (plate.massPerArea * std::sqrt (plate.dx * plate.dy)));

    Writer w;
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
    // Q is the inverse of the loss factor: 1 / 0.015 = 66.7 for each mode.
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
        // One row for each port, one column for each mode, in the order of frequencyHz.
        w.list (shapesAt (g.keyPosition[(std::size_t)g.portKeys[p]]));
    }
    w.raw ("],\n  ");

    w.key ("keyPorts");
    w.raw ("[");
    for (int k = 0; k < 88; ++k)
    {
        // Between the neighbouring ports' keys, the fraction rises in equal steps.
        std::size_t lower = 0;
        // Ends at the last port at or below the key. The next port then lies strictly above it, so
        // the fraction's divisor is at least 1. With ports at keys 21 and 29, key 25 gets (25 -
        // 21) / 8 = 0.5; a key that is itself a port gets the same port twice and the fraction 0.
        while (lower + 1 < 12 && g.portKeys[lower + 1] <= k)
            ++lower;
        const auto upper = g.portKeys[lower] == k ? lower : std::min<std::size_t> (lower + 1, 11);
        const double fraction = upper == lower ? 0.0 : (double)(k - g.portKeys[lower]) / (double)(g.portKeys[upper] - g.portKeys[lower]);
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

    // The order of these names gives the indices their meaning: perspective 0 is close and side 0
    // is left, as in the microphone fit and the calibration's paths.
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
                // A path without a lid reflection leaves both lid entries out instead of writing
                // zeros.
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
    w.key ("bridgeFirstKey");
    // MIDI notes, bass bridge first. With a last wound key of 20 the bass runs from 21 to 41 and
    // the treble from 42 to 108.
    w.list (std::array<int, 2> { 21, g.lastWoundKey + 22 });
    w.raw (", ");
    w.key ("bridgeLastKey");
    w.list (std::array<int, 2> { g.lastWoundKey + 21, 108 });
    w.raw (",\n    ");
    w.key ("frameBarMeters");
    w.list (g.frameBars);
    w.raw ("},\n  ");
    // The view object is closed just before this, so keyPosition is a member of the top level,
    // unlike keyStart.
    w.key ("keyPosition");
    w.points (g.keyPosition.data(), 88);
    w.raw (",\n  ");

    const auto& c = calibration;
    std::vector<double> notes;
    // One entry for each key, shared as the note axis of keyLevel and partials, whose values must
    // therefore come in 88 rows.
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
    // Read from tables, not derived from the plate above: a change to geometry or radiation leaves
    // these levels as they are.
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
        w.list (std::vector<double> (48, 0.0));
    }
    w.raw ("]},\n    ");
    // Writes one number and the separator after it. The default suits a following entry on the
    // same line; calls that end a line pass their own.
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
    // One row for each entry of the calibration's dynamics table, so its size decides the number
    // of rows, not the note list written above.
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
    // The last entry closes without a comma. A new one belongs before radiationDb, or has to move
    // the comma along with it.
    w.raw ("\n  }\n}\n");
    return w.out;
}
} // namespace nq::piano
