#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>

namespace nq::te
{
class TempoSequence;

/** One tempo point (node TEMPO): from its start beat the tempo is `bpm` quarter
    notes per minute. Curve 1 (or -1) holds the tempo until the next point; any
    other curve glides linearly (in beats) to the next point's tempo. */
class TempoSetting
{
public:
    TempoSetting (TempoSequence&, const juce::ValueTree&);

    juce::ValueTree state;

    static constexpr double minBpm = 1.0, maxBpm = 1000.0;

    double getStartBeat() const;
    void setStartBeat (double);
    double getStartTime() const;
    double getBpm() const;
    void setBpm (double);
    float getCurve() const;
    void setCurve (float);
    bool isRamp() const { return std::abs (getCurve()) < 0.999f; }

private:
    TempoSequence& sequence;
};

/** One time signature (node TIMESIG), in force from its start beat. */
class TimeSigSetting
{
public:
    TimeSigSetting (TempoSequence&, const juce::ValueTree&);

    juce::ValueTree state;

    double getStartBeat() const;
    void setStartBeat (double);
    double getStartTime() const;
    /** 1..32; a damaged file's values are read into that range. */
    int getNumerator() const;
    void setNumerator (int);
    int getDenominator() const;
    void setDenominator (int);
    /** Length of one bar in quarter notes. */
    double getBarLengthInBeats() const { return getNumerator() * 4.0 / getDenominator(); }

private:
    TempoSequence& sequence;
};
} // namespace nq::te
