/*
 * Holds the kit's fixed catalogs of materials, heads, sticks, alloys and instrument models as
 * compile-time tables. Property tables are read one row at a time by enum value, while model
 * tables are handed out whole as spans for the caller to index. Toms are the exception: a series
 * row is incomplete until tomModel() combines it with the size and pitch of a slot. Nothing here
 * changes at run time, so references and spans into the tables stay valid for the whole program.
 */
#include "nq/drums/kit/Catalogs.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace nq::drums
{
namespace
{
using M = ShellMaterial;
using H = HeadType;
using S = CymbalShape;
using A = Alloy;

// Rows must stand in the order of the enum, because row() uses the enum value as the index; a
// swapped pair would compile and quietly exchange two materials. The same holds for heads, sticks
// and alloys. Acrylic is the one colour with an alpha below ff, which makes it translucent.
constexpr std::array<MaterialData, 7> materials { {
    { "Maple", 4000, 30, 0.12, 0.5, 0xffc8955a },
    { "Birch", 4400, 40, 0.14, 0.62, 0xffdcbc8a },
    { "Mahogany", 3500, 18, 0.1, 0.35, 0xff7e3d26 },
    { "Acrylic", 2700, 45, 0.16, 0.7, 0xaa9fd2f0 },
    { "Brass", 3450, 150, 0.22, 0.9, 0xff2b2b2d },
    { "Aluminum", 5100, 90, 0.2, 0.85, 0xffbfc4ca },
    { "Steel", 5000, 200, 0.18, 0.95, 0xffd8dce2 },
} };

constexpr std::array<HeadData, 6> heads { {
    { "Clear Single-Ply", 0.25, 0.004, 1 },
    { "Coated Single-Ply", 0.28, 0.006, 2 },
    { "Double-Ply", 0.5, 0.009, 5 },
    { "Oil-Filled Double-Ply", 0.55, 0.02, 14 },
    { "Calfskin", 0.4, 0.014, 8 },
    { "Snare-Side Head", 0.11, 0.003, 0.5 },
} };

// Stiffness values compare directly only between rows with the same exponent. At a compression of
// 1e-4 the wood tip gives 8e7 * 1e-6 = 80, but the felt mallet, despite its larger stiffness,
// gives 4e8 * (1e-4)^2.4, about 0.1.
constexpr std::array<StickData, 7> sticks { {
    { "Wood Tip", 0.02, 8e7, 1.5, 2e-5 },
    { "Nylon Tip", 0.02, 1.6e8, 1.5, 1e-5 },
    { "Rods", 0.012, 2e7, 1.6, 4e-5 },
    { "Felt Mallet", 0.03, 4e8, 2.4, 1.2e-4 },
    { "Felt Beater", 0.06, 3e8, 2.3, 1e-4 },
    { "Wood Beater", 0.06, 6e7, 1.5, 2e-5 },
    { "Plastic Beater", 0.055, 1.2e8, 1.5, 1.5e-5 },
} };

constexpr std::array<AlloyData, 3> alloys { {
    { "B20", 1.05e11, 8700, 0.00025, 0xffc9a04b },
    { "B8", 1.15e11, 8800, 0.00015, 0xffe2c36a },
    { "Brass", 1e11, 8500, 0.0006, 0xffd8bb52 },
} };

constexpr std::array<DrumModel, 5> kicks { {
    { "Vintage Maple 22x14", 22, 14, M::maple, 5, H::coatedSinglePly, H::coatedSinglePly, 55, 1.1, 0.3, false, 0.2 },
    { "Studio Birch 22x16", 22, 16, M::birch, 6, H::doublePly, H::clearSinglePly, 52, 1.05, 0.8, false, 0.45 },
    { "Rock Maple 24x16", 24, 16, M::maple, 7, H::clearSinglePly, H::coatedSinglePly, 46, 1, 0.6, false, 0.05 },
    { "Jazz Mahogany 18x14", 18, 14, M::mahogany, 5, H::coatedSinglePly, H::coatedSinglePly, 68, 1.15, 0.2, false, 0 },
    { "Metal Birch 22x20", 22, 20, M::birch, 7, H::doublePly, H::clearSinglePly, 50, 1, 1, false, 0.6 },
} };

constexpr std::array<DrumModel, 6> snares { {
    { "Black Brass 14x6.5", 14, 6.5, M::brass, 1.2, H::coatedSinglePly, H::snareSide, 210, 1.5, 0.9, false, 0.15 },
    { "Classic Alu 14x5", 14, 5, M::aluminum, 1, H::coatedSinglePly, H::snareSide, 235, 1.55, 0.9, false, 0.1 },
    { "Vintage Maple 14x5.5", 14, 5.5, M::maple, 4, H::calfskin, H::snareSide, 195, 1.45, 0.2, false, 0.2 },
    { "Studio Birch 14x6", 14, 6, M::birch, 6, H::coatedSinglePly, H::snareSide, 215, 1.5, 0.8, true, 0.25 },
    { "Piccolo Steel 13x3.5", 13, 3.5, M::steel, 1, H::coatedSinglePly, H::snareSide, 330, 1.4, 0.9, false, 0.1 },
    { "Deep Mahogany 14x8", 14, 8, M::mahogany, 6, H::coatedSinglePly, H::snareSide, 165, 1.4, 0.4, false, 0.3 },
} };

// The zeros are filled in by tomModel(), and the value after the two heads is a factor on the
// slot's pitch, not Hz as in the kick and snare rows. A row taken straight from tomSeries()
// therefore has no usable size or pitch.
constexpr std::array<DrumModel, 4> toms { {
    { "Vintage Maple", 0, 0, M::maple, 5, H::coatedSinglePly, H::clearSinglePly, 1, 1.05, 0.3, false, 0.1 },
    { "Studio Birch", 0, 0, M::birch, 6, H::doublePly, H::clearSinglePly, 1.05, 1, 0.85, true, 0.2 },
    { "Jazz Mahogany", 0, 0, M::mahogany, 5, H::calfskin, H::coatedSinglePly, 1.25, 1.1, 0.2, false, 0.05 },
    { "Clear Acrylic", 0, 0, M::acrylic, 6, H::clearSinglePly, H::clearSinglePly, 1, 1, 0.9, false, 0 },
} };

struct TomSlot
{
    double diameter, depth, tuning;
};

// Diameter and depth in inches and pitch in Hz, from the smallest tom to the largest; every series
// shares these four sizes.
constexpr std::array<TomSlot, 4> tomSlots { { { 10, 8, 160 }, { 12, 9, 128 }, { 14, 14, 98 }, { 16, 16, 82 } } };

constexpr std::array<CymbalModel, 6> crashes { {
    { "B20 Bright 16\"", S::crash, 16, 0.85, A::b20, 0.5, 0.3, 0.7, 0.4, 0, 0 },
    { "B20 Dark Hammered 18\"", S::crash, 18, 0.8, A::b20, 0.4, 0.85, 0.6, 0.38, 0, 0 },
    { "B8 Bright 17\"", S::crash, 17, 0.9, A::b8, 0.55, 0.15, 0.4, 0.4, 0, 0 },
    { "Turkish Hand Hammered 19\"", S::crash, 19, 0.72, A::b20, 0.35, 1, 0.9, 0.35, 0.1, 0 },
    { "Brass 16\"", S::crash, 16, 0.9, A::brass, 0.5, 0.1, 0.3, 0.4, 0.05, 0 },
    { "Heavy Crash 20\"", S::crash, 20, 1.2, A::b20, 0.6, 0.3, 0.6, 0.45, 0, 0 },
} };

// The shape field tells these rows apart, not the list they are in: one of them is a plain crash.
// The stack stores only its larger diameter, 16; the 14 appears in the name alone.
constexpr std::array<CymbalModel, 5> effects { {
    { "China 18\"", S::china, 18, 0.8, A::b20, 0.3, 0.6, 0.5, 0.35, 0.8, 0 },
    { "Splash 10\"", S::splash, 10, 0.6, A::b20, 0.5, 0.4, 0.7, 0.4, 0, 0 },
    { "Stack 16/14\"", S::stack, 16, 0.9, A::b8, 0.5, 0.3, 0.3, 0.4, 1, 0 },
    { "Trash Crash 18\"", S::crash, 18, 0.75, A::b20, 0.4, 0.9, 0.8, 0.35, 0.5, 0 },
    { "Small China 14\"", S::china, 14, 0.7, A::b8, 0.3, 0.3, 0.4, 0.35, 0.7, 0 },
} };

constexpr std::array<CymbalModel, 4> rides { {
    { "B20 Dark Jazz 22\"", S::ride, 22, 1.5, A::b20, 0.35, 0.9, 0.8, 0.35, 0.05, 0 },
    { "B20 Classic 21\"", S::ride, 21, 2, A::b20, 0.55, 0.4, 0.6, 0.45, 0, 0 },
    { "Rock Ping 20\"", S::ride, 20, 2.5, A::b20, 0.7, 0.1, 0.3, 0.55, 0, 0 },
    { "B8 Bright 20\"", S::ride, 20, 2, A::b8, 0.6, 0.15, 0.3, 0.5, 0, 0 },
} };

// Only these rows fill the last field, the thickness of the lower cymbal, and in each pair it is
// the heavier one.
constexpr std::array<CymbalModel, 4> hihats { {
    { "B20 Classic 14\"", S::hihat, 14, 1, A::b20, 0.5, 0.4, 0.6, 0.4, 0, 1.3 },
    { "B20 Dark 14\"", S::hihat, 14, 0.9, A::b20, 0.45, 0.85, 0.8, 0.38, 0.05, 1.2 },
    { "Heavy Rock 15\"", S::hihat, 15, 1.3, A::b20, 0.6, 0.2, 0.4, 0.45, 0, 1.6 },
    { "B8 Bright 14\"", S::hihat, 14, 1, A::b8, 0.55, 0.15, 0.3, 0.4, 0, 1.3 },
} };

// The three arrays run in parallel, one entry per partial. Ratios multiply the fundamental, so the
// second partial of the large cowbell lies at 545 * 1.49, about 812 Hz. In each row the higher
// partials are weaker and die away sooner.
constexpr std::array<PercModel, 5> percs { {
    { "Large Cowbell",
      545,
      { 1, 1.49, 2.62, 3.17, 4.2 },
      { 1, 0.7, 0.45, 0.35, 0.2 },
      { 0.6, 0.45, 0.3, 0.25, 0.15 },
      Stick::woodTip },
    { "Small Cowbell",
      820,
      { 1, 1.52, 2.7, 3.3, 4.4 },
      { 1, 0.65, 0.4, 0.3, 0.15 },
      { 0.4, 0.3, 0.2, 0.15, 0.1 },
      Stick::woodTip },
    { "Wood Block",
      900,
      { 1, 2.68, 4.3, 6.1, 8.2 },
      { 1, 0.5, 0.25, 0.1, 0.05 },
      { 0.09, 0.05, 0.03, 0.02, 0.015 },
      Stick::woodTip },
    { "Claves",
      2450,
      { 1, 2.76, 5.4, 8.93, 13.3 },
      { 1, 0.3, 0.1, 0.05, 0.02 },
      { 0.35, 0.15, 0.08, 0.05, 0.03 },
      Stick::woodTip },
    { "Agogo High",
      1050,
      { 1, 2.32, 3.9, 5.6, 7.5 },
      { 1, 0.55, 0.3, 0.15, 0.08 },
      { 0.9, 0.5, 0.3, 0.2, 0.12 },
      Stick::woodTip },
} };

// Leaves out the snare-side head, which is reserved for the resonant side of the snares.
constexpr std::array<HeadType, 5> selectable { H::clearSinglePly, H::coatedSinglePly, H::doublePly,
                                               H::oilFilledDoublePly, H::calfskin };
constexpr std::array<Stick, 4> hand { Stick::woodTip, Stick::nylonTip, Stick::rods, Stick::feltMallet };
// A position in this list is not the enum value: position 0 is feltBeater, whose value is 4.
// Choices must be looked up through the list, not cast to Stick.
constexpr std::array<Stick, 3> beaters { Stick::feltBeater, Stick::woodBeater, Stick::plasticBeater };

template <typename Row, std::size_t n, typename E>
const Row& row (const std::array<Row, n>& table, E value) noexcept
{
    // A negative value wraps to a huge index here, so it ends on the last row like any other value
    // that is too large. Debug builds stop at the assert; with asserts disabled, an alloy value of
    // 9 reads row 2. The table must have at least one row, or n - 1 would wrap too.
    const auto index = static_cast<std::size_t> (value);
    assert (index < n);
    return table[std::min (index, n - 1)];
}
} // namespace

const MaterialData& materialData (ShellMaterial value) noexcept { return row (materials, value); }
const HeadData& headData (HeadType value) noexcept { return row (heads, value); }
const StickData& stickData (Stick value) noexcept { return row (sticks, value); }
const AlloyData& alloyData (Alloy value) noexcept { return row (alloys, value); }

// Spans do not check their index, so a stored model number should go through clampIndex() with the
// span's size first.
std::span<const DrumModel> kickModels() noexcept { return kicks; }
std::span<const DrumModel> snareModels() noexcept { return snares; }
std::span<const DrumModel> tomSeries() noexcept { return toms; }
std::span<const CymbalModel> crashModels() noexcept { return crashes; }
std::span<const CymbalModel> fxModels() noexcept { return effects; }
std::span<const CymbalModel> rideModels() noexcept { return rides; }
std::span<const CymbalModel> hihatModels() noexcept { return hihats; }
std::span<const PercModel> percModels() noexcept { return percs; }
std::span<const HeadType> selectableHeads() noexcept { return selectable; }
std::span<const Stick> handSticks() noexcept { return hand; }
std::span<const Stick> kickBeaters() noexcept { return beaters; }

DrumModel tomModel (int series, int slot) noexcept
{
    // Works on a copy, as the table row is constant and shared by all four slots. The literal
    // bound 3 matches both tables; a row added to either stays unreachable until its bound is
    // raised.
    DrumModel model = toms[std::clamp (series, 0, 3)];
    const TomSlot& size = tomSlots[static_cast<std::size_t> (std::clamp (slot, 0, 3))];
    model.diameter = size.diameter;
    model.depth = size.depth;
    // The copy still holds the series factor at this point, so the product is the pitch in Hz:
    // Jazz Mahogany in slot 0 gives 160 * 1.25 = 200.
    model.tuning = size.tuning * model.tuning;
    return model;
}
} // namespace nq::drums
