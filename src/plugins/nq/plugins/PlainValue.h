#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>

namespace nq::plugins
{
/**
    A parameter's plain value as the audio thread may use it. A host can leave a value that is not a
    number (a normalised NaN passes the framework's range unchanged) or an endless one (a damaged state);
    NaN reads as the parameter's default and anything else is held within its range. Copy freely; the
    parameter must outlive it.
*/
class PlainValue
{
public:
    PlainValue() = default;
    PlainValue (const std::atomic<float>* raw, float minimum, float maximum, float fallback) noexcept
        : value (raw), lowest (minimum), highest (maximum), standard (fallback)
    {
    }

    /** Any thread. */
    float load() const noexcept
    {
        const float x = value->load (std::memory_order_relaxed);
        return std::isnan (x) ? standard : std::clamp (x, lowest, highest);
    }

    /** False for a parameter the layout does not have. */
    explicit operator bool() const noexcept { return value != nullptr; }

private:
    const std::atomic<float>* value = nullptr;
    float lowest = 0.0f, highest = 0.0f, standard = 0.0f;
};
} // namespace nq::plugins
