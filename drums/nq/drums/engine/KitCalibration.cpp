/*
 * Turns fixed tables of per-piece levels and tone corrections into linear factors and filter
 * coefficients for one sample rate. A calibration starts neutral, takes its sampled far factor,
 * then its level row and far shelf, and last its cascades; two early returns leave the later
 * stages neutral. The kick gets no cascade, as its close tone is matched by a separate pair of
 * filters. Coefficients hold for the given rate only and must be computed again when it changes.
 */
#include "nq/drums/engine/KitCalibration.h"

#include "nq/drums/mixer/Cookbook.h"

#include <cmath>

namespace nq::drums
{
namespace
{
using Coefficients = cookbook::Coefficients;

double cappedOmega (double frequency, double sampleRate) noexcept
{
    // Keeps the design frequency below half the sample rate, where sin(w) would reach 0: at a rate
    // of 16000 Hz, 8000 Hz becomes 7200 Hz. At 44100 Hz the cap is 19845 Hz, above every frequency
    // used here.
    return cookbook::omega (std::min (frequency, 0.45 * sampleRate), sampleRate);
}

/** The shelves with shelf slope 1. */
Coefficients lowShelf (double frequency, double gainDb, double sampleRate) noexcept
{
    const double w = cappedOmega (frequency, sampleRate);
    return cookbook::lowShelf (w, gainDb, std::sin (w) / 1.414);
}

Coefficients highShelfSlope (double frequency, double gainDb, double sampleRate) noexcept
{
    const double w = cappedOmega (frequency, sampleRate);
    // 1.414 is 2 * 0.707, so this equals highShelf() with a q of 0.707.
    return cookbook::highShelf (w, gainDb, std::sin (w) / 1.414);
}

Coefficients peak (double frequency, double gainDb, double q, double sampleRate) noexcept
{
    const double w = cappedOmega (frequency, sampleRate);
    return cookbook::peaking (w, gainDb, std::sin (w) / (2.0 * q));
}

Coefficients highShelf (double frequency, double gainDb, double q, double sampleRate) noexcept
{
    const double w = cappedOmega (frequency, sampleRate);
    return cookbook::highShelf (w, gainDb, std::sin (w) / (2.0 * q));
}

float fromDb (double db) noexcept { return static_cast<float> (std::pow (10.0, db / 20.0)); }

struct LevelRow
{
    // The gain is a bare power of ten, not decibels: 0.05 gives 10^0.05, about 1.122 or 1 dB. Rows
    // fill the fields by position.
    double gainExponent, farDb, roomDb;
    double shelfDb, shelfHz; ///< shelfHz 0: no far filter
};

/** The level and far-tone row of a piece that plays a measured body. */
LevelRow levelRow (Piece piece) noexcept
{
    switch (piece)
    {
        case Piece::kick: return { 0.0, -4.5, -5.1, -14.0, 150.0 };
        case Piece::snare: return { 0.05, 3.0, -14.5, -7.0, 120.0 };
        case Piece::tom1:
        case Piece::tom2: return { 0.075, 0.0, 0.0, -6.0, 300.0 };
        case Piece::tom3: return { 0.285, -4.4, -7.0, -8.0, 200.0 };
        case Piece::tom4: return { 0.075, -3.9, -6.8, -8.0, 200.0 };
        case Piece::hihat: return { 0.0, 0.0, -12.0, 0.0, 0.0 };
        case Piece::crash1: return { -0.295, 1.4, -10.5, 0.0, 0.0 };
        case Piece::crash2: return { -0.475, -0.4, -12.3, 0.0, 0.0 };
        case Piece::fx: return { -0.8, 0.0, -9.0, 0.0, 0.0 };
        case Piece::ride: return { -0.575, -1.0, -12.0, 0.0, 0.0 };
        case Piece::perc: return { -0.25, 0.0, -8.0, 0.0, 0.0 };
    }
    return { 0.0, 0.0, 0.0, 0.0, 0.0 };
}

void setCascade (PieceCalibration& calibration, std::initializer_list<Coefficients> sections) noexcept
{
    // Sections past the end of the list keep their defaults, yet runCascade() still runs all
    // three.
    for (auto& cascade : calibration.cascades)
    {
        std::size_t i = 0;
        for (const auto& section : sections)
            cascade.setCoefficients (i++, section);
    }
    calibration.cascadesOn = true;
}
} // namespace

PieceCalibration calibrationFor (Piece piece, bool hasBody, double rate) noexcept
{
    PieceCalibration calibration;
    // Recordings reach the distant microphones quieter than the models do.
    switch (piece)
    {
        case Piece::hihat:
        case Piece::ride: calibration.sampledFarFactor = 1.678804f; break;
        case Piece::crash1: calibration.sampledFarFactor = 1.2589254f; break;
        case Piece::crash2: calibration.sampledFarFactor = 1.1885022f; break;
        default: break;
    }
    // The sampled far factor has to be set before this return, since it is all that a piece
    // without a body gets.
    if (!hasBody && piece != Piece::perc)
        return calibration;

    const auto row = levelRow (piece);
    calibration.gain = static_cast<float> (std::pow (10.0, row.gainExponent));
    calibration.farFactor = fromDb (row.farDb);
    calibration.roomFactor = fromDb (row.roomDb);
    // Replaces the factors of 1 that the row's 0 dB entries have just produced, so editing those
    // two entries changes nothing for these toms.
    if (piece == Piece::tom1 || piece == Piece::tom2)
    {
        // The small toms' far recordings came out of phase with their close ones.
        calibration.farFactor = -1.9275249f;
        calibration.roomFactor = 0.19275248f;
    }
    if (row.shelfHz > 0.0)
        calibration.farFilter.setCoefficients (0, lowShelf (row.shelfHz, row.shelfDb, rate));

    // Only percussion without a body leaves here, with its levels set. It has no cascade below
    // either, so its result is the same with or without a body.
    if (!hasBody)
        return calibration;
    switch (piece)
    {
        case Piece::snare:
            setCascade (calibration, { peak (700.0, -6.0, 1.0, rate), highShelf (8000.0, 5.0, 0.707, rate) });
            break;
        case Piece::tom1: setCascade (calibration, { peak (1200.0, -7.0, 0.6, rate) }); break;
        case Piece::tom2: setCascade (calibration, { peak (1050.0, -7.0, 0.6, rate) }); break;
        case Piece::tom3: setCascade (calibration, { peak (700.0, -8.0, 0.8, rate) }); break;
        case Piece::tom4:
            setCascade (calibration, { peak (80.0, 6.0, 1.0, rate), highShelf (5000.0, 8.0, 0.707, rate) });
            break;
        default: break;
    }
    return calibration;
}

KickMatch kickMatchFor (int bodyVariant, double rate) noexcept
{
    if (bodyVariant != 0)
        return {};
    return { peak (5600.0, 9.0, 0.9, rate), highShelfSlope (900.0, 7.0, rate) };
}
} // namespace nq::drums
