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

    /** The clock a device manager reads when none is set on it: `steady` unless a program set
        another before its first device started (test programs hold theirs still, so the load of a
        busy machine never mutes what a test listens to). Any thread. */
    static CallbackClock& standard() noexcept;
    static void setStandard (CallbackClock* clock) noexcept;
};
} // namespace nq::te
