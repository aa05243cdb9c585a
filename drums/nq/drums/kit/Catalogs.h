#pragma once

#include <cstdint>
#include <span>

namespace nq::drums
{
/** Shell materials; values index the material table. Materials brass to steel are metal. */
enum class ShellMaterial : std::int32_t
{
    maple,
    birch,
    mahogany,
    acrylic,
    brass,
    aluminum,
    steel
};

struct MaterialData
{
    const char* name;
    double waveSpeed; ///< m/s; with shell thickness and diameter sets the shell's plate modes
    double shellQ;
    double shellExcitation; ///< how strongly a stroke drives the shell modes
    double shellLevel;
    std::uint32_t colour; ///< ARGB
};

enum class HeadType : std::int32_t
{
    clearSinglePly,
    coatedSinglePly,
    doublePly,
    oilFilledDoublePly,
    calfskin,
    snareSide
};

struct HeadData
{
    const char* name;
    double thickness; ///< mm
    double damping; ///< loss factor
    double highDamping; ///< loss rising with the square of frequency
};

enum class Stick : std::int32_t
{
    woodTip,
    nylonTip,
    rods,
    feltMallet,
    feltBeater,
    woodBeater,
    plasticBeater
};

struct StickData
{
    const char* name;
    double mass; ///< kg
    double contactStiffness; ///< force = contactStiffness * compression^contactExponent
    double contactExponent;
    double hysteresis; ///< loss of the contact, s
};

enum class Alloy : std::int32_t
{
    b20,
    b8,
    brass
};

struct AlloyData
{
    const char* name;
    double youngsModulus; ///< Pa
    double density; ///< kg/m^3
    double lossFactor;
    std::uint32_t colour;
};

/** A kick, snare or tom. In a tom series row diameter and depth are 0 and tuning is a factor. */
struct DrumModel
{
    const char* name;
    double diameter; ///< inches
    double depth; ///< inches
    ShellMaterial material;
    double thickness; ///< shell, mm
    HeadType batterHead;
    HeadType resonantHead;
    double tuning; ///< batter fundamental in Hz
    double resonantRatio;
    double brightness; ///< 0..1: less head damping, less shell excitation
    bool stiffHoops;
    double muffling; ///< built in, added to the piece's setting
};

enum class CymbalShape : std::int32_t
{
    crash,
    ride,
    china,
    splash,
    stack,
    hihat
};

struct CymbalModel
{
    const char* name; ///< ends in the inch sign
    CymbalShape shape;
    double diameter; ///< inches
    double thickness; ///< mm
    Alloy alloy;
    double brightness;
    double hammering;
    double lathing;
    double bellSize; ///< relative to the cymbal
    double trashiness;
    double bottomThickness; ///< mm; the lower cymbal of a hi-hat pair, else 0
};

struct PercModel
{
    const char* name;
    double fundamental; ///< Hz
    double ratios[5];
    double amplitudes[5];
    double decays[5]; ///< s
    Stick stick;
};

/** Row lookups take a valid value; callers clamp settings into the catalogs. Any thread. */
const MaterialData& materialData (ShellMaterial) noexcept;
const HeadData& headData (HeadType) noexcept;
const StickData& stickData (Stick) noexcept;
const AlloyData& alloyData (Alloy) noexcept;

std::span<const DrumModel> kickModels() noexcept;
std::span<const DrumModel> snareModels() noexcept;
std::span<const DrumModel> tomSeries() noexcept;
std::span<const CymbalModel> crashModels() noexcept;
std::span<const CymbalModel> fxModels() noexcept;
std::span<const CymbalModel> rideModels() noexcept;
std::span<const CymbalModel> hihatModels() noexcept;
std::span<const PercModel> percModels() noexcept;

/** The heads a user may choose instead of the model's own batter head. */
std::span<const HeadType> selectableHeads() noexcept;
std::span<const Stick> handSticks() noexcept;
std::span<const Stick> kickBeaters() noexcept;

/** The series row sized and tuned for a tom slot (0 the 10 inch to 3 the 16 inch); both indices clamped to 0..3. */
DrumModel tomModel (int series, int slot) noexcept;

/** Index clamped into 0..count-1 (0 for an empty list). */
inline std::size_t clampIndex (int index, std::size_t count) noexcept
{
    if (index <= 0 || count == 0)
        return 0;
    return static_cast<std::size_t> (index) >= count ? count - 1 : static_cast<std::size_t> (index);
}
} // namespace nq::drums
