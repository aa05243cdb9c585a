#pragma once

namespace nq::te
{
/** The clock the audio callback reads to measure its load: the machine's steady clock,
    or one a test steps so that a load is set exactly. */
class CallbackClock
{
public:
    virtual ~CallbackClock() = default;

    /** Audio thread: seconds on a clock that never goes back. Takes no lock. */
    virtual double nowSeconds() noexcept = 0;

    /** The machine's monotonic clock; one object for the whole program. */
    static CallbackClock& steady() noexcept;
};
} // namespace nq::te
