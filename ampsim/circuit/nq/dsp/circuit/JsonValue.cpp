/*
 * Turns JSON text into a tree of JsonValue by recursive descent, and looks up object members in
 * that tree. parseJson checks the byte limit, then hands the text to a Parser that walks it once
 * from front to back through a shared position. Its parse methods return false on failure, and
 * callers pass that straight up, so the first recorded message reaches parseDocument, which wraps
 * it as the error result. Values are filled in place through references and then moved into their
 * parent.
 */
#include "nq/dsp/circuit/JsonValue.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace nq::dsp::circuit
{
// Searches linearly from the back, so a later duplicate wins although both stay in the list. A
// value that is not an object has no members and gives null. The pointer refers into the members
// vector, so it must not be kept across a change to that vector.
const JsonValue* JsonValue::find (std::string_view name) const noexcept
{
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (it->name == name)
            return &it->value;
    return nullptr;
}

namespace
{
// Plain comparison takes any char value, whereas std::isdigit is undefined for negative ones.
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

class Parser
{
public:
    Parser (std::string_view textToParse, int depthLimit) : text (textToParse), maxDepth (depthLimit) {}

    core::Result<JsonValue> parseDocument()
    {
        JsonValue root;
        // The root starts at depth 0 and a container adds one before its check: with a limit of 2,
        // [[1]] passes and a third opening bracket is refused. Scalars add no depth.
        if (!parseValue (root, 0))
            return core::fail (core::ErrorCode::unsupportedContent, error);
        skipSpace();
        // A word or number stops at its own end without looking further, so leftovers as in
        // "nullx" or "01" at the top level are caught here.
        if (pos != text.size())
            return core::fail (core::ErrorCode::unsupportedContent, failure ("unexpected text after the end"));
        return root;
    }

private:
    std::string failure (std::string_view what) const
    {
        return std::string (what) + " at byte " + std::to_string (pos);
    }

    // Keeps the first message, the one recorded where parsing stopped; a later call while
    // unwinding cannot replace it. Returning false lets callers fail in one statement.
    bool fail (std::string_view what)
    {
        if (error.empty())
            error = failure (what);
        return false;
    }

    void skipSpace() noexcept
    {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }

    bool literal (std::string_view word)
    {
        // substr clamps to what is left, so a word cut short by the end of the text compares
        // unequal instead of reading past it.
        if (text.substr (pos, word.size()) != word)
            return fail ("unknown word");
        pos += word.size();
        return true;
    }

    // Chooses the branch from the first byte after whitespace. The branches leave that byte
    // unconsumed, and parseObject, parseArray and parseString rely on standing on their opening
    // character.
    bool parseValue (JsonValue& out, int depth)
    {
        skipSpace();
        if (pos >= text.size())
            return fail ("unexpected end of text");
        switch (text[pos])
        {
            case '{': return parseObject (out, depth + 1);
            case '[': return parseArray (out, depth + 1);
            case '"': out.type = JsonValue::Type::string; return parseString (out.text);
            case 't':
                out.type = JsonValue::Type::boolean;
                out.boolean = true;
                return literal ("true");
            case 'f':
                out.type = JsonValue::Type::boolean;
                out.boolean = false;
                return literal ("false");
            case 'n': out.type = JsonValue::Type::null; return literal ("null");
            // Anything unrecognised lands here too, so a stray character is reported by
            // parseNumber as unexpected.
            default: out.type = JsonValue::Type::number; return parseNumber (out.number);
        }
    }

    bool parseObject (JsonValue& out, int depth)
    {
        // Checked before any nested value is parsed, which bounds the recursion and with it the
        // stack.
        if (depth > maxDepth)
            return fail ("nested too deeply");
        out.type = JsonValue::Type::object;
        ++pos;
        skipSpace();
        if (pos < text.size() && text[pos] == '}')
        {
            ++pos;
            return true;
        }
        for (;;)
        {
            skipSpace();
            if (pos >= text.size() || text[pos] != '"')
                return fail ("expected a member name");
            std::string name;
            if (!parseString (name))
                return false;
            skipSpace();
            if (pos >= text.size() || text[pos] != ':')
                return fail ("expected ':'");
            ++pos;
            JsonValue value;
            if (!parseValue (value, depth))
                return false;
            out.members.push_back ({ std::move (name), std::move (value) });
            skipSpace();
            if (pos < text.size() && text[pos] == ',')
            {
                // After a comma the loop demands another name, so {"a":1,} is refused.
                ++pos;
                continue;
            }
            if (pos < text.size() && text[pos] == '}')
            {
                ++pos;
                return true;
            }
            return fail ("expected ',' or '}'");
        }
    }

    bool parseArray (JsonValue& out, int depth)
    {
        if (depth > maxDepth)
            return fail ("nested too deeply");
        out.type = JsonValue::Type::array;
        ++pos;
        skipSpace();
        if (pos < text.size() && text[pos] == ']')
        {
            ++pos;
            return true;
        }
        for (;;)
        {
            JsonValue value;
            if (!parseValue (value, depth))
                return false;
            out.items.push_back (std::move (value));
            skipSpace();
            if (pos < text.size() && text[pos] == ',')
            {
                // A comma must be followed by a value: in [1,] the closing bracket reaches
                // parseNumber and fails there.
                ++pos;
                continue;
            }
            if (pos < text.size() && text[pos] == ']')
            {
                ++pos;
                return true;
            }
            return fail ("expected ',' or ']'");
        }
    }

    bool parseHex4 (std::uint32_t& out)
    {
        // The subtraction cannot wrap, because pos never passes the text's size.
        if (text.size() - pos < 4)
            return fail ("short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = text[pos++];
            out <<= 4;
            if (isDigit (c))
                out |= static_cast<std::uint32_t> (c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<std::uint32_t> (c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<std::uint32_t> (c - 'A' + 10);
            else
                return fail ("bad \\u escape");
        }
        return true;
    }

    // Encodes a code point in one to four bytes, the lead byte holding the top bits and the others
    // six bits apiece. For 0xE9 the second branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    static void appendUtf8 (std::string& s, std::uint32_t cp)
    {
        if (cp < 0x80)
            s += static_cast<char> (cp);
        else if (cp < 0x800)
        {
            s += static_cast<char> (0xC0 | (cp >> 6));
            s += static_cast<char> (0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            s += static_cast<char> (0xE0 | (cp >> 12));
            s += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char> (0x80 | (cp & 0x3F));
        }
        else
        {
            s += static_cast<char> (0xF0 | (cp >> 18));
            s += static_cast<char> (0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char> (0x80 | (cp & 0x3F));
        }
    }

    // Appends to out without clearing it, so callers pass an empty string.
    bool parseString (std::string& out)
    {
        ++pos; // the opening quote
        for (;;)
        {
            if (pos >= text.size())
                return fail ("unterminated string");
            const char c = text[pos++];
            if (c == '"')
                return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // count as control characters. With it, multi-byte UTF-8 is copied through byte by
            // byte.
            if (static_cast<unsigned char> (c) < 0x20)
                return fail ("control character in a string");
            if (c != '\\')
            {
                out += c;
                continue;
            }
            if (pos >= text.size())
                return fail ("unterminated string");
            switch (text[pos++])
            {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                {
                    std::uint32_t cp = 0;
                    if (!parseHex4 (cp))
                        return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF)
                    {
                        std::uint32_t low = 0;
                        if (text.substr (pos, 2) != "\\u")
                            return fail ("lone surrogate");
                        pos += 2;
                        // If parseHex4 fails, its own message is already recorded and stays.
                        if (!parseHex4 (low) || low < 0xDC00 || low > 0xDFFF)
                            return fail ("lone surrogate");
                        // A surrogate pair carries ten bits in either half. For D83D and DE00:
                        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    else if (cp >= 0xDC00 && cp <= 0xDFFF)
                        return fail ("lone surrogate");
                    appendUtf8 (out, cp);
                    break;
                }
                default: return fail ("bad escape");
            }
        }
    }

    bool parseNumber (double& out)
    {
        // The JSON grammar first: from_chars alone would accept "inf" and "nan".
        const std::size_t start = pos;
        if (pos < text.size() && text[pos] == '-')
            ++pos;
        if (pos >= text.size() || !isDigit (text[pos]))
            return fail ("unexpected character");
        // A leading zero stands alone, so in "01" the 1 is left for the caller to refuse.
        if (text[pos] == '0')
            ++pos;
        else
            while (pos < text.size() && isDigit (text[pos]))
                ++pos;
        if (pos < text.size() && text[pos] == '.')
        {
            ++pos;
            // At least one digit must follow the point, so "1." is refused here.
            if (pos >= text.size() || !isDigit (text[pos]))
                return fail ("bad number");
            while (pos < text.size() && isDigit (text[pos]))
                ++pos;
        }
        if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E'))
        {
            ++pos;
            if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
                ++pos;
            if (pos >= text.size() || !isDigit (text[pos]))
                return fail ("bad number");
            while (pos < text.size() && isDigit (text[pos]))
                ++pos;
        }
        const char* first = text.data() + start;
        const auto [end, ec] = std::from_chars (first, text.data() + pos, out);
        // The conversion must use exactly the scanned bytes and give a finite value; 1e999 fails
        // here. The position goes back first, so that the message names the number's first byte.
        if (ec != std::errc() || end != text.data() + pos || !std::isfinite (out))
        {
            pos = start;
            return fail ("number out of range");
        }
        return true;
    }

    std::string_view text;
    int maxDepth;
    // Next unread byte; it moves forward except when a number is out of range, and stays at or
    // below text.size().
    std::size_t pos = 0;
    // Empty until something fails.
    std::string error;
};
} // namespace

core::Result<JsonValue> parseJson (std::string_view text, JsonLimits limits)
{
    // Refused before parsing starts, so an oversized text costs no tree building.
    if (text.size() > limits.maxBytes)
        return core::fail (core::ErrorCode::unsupportedContent,
                           "text longer than " + std::to_string (limits.maxBytes) + " bytes");
    return Parser (text, limits.maxDepth).parseDocument();
}

} // namespace nq::dsp::circuit
