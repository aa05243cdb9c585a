#pragma once

#include <cstdint>
#include <span>

namespace nq::dsp::circuit
{
/** The nonlinear devices as the solver sees them: each owns one or more
    ports (controlling voltages) and gives a current per port, with the slope
    of each of its currents to each of its own voltages. Part of the
    simulator's inside. */
enum class DeviceType : std::int32_t
{
    diode, // 0 is, 1 thermal volts
    ota, // 0 bias amperes (set from outside)
    selfBiasedOta, // port 0 input difference, port 1 bias pin; 0 biasIs, 1 thermal volts of the pin
    railClamp, // 0 high rail, 1 low rail
    bjt, // port 0 forward junction, port 1 reverse junction; 0 is, 1 thermal volts, 2 leakage amperes,
    // 3 and 4 the leakage's shares of the forward and reverse currents
    jfet, // port 0 Vgs, port 1 Vds; 0 beta, 1 pinch-off magnitude, 2 lambda, 3 sign (+1 n, -1 p)
    opampInput, // 0 transconductance, 1 current limit
    opampOutput, // 0 output conductance, 1 mid rail, 2 half swing
    photocell, // 0 conductance (moved between samples by the cell)
    diodePair, // two like diodes back to back, port 1 reading minus port 0's voltage; as diode
    diodeChain // two like diodes in series through a node of their own (see DiodeChainTable); as diode
};

class DiodeChainTable;

inline constexpr double thermalVoltage = 0.025852; // volts, at room temperature
inline constexpr int maxDevicePorts = 2;

struct Device
{
    DeviceType type = DeviceType::diode;
    std::int32_t ports = 1;
    std::int32_t firstPort = 0;
    std::int32_t slopeOffset = 0; // ports x ports slopes, row-major: d current r / d voltage c
    double p[5] {};
    // Fixed by prepareDevice from p, so that a sample's evaluations need not divide: a junction's
    // 1 / thermal volts, a transistor's leakage per ampere of its reverse junction.
    double inverseThermal = 0.0, leakScale = 0.0, tanhScale = 0.0;
    // Set on the first of two devices evaluated together, side by side: an op-amp's input device
    // when its output device follows it (their tanh), a self-biased OTA or a JFET when one of its
    // kind follows it (the two in two lanes).
    enum class SideBySide : std::uint8_t
    {
        none,
        opampStages,
        otas,
        jfets,
        otaQuad // four externally biased OTAs in a row, in four lanes
    };
    SideBySide sideBySide = SideBySide::none;
    const DiodeChainTable* chain = nullptr; // a diode chain's law, held by the circuit's stamps
};

/** Sets each run of four externally biased OTAs in a row (none side by side yet) to go side by side in
    four lanes (SideBySide::otaQuad on the first); whether it set any. */
bool setOtaQuadsSideBySide (std::span<Device> devices) noexcept;

/** Works out the device's fixed derived values from its parameters; again after those change. */
void prepareDevice (Device& device) noexcept;

/** Fills the device's port currents and its slope block for its port voltages. */
void evaluateDevice (const Device& device, const double* voltages, double* currents, double* slopes) noexcept;

/** evaluateDevice for every device (each prepared by prepareDevice), their ports and slope blocks laid out one after
    another as each device's firstPort and slopeOffset say, in one pass (the same values). With `wide` it runs in AVX2's
    instructions where the processor has them (the same values again; tests turn it off to compare). With `sideBySide`
    the OTAs and JFETs marked so go two at a time (the same values once more); without it each goes on its own, and a
    pass over devices that have no such pairs keeps to its plain loop. */
void evaluateDevices (std::span<const Device> devices, const double* voltages, double* currents, double* slopes,
                      bool wide = true, bool sideBySide = false) noexcept;

/** An op-amp's output stage and its rail clamp (devices 0 and 1 of `stageAndClamp`, both on its inner
    node's voltage `v`): the two currents and their slopes as evaluateDevices gives them, but for the
    clamp's softplus, within 1e-12 A of it, worked out with the stage's tanh against a rail. */
void evaluateOutputStage (std::span<const Device> stageAndClamp, double v, double* currents, double* slopes) noexcept;

/** How far the currents of an output stage and its clamp (weighted by g0 and g1, as a residual
    v - open + g0 i0 + g1 i1 takes them) bend away from their tangent at a voltage: within `reach` of
    it, |g0 i0''| + |g1 i1''| stays under tanhBend e^(tanhRate r) + clampBend e^(clampRate r) at a
    distance r, and the currents as worked out stray from smooth ones by `roughness` or less. A reach
    of 0 where no bound is had (both rails near). */
struct OutputStageBend
{
    double tanhBend = 0.0, clampBend = 0.0, tanhRate = 0.0, clampRate = 0.0, reach = 0.0, roughness = 0.0;
};

/** The bend of the output stage and clamp of evaluateOutputStage about `v`, where their slopes are
    `slopes`. */
OutputStageBend outputStageBend (std::span<const Device> stageAndClamp, double v, const double* slopes, double g0,
                                 double g1) noexcept;

/** Shockley's law, continued as a straight line far into conduction so a wild
    Newton trial stays finite. */
double junctionCurrent (double is, double thermalVolts, double v, double& slope) noexcept;

} // namespace nq::dsp::circuit
