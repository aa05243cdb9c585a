#pragma once

#include <functional>
#include <string>

namespace nq::test
{
/** The listener interface of a service under test: one call per notice. */
struct NoticeTaker
{
    virtual ~NoticeTaker() = default;
    virtual void changed() = 0;
};

/** Writes its name into a shared log at each notice, then runs onChanged (when set), so that the order of
    the notices shows and a listener can act while being told. */
struct NamedNoticeTaker : NoticeTaker
{
    NamedNoticeTaker (std::string& logToUse, char nameToUse) : log (logToUse), name (nameToUse) {}
    void changed() override
    {
        log += name;
        if (onChanged)
            onChanged();
    }
    std::string& log;
    char name;
    std::function<void()> onChanged;
};
} // namespace nq::test
