/*
 * Sets or unsets one environment variable on construction and puts the earlier state back on
 * destruction, so nested scopes on one name unwind in reverse order.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace nq::test
{
/** Sets an environment variable for one scope, restoring what was there before. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const std::optional<std::string>& value) : key (name)
    {
        // Copied into a string before apply runs, since setenv may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv (name))
            previous = old;
        apply (value);
    }
    ~ScopedEnvironment() { apply (previous); }
    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    void apply (const std::optional<std::string>& value)
    {
        if (value)
            ::setenv (key.c_str(), value->c_str(), 1);
        else
            ::unsetenv (key.c_str());
    }
    std::string key;
    std::optional<std::string> previous;
};
} // namespace nq::test
