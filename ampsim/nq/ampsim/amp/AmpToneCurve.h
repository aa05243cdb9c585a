#pragma once

#include "nq/ampsim/amp/AmpModel.h"

#include "nq/dsp/filters/PassiveNetwork.h"

namespace nq::ampsim
{
/**
    The tone control's magnitude response for the panel's curve. A channel with a passive tone network
    needs that network prepared; it is prepared again only when the description it came from, or the
    models' serial, changed. Message thread.
*/
class AmpToneCurve
{
public:
    /** The magnitude in dB at a frequency for a channel (clamped) of a model at knob fractions 0..1;
        -10 for a channel without a tone circuit. */
    float magnitudeDb (const AmpModel& model, int channelIndex, float bass, float mid, float treble, int modelsSerial,
                       float hz);

private:
    dsp::filters::PassiveNetwork network;
    const void* preparedFrom = nullptr;
    int preparedSerial = -1;
};
} // namespace nq::ampsim
