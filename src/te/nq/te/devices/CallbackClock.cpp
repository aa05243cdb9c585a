/*
 * Supplies a fallback steady clock and an atomic pointer that can replace it for the whole
 * program.
 */
#include "nq/te/devices/CallbackClock.h"

#include <atomic>
#include <chrono>

namespace nq::te
{
namespace
{
class SteadyClock final : public CallbackClock
{
public:
    double nowSeconds() noexcept override
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};
} // namespace

CallbackClock& CallbackClock::steady() noexcept
{
    static SteadyClock clock;
    return clock;
}

namespace
{
std::atomic<CallbackClock*> standardClock { nullptr };
} // namespace

CallbackClock& CallbackClock::standard() noexcept
{
    // Loaded once, so a concurrent setStandard (nullptr) cannot slip between check and use.
    auto* clock = standardClock.load();
    return clock != nullptr ? *clock : steady();
}

// The caller keeps ownership; nullptr brings back the steady clock.
void CallbackClock::setStandard (CallbackClock* clock) noexcept { standardClock.store (clock); }
} // namespace nq::te
