/*
 * Computes one point of the tone curve, from the channel's passive network if it has one and
 * otherwise from its tone stack.
 */
#include "nq/ampsim/amp/AmpToneCurve.h"

#include "nq/dsp/filters/Taper.h"
#include "nq/dsp/filters/ToneStack.h"

#include <algorithm>

namespace nq::ampsim
{
float AmpToneCurve::magnitudeDb (const AmpModel& model, int channelIndex, float bass, float mid, float treble,
                                 int modelsSerial, float hz)
{
    if (model.channels.empty())
        return -10.0f;
    const auto& channel = model.channels[(size_t)std::clamp (channelIndex, 0, (int)model.channels.size() - 1)];
    if (!channel.hasToneStack)
        return -10.0f;

    if (channel.toneNetwork.has_value())
    {
        // The address alone could match after a reload put another network in the same place; the
        // serial tells them apart.
        if (preparedFrom != &*channel.toneNetwork || preparedSerial != modelsSerial)
        {
            network.prepare (48000.0, *channel.toneNetwork);
            preparedFrom = &*channel.toneNetwork;
            preparedSerial = modelsSerial;
        }
        const float controls[] = { bass, mid, treble };
        network.setControls (controls);
        return (float)network.analogMagnitudeDb (hz);
    }
    // Bass is clamped and tapered here; the network path takes plain fractions because its
    // elements carry their own taper.
    const auto analog = dsp::filters::ToneStack::makeAnalog (
        channel.toneStack, dsp::filters::applyTaper (1, std::clamp (bass, 0.0f, 1.0f)), mid, treble);
    return (float)dsp::filters::ToneStack::analogMagnitudeDb (analog, hz);
}
} // namespace nq::ampsim
