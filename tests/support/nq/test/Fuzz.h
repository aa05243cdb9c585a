#pragma once

#include <cstdint>
#include <string>

namespace nq::test
{
/** Seeded damage for the readers' fuzz tests: each call returns the text with a few
    random edits (flipped bytes, deleted or repeated spans, markup fragments that
    confuse parsers inserted, the end cut off). The same seed gives the same damage. */
class TextDamage
{
public:
    explicit TextDamage (std::uint64_t seed) : state (seed * 2654435761u + 1) {}

    std::string damage (const std::string& text);

    /** A uniform integer in [0, bound). */
    std::uint64_t below (std::uint64_t bound);

private:
    std::uint64_t next();
    std::uint64_t state;
};
} // namespace nq::test
