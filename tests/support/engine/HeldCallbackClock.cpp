#include "nq/te/devices/CallbackClock.h"

// Test programs that run the engine's device callback hold its load clock still: a test listens to
// what the graph computes, and a busy machine must not make the overload mute cut it. Tests of the
// mute set a clock of their own on the device manager.
namespace
{
class HeldClock final : public nq::te::CallbackClock
{
public:
    double nowSeconds() noexcept override { return 0.0; }
};

HeldClock held;
const bool installed = []
{
    nq::te::CallbackClock::setStandard (&held);
    return true;
}();
} // namespace
