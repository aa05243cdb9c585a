#pragma once

#include <span>
#include <vector>

namespace nq::dsp::delay
{
/** The bucket-brigade device a pedal's delay, chorus or flanger runs on. */
struct BucketBrigadeModel
{
    int stages = 1024;
    double lowestLevel = 0.0; // lowest value a bucket can hold
    double highestLevel = 9.0;
    double gain = 1.0; // output gain
};

/**
    A clocked bucket-brigade delay. It works only on clock ticks and follows a clock that changes per
    sample through a phase accumulator, so a modulated delay needs no resampling of the ring. The
    output is the held value averaged over each sample. prepare allocates; the rest does not.
*/
class BucketBrigade
{
public:
    /** Sizes the ring (half the stages + 2, at least 3) and resets to the middle of the range. */
    void prepare (double sampleRate, const BucketBrigadeModel& model);

    /** Fills every bucket with level and holds level x gain at the output. */
    void reset (double level) noexcept;

    /** Narrows what a bucket can hold; the order of the two levels does not matter. */
    void setRange (double levelA, double levelB) noexcept;

    /** One sample through the device at the given clock; 0 while not prepared. */
    double process (double input, double clockHz) noexcept;

    /** process over a run of samples in two halves, for a device whose input is worked out from its
        own output (the feedback of a delay): the outputs at these clocks first, then the inputs. The
        output reads buckets a whole ring's turn old, so the run reads none of its own while its ticks
        number fewer than half the stages: the same values as process sample by sample. False (nothing
        moved) for a run that ticks that often or is longer than prepare allows; it then goes
        through process. */
    bool readAhead (std::span<const double> clockHz, std::span<double> out) noexcept;

    /** The inputs of the run readAhead last took (as many), written into the buckets at its ticks. */
    void writeBehind (std::span<const double> inputs) noexcept;

    /** The delay in seconds at a clock frequency; 0 for a clock that is not above 0. */
    double delayFor (double clockHz) const noexcept;

    std::size_t getRingSize() const noexcept { return ring.size(); }

private:
    BucketBrigadeModel model;
    double period = 1.0 / 44100.0;
    int half = 1;
    std::vector<double> ring;
    std::size_t writeIndex = 0;
    double phase = 0.0;
    double previousInput = 0.0;
    double heldOutput = 0.0;
    // readAhead's ticks, for writeBehind: each one's sample in the run and its time in that sample,
    // written from the ring position the run started at. Room for half the stages, made at prepare.
    struct Tick
    {
        std::size_t sample;
        double at;
    };
    std::vector<Tick> ticksAhead;
    std::size_t ticksTaken = 0, writeFrom = 0;
};
} // namespace nq::dsp::delay
