#include "nq/te/devices/CallbackClock.h"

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
} // namespace nq::te
