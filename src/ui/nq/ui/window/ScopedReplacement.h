#pragma once

#include <utility>

namespace nq::ui
{
/** Puts a value in place of the one a slot holds for its lifetime; the one before comes back
    when it ends. Scopes over one slot end in the reverse order of creation. */
template <typename Value>
class ScopedReplacement
{
public:
    ScopedReplacement (Value& slotToReplace, Value replacement)
        : slot (slotToReplace), previous (std::exchange (slotToReplace, std::move (replacement)))
    {
    }
    ~ScopedReplacement() { slot = std::move (previous); }

    ScopedReplacement (const ScopedReplacement&) = delete;
    ScopedReplacement& operator= (const ScopedReplacement&) = delete;

private:
    Value& slot;
    Value previous;
};
} // namespace nq::ui
