#pragma once

#include "nq/core/Error.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nq::dsp::circuit
{
/** A parsed JSON value: the small document model the netlist reader works on.
    Numbers are doubles and always finite.

    Why not the framework's parser behind the guarded reader, as every other reader of ours:
    - this library links no framework: the simulator is plain C++ that Brasko's and Ondrel's
      audio code carry, and its netlist reader lives with it;
    - the framework's parser takes what a netlist must not: strings in single quotes and 1e999
      as an infinity; this one refuses them and names the byte where the text went wrong;
    - it counts the depth while it parses, so no second pass over the text is needed. */
struct JsonValue
{
    struct Member;

    enum class Type
    {
        null,
        boolean,
        number,
        string,
        array,
        object
    };

    Type type = Type::null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items; // array
    // A struct of its own, not a pair: a pair of a type still being defined is not portable (clang
    // refuses it).
    std::vector<Member> members; // object, in text order

    /** The member with that name (the last one when a name repeats), or null. */
    const JsonValue* find (std::string_view name) const noexcept;
};

struct JsonValue::Member
{
    std::string name;
    JsonValue value;
};

/** Limits of the text the parser accepts, checked before and while it parses
    so that hostile text can neither exhaust the stack nor the memory. */
struct JsonLimits
{
    std::size_t maxBytes = 1 << 20;
    int maxDepth = 32;
};

/** Parses one JSON text (RFC 8259; whitespace around it allowed). The error (unsupported content)
    is a short English description with the byte offset. Never throws except when memory runs out. */
core::Result<JsonValue> parseJson (std::string_view text, JsonLimits limits = {});

} // namespace nq::dsp::circuit
