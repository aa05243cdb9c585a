#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace nq::wave::circuit
{
/** A power tube with its Koren pentode constants and the stage defaults it brings. */
struct TubeType
{
    std::string_view name;
    double mu, ex, kg1, kg2, kp, kvb;
    double defaultIdleAmps, defaultBplus, defaultRaa;
};

/** An output transistor: bipolar (Is, n) or MOSFET (Vth, K), with its stage defaults. */
struct TransistorType
{
    std::string_view name;
    std::int32_t device; // 0 bipolar, 1 MOSFET
    double saturationAmps, emission, thresholdVolts, transconductance;
    double defaultBias, defaultRe, defaultNfb;
};

/** Tube stage values; -1 means the type's default. */
struct TubeStageComponents
{
    double bplus = -1.0, raa = -1.0, idle = -1.0, nfb = 6.0, sag = 0.25, tlow = 20.0, thigh = 16000.0;
    bool operator== (const TubeStageComponents&) const = default;
};

/** Transistor stage values; -1 means the type's default. */
struct TransistorStageComponents
{
    double rail = 35.0, bias = -1.0, re = -1.0, rl = 8.0, nfb = -1.0, clow = 15.0;
    bool operator== (const TransistorStageComponents&) const = default;
};

enum class ComponentUnit : std::int32_t
{
    volts = 0,
    ohms,
    amperes,
    decibels,
    hertz,
    fraction
};

struct StageComponentInfo
{
    std::string_view id, label;
    ComponentUnit unit;
    double minimum, maximum;
};

std::span<const TubeType> tubeTypes() noexcept;
std::span<const TransistorType> transistorTypes() noexcept;
std::span<const StageComponentInfo> tubeComponents() noexcept;
std::span<const StageComponentInfo> transistorComponents() noexcept;

double getValue (const TubeStageComponents&, int index) noexcept;
double getValue (const TransistorStageComponents&, int index) noexcept;
void setValue (TubeStageComponents&, int index, double value) noexcept;
void setValue (TransistorStageComponents&, int index, double value) noexcept;
/** A copy with every field that is exactly -1 replaced by its default for the (clamped) type. */
TubeStageComponents resolved (const TubeStageComponents&, int tubeType) noexcept;
TransistorStageComponents resolved (const TransistorStageComponents&, int transistorType) noexcept;
/** First field that is not -1 and not finite or out of range; -1 when all pass. */
int validate (const TubeStageComponents&) noexcept;
int validate (const TransistorStageComponents&) noexcept;
} // namespace nq::wave::circuit
