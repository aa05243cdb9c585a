#pragma once

#include "nq/piano/tools/BoardGeometry.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace nq::piano::tools
{
/** Appends JSON text with numbers printed to a fixed count of significant digits, so the output is the same on every
    run. */
class BoardJsonWriter
{
public:
    void raw (const char* text) { out += text; }
    void key (const char* name)
    {
        out += '"';
        out += name;
        out += "\": ";
    }
    void number (double v, int digits)
    {
        char buffer[40];
        std::snprintf (buffer, sizeof (buffer), "%.*g", digits, v);
        out += buffer;
    }
    template <typename Range>
    void list (const Range& values, int digits = 9)
    {
        out += '[';
        bool first = true;
        for (const auto& v : values)
        {
            if (!first)
                out += ", ";
            first = false;
            number ((double)v, digits);
        }
        out += ']';
    }
    void points (const Point* p, std::size_t count)
    {
        out += '[';
        for (std::size_t i = 0; i < count; ++i)
        {
            out += i == 0 ? "[" : ", [";
            number (p[i].x, 9);
            out += ", ";
            number (p[i].y, 9);
            out += ']';
        }
        out += ']';
    }
    std::string out;
};
} // namespace nq::piano::tools
