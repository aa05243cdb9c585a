#pragma once

#include <cstdint>

namespace nq::piano
{
/** The three instruments; the index also selects the board file and is the "model" parameter's value. */
enum class ModelKind : std::int32_t
{
    SmallGrand = 0,
    Upright = 1,
    ConcertGrand = 2
};

/** One model's string scale, from which every key's strings and hammer are computed. */
struct ScaleDesign
{
    const char* name;
    double maxLength; ///< m, asymptote of the speaking-length curve
    double tension; ///< N, design tension of a plain string
    double sustain; ///< divides the fundamental's decay rate
    double damperStrength; ///< multiplies the damper decay rate
    double hammerDizoScale; ///< multiplies the hammer mass
    bool upright; ///< una corda slows the hammer instead of shifting it
};

/** Felt hammer: force = stiffness * compression^exponent, with a relaxation time. */
struct HammerParameters
{
    double dizo = 0.003; ///< kg
    double stiffness = 4.5e9;
    double exponent = 2.5;
    double hysteresis = 2.5e-5; ///< s
};

/** Everything the strings and the hammer of one key need. */
struct NoteParameters
{
    std::int32_t note = 60;
    double frequency = 261.63;
    double length = 0.62;
    double tension = 720.0;
    double linearDensity = 0.007;
    double diameter = 0.001; ///< the core for wound strings
    bool wound = false;
    double inharmonicity = 0.0004;
    std::int32_t strings = 3;
    std::int32_t partials = 40; ///< partials below 18 kHz
    double strikePosition = 0.12; ///< fraction of the length
    double hammerWidth = 0.018; ///< m
    double fundamentalDecay = 0.5; ///< 1/s, 6.91 / T60
    double highDamping = 3e-8;
    double companionLevel = 0.03;
    double damperDecay = 25.0; ///< 1/s added by a fully engaged damper
    bool hasDamper = true;
    double damperPosition = 0.19;
    double damperWidth = 0.07;
    double axialStiffness = 2e5; ///< N, E A of the (core) wire
    double longitudinalFrequency = 2000.0;
    HammerParameters hammer;
};

/** The user's adjustment of hammers and strings; every field is a factor except unison (cents). */
struct Voicing
{
    double hardness = 1.0;
    double hammerWidth = 1.0;
    double unison = 0.2;
    double inharmonicity = 1.0;
    double sustain = 1.0;
    double trebleDamping = 1.0;
    double bridgeCoupling = 1.0;

    bool operator== (const Voicing&) const = default;
};

/** The design row of one of the three models. */
const ScaleDesign& scaleDesign (ModelKind model) noexcept;

/** All physical parameters of a key; the note is clamped to 21..108. */
NoteParameters computeNote (const ScaleDesign& design, int note, double a4Hz) noexcept;

/** How strongly the damper grips partial k (from 1) relative to the fundamental. */
double damperEfficiency (const NoteParameters& note, int partial) noexcept;
} // namespace nq::piano
