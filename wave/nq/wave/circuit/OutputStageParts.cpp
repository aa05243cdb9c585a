/*
 * Holds the tables of tube and transistor types and gives indexed access, default filling and
 * range checks for the two sets of stage values. Both sets go through the same templates: an
 * overload of fields() lists a struct's members as pointers, and read, write and check work on
 * that list by index. The info tables give each index its limits, so list and table must agree in
 * order. Neither setValue nor resolved checks a range; validate does that, and it lets -1 through
 * as a value still to be filled.
 */
#include "nq/wave/circuit/OutputStageParts.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nq::wave::circuit
{
namespace
{
constexpr std::array<TubeType, 5> tubes { {
    { "6L6GC", 8.7, 1.35, 1460, 4500, 48, 12, 0.035, 470, 3800 },
    { "EL34", 11, 1.35, 650, 4200, 60, 24, 0.04, 450, 3400 },
    { "EL84", 19, 1.35, 1000, 4500, 200, 24, 0.04, 320, 8000 },
    { "6V6", 10.7, 1.31, 1672, 4500, 41.16, 12.7, 0.03, 400, 8000 },
    { "KT88", 8.8, 1.35, 730, 4200, 32, 16, 0.05, 500, 2500 },
} };

constexpr std::array<TransistorType, 3> transistors { {
    { "Silicon", 0, 1e-12, 1.0, 0, 0, 1.1, 0.33, 26 },
    { "Germanium", 0, 2e-6, 1.2, 0, 0, 0.3, 0.47, 12 },
    { "MOSFET", 1, 0, 1.0, 0.6, 1.2, 1.3, 0.22, 20 },
} };

using U = ComponentUnit;
// Entry i describes the member at position i of fields() for the same struct. A new or moved entry
// needs the same change there, or check would hold a value against another member's limits.
constexpr std::array<StageComponentInfo, 7> tubeInfos { {
    { "bplus", "B+", U::volts, 250, 550 },
    { "raa", "Raa", U::ohms, 1500, 12000 },
    { "idle", "Ia0", U::amperes, 0.005, 0.08 },
    { "nfb", "NFB", U::decibels, 0, 20 },
    { "sag", "Sag", U::fraction, 0, 1 },
    { "tlow", "OT low", U::hertz, 5, 100 },
    { "thigh", "OT high", U::hertz, 3000, 20000 },
} };

constexpr std::array<StageComponentInfo, 6> transistorInfos { {
    { "rail", "Vcc", U::volts, 10, 80 },
    { "bias", "Vbias", U::volts, 0, 2.5 },
    { "re", "Re", U::ohms, 0.05, 2.2 },
    { "rl", "Rl", U::ohms, 2, 16 },
    { "nfb", "NFB", U::decibels, 0, 40 },
    { "clow", "Cin low", U::hertz, 5, 100 },
} };

std::array<double*, 7> fields (TubeStageComponents& c) noexcept
{
    return { &c.bplus, &c.raa, &c.idle, &c.nfb, &c.sag, &c.tlow, &c.thigh };
}

std::array<double*, 6> fields (TransistorStageComponents& c) noexcept
{
    return { &c.rail, &c.bias, &c.re, &c.rl, &c.nfb, &c.clow };
}

template <typename Parts>
double read (const Parts& c, int index) noexcept
{
    // fields() needs a mutable struct to hand out its pointers, so the read goes through a local
    // copy. An index outside the list gives 0.0, which can't be told from a stored zero.
    auto copy = c;
    const auto f = fields (copy);
    return index >= 0 && index < static_cast<int> (f.size()) ? *f[static_cast<std::size_t> (index)] : 0.0;
}

template <typename Parts>
void write (Parts& c, int index, double value) noexcept
{
    // These pointers lead into the caller's struct, so the assignment below lands there; an index
    // outside the list changes nothing.
    const auto f = fields (c);
    if (index >= 0 && index < static_cast<int> (f.size()))
        *f[static_cast<std::size_t> (index)] = value;
}

template <typename Parts, std::size_t N>
int check (const Parts& c, const std::array<StageComponentInfo, N>& infos) noexcept
{
    for (std::size_t i = 0; i < N; ++i)
    {
        const double v = read (c, static_cast<int> (i));
        // The -1 test comes first because -1 lies below every minimum in both tables. NaN needs
        // the isfinite test, since both range comparisons are false for it. A bplus of 600 exceeds
        // 550 and returns index 0, while a bplus of -1 passes.
        if (v != -1.0 && (!std::isfinite (v) || v < infos[i].minimum || v > infos[i].maximum))
            return static_cast<int> (i);
    }
    return -1;
}

void fill (double& field, double value) noexcept
{
    if (field == -1.0)
        field = value;
}
} // namespace

std::span<const TubeType> tubeTypes() noexcept { return tubes; }
std::span<const TransistorType> transistorTypes() noexcept { return transistors; }
std::span<const StageComponentInfo> tubeComponents() noexcept { return tubeInfos; }
std::span<const StageComponentInfo> transistorComponents() noexcept { return transistorInfos; }

double getValue (const TubeStageComponents& c, int index) noexcept { return read (c, index); }
double getValue (const TransistorStageComponents& c, int index) noexcept { return read (c, index); }
void setValue (TubeStageComponents& c, int index, double value) noexcept { write (c, index, value); }
void setValue (TransistorStageComponents& c, int index, double value) noexcept { write (c, index, value); }

TubeStageComponents resolved (const TubeStageComponents& c, int tubeType) noexcept
{
    // The upper bound 4 is the last index of the tube table and must grow with it. Type 7 is held
    // to 4, the KT88 row, so an unset raa becomes 2500; type -3 gives the 6L6GC row.
    const auto& t = tubes[static_cast<std::size_t> (std::clamp (tubeType, 0, 4))];
    auto r = c;
    fill (r.bplus, t.defaultBplus);
    fill (r.raa, t.defaultRaa);
    fill (r.idle, t.defaultIdleAmps);
    // These four defaults are the same for every tube and equal the struct's own initial values,
    // so they matter only when a caller has set -1.
    fill (r.nfb, 6.0);
    fill (r.sag, 0.25);
    fill (r.tlow, 20.0);
    fill (r.thigh, 16000.0);
    return r;
}

TransistorStageComponents resolved (const TransistorStageComponents& c, int transistorType) noexcept
{
    // Here 2 is the last index, the MOSFET row, where an unset bias becomes 1.3 instead of the 1.1
    // of the silicon row.
    const auto& t = transistors[static_cast<std::size_t> (std::clamp (transistorType, 0, 2))];
    auto r = c;
    fill (r.rail, 35.0);
    fill (r.bias, t.defaultBias);
    fill (r.re, t.defaultRe);
    fill (r.rl, 8.0);
    fill (r.nfb, t.defaultNfb);
    fill (r.clow, 15.0);
    return r;
}

int validate (const TubeStageComponents& c) noexcept { return check (c, tubeInfos); }
int validate (const TransistorStageComponents& c) noexcept { return check (c, transistorInfos); }
} // namespace nq::wave::circuit
