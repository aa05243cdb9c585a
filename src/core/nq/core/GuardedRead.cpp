#include "nq/core/GuardedRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nq::core
{
namespace
{
std::string describe (std::string_view what, const std::string& path, std::string_view problem)
{
    return std::string (what) + " " + std::string (problem) + ": " + path;
}

struct FileDescriptor
{
    explicit FileDescriptor (int f) : fd (f) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;
    int fd;
};

bool startsWith (std::string_view text, size_t at, std::string_view prefix)
{
    return text.compare (at, prefix.size(), prefix) == 0;
}

} // namespace

// The framework's parser steps over a broken sequence in two different ways and can then loop
// forever, and it decodes a longer form of an ASCII character (0xC0 0xA6) as that character ('&'),
// which no count of the bytes would see as markup.
std::size_t utf8SequenceLength (std::string_view text, std::size_t at) noexcept
{
    const auto lead = static_cast<unsigned char> (text[at]);
    if (lead < 0x80)
        return 1;
    // The continuation bytes' range: the first one's narrows where a shorter form, a surrogate or
    // a code point past U+10FFFF would begin.
    std::size_t extra = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)
        extra = 1;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        extra = 2;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        extra = 3;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    else
        return 0;
    if (text.size() - at <= extra)
        return 0;
    for (std::size_t k = 1; k <= extra; ++k)
    {
        const auto next = static_cast<unsigned char> (text[at + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf))
            return 0;
    }
    return extra + 1;
}

bool isValidUtf8 (std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto length = utf8SequenceLength (text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool isRegularFile (const std::string& path)
{
    struct stat info
    {
    };
    return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

Result<std::string> readRegularFile (const std::string& path, std::int64_t maxBytes, std::string_view what)
{
    // Non-blocking, so that opening a FIFO with no writer returns at once instead of hanging.
    FileDescriptor file (::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0)
        return errno == ENOENT
                   ? fail (ErrorCode::notFound, describe (what, path, "cannot be read"), ReadRefusal::missing)
                   : fail (ErrorCode::fileAccess, describe (what, path, "cannot be read"), ReadRefusal::unreadable);

    struct stat info
    {
    };
    if (::fstat (file.fd, &info) != 0)
        return fail (ErrorCode::fileAccess, describe (what, path, "cannot be read"), ReadRefusal::unreadable);
    if (!S_ISREG (info.st_mode))
        return fail (ErrorCode::unsupportedContent, describe (what, path, "is not a regular file"),
                     ReadRefusal::notRegularFile);
    if (info.st_size > maxBytes)
        return fail (ErrorCode::unsupportedContent, describe (what, path, "is too large"), ReadRefusal::tooLarge);

    std::string content;
    content.resize (static_cast<size_t> (info.st_size));
    size_t filled = 0;
    for (;;)
    {
        if (filled == content.size())
        {
            // The file may have grown since fstat; read on, but never past the bound.
            if (static_cast<std::int64_t> (content.size()) > maxBytes)
                return fail (ErrorCode::unsupportedContent, describe (what, path, "is too large"),
                             ReadRefusal::tooLarge);
            content.resize (std::min<size_t> (static_cast<size_t> (maxBytes) + 1, content.size() + 65536));
        }
        auto got = ::read (file.fd, content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail (ErrorCode::fileAccess, describe (what, path, "cannot be read"), ReadRefusal::unreadable);
        if (got == 0)
            break;
        filled += static_cast<size_t> (got);
    }
    if (static_cast<std::int64_t> (filled) > maxBytes)
        return fail (ErrorCode::unsupportedContent, describe (what, path, "is too large"), ReadRefusal::tooLarge);
    content.resize (filled);
    return content;
}

Result<std::string> readGuardedText (const std::string& path, const ReadBounds& bounds)
{
    return readRegularFile (path, bounds.maxBytes, bounds.what);
}

namespace
{
/** A character of the framework's parser's names: letters, digits and "_-:.", ASCII only. The parser
    ends a name at a character beyond ASCII unless the C library calls it a letter or digit, which
    depends on the locale, and reads the rest of the tag as content; our files name things in ASCII. */
bool isNameCharacter (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/** The length of the entity reference at text[i] ("&amp;", "&#38;", "&#x26;", ...) as the framework's
    parser reads it within that reference; 0 for any other: the parser would look for the ";" as far
    on as the document goes, past quotes and markup that this count reads otherwise. */
size_t entityLength (std::string_view text, size_t i) noexcept
{
    // The parser takes these names in any case.
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; };
    for (std::string_view name : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
        if (text.size() - i >= name.size() &&
            std::equal (name.begin(), name.end(), text.begin() + static_cast<std::ptrdiff_t> (i),
                        [&] (char a, char b) { return a == lower (b); }))
            return name.size();
    auto j = i + 1;
    if (j >= text.size() || text[j] != '#')
        return 0;
    ++j;
    const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
    if (hex)
        ++j;
    const auto digitsFrom = j;
    while (j < text.size() && j - digitsFrom < 8 &&
           ((text[j] >= '0' && text[j] <= '9') ||
            (hex && ((text[j] >= 'a' && text[j] <= 'f') || (text[j] >= 'A' && text[j] <= 'F')))))
        ++j;
    if (j == digitsFrom || j >= text.size() || text[j] != ';')
        return 0;
    return j + 1 - i;
}
} // namespace

int xmlElementDepth (std::string_view text)
{
    // Mirrors how the framework's parser splits a document into markup, so that
    // markup it skips counts for nothing and every element it enters counts.
    if (!isValidUtf8 (text))
        return -1;

    int depth = 0, deepest = 0;
    size_t i = 0;
    const auto n = text.size();

    auto skipPast = [&] (std::string_view terminator) -> bool
    {
        auto end = text.find (terminator, i);
        if (end == std::string_view::npos)
            return false;
        i = end + terminator.size();
        return true;
    };

    while (i < n)
    {
        if (text[i] == '&')
        {
            const auto length = entityLength (text, i);
            if (length == 0)
                return -1;
            i += length;
            continue;
        }
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        if (startsWith (text, i, "<!--"))
        {
            i += 4;
            if (!skipPast ("-->"))
                return -1;
        }
        else if (startsWith (text, i, "<![CDATA["))
        {
            i += 9;
            if (!skipPast ("]]>"))
                return -1;
        }
        else if (startsWith (text, i, "<?"))
        {
            // Only before the root: the framework's parser loops forever on an instruction
            // followed by text inside an element.
            if (deepest > 0)
                return -1;
            i += 2;
            if (!skipPast ("?>"))
                return -1;
        }
        else if (startsWith (text, i, "<!"))
        {
            // A DOCTYPE: none of our files has one, and the entities it declares would expand
            // into markup (or into themselves) that no count of the text can see.
            return -1;
        }
        else if (startsWith (text, i, "</"))
        {
            if (--depth < 0)
                return -1;
            i += 2;
            if (!skipPast (">"))
                return -1;
        }
        else
        {
            deepest = std::max (deepest, ++depth);
            // The tag read as the framework's parser reads it: a name, then name="value" pairs, then
            // ">" or "/>". Where the parser would stop early, it reads the rest of the tag as content,
            // so an instruction this count took for part of a value would be one inside an element,
            // on which the parser loops forever: such a tag is refused.
            bool closed = false;
            auto skipSpace = [&]() -> bool
            {
                for (;;)
                {
                    while (i < n && isSpace (text[i]))
                        ++i;
                    if (startsWith (text, i, "<?"))
                        return false;
                    if (!startsWith (text, i, "<!--"))
                        return true;
                    i += 4;
                    if (!skipPast ("-->"))
                        return false;
                }
            };
            auto skipName = [&]() -> bool
            {
                const auto from = i;
                while (i < n && isNameCharacter (text[i]))
                    ++i;
                return i > from;
            };
            ++i;
            if (!skipSpace() || !skipName())
                return -1;
            while (!closed)
            {
                if (!skipSpace() || i >= n)
                    return -1;
                if (startsWith (text, i, "/>"))
                {
                    --depth;
                    i += 2;
                    closed = true;
                }
                else if (text[i] == '>')
                {
                    ++i;
                    closed = true;
                }
                else
                {
                    if (!skipName() || !skipSpace() || i >= n || text[i] != '=')
                        return -1;
                    ++i;
                    if (!skipSpace() || i >= n || (text[i] != '"' && text[i] != '\''))
                        return -1;
                    const auto quote = text[i++];
                    while (i < n && text[i] != quote)
                    {
                        if (text[i] == '&')
                        {
                            const auto length = entityLength (text, i);
                            if (length == 0)
                                return -1;
                            i += length;
                        }
                        else
                            ++i;
                    }
                    if (i >= n)
                        return -1;
                    ++i; // the closing quote
                }
            }
            if (!closed)
                return -1;
        }
    }
    return deepest;
}

namespace
{
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

/** Whether the digit at i starts a number: not one inside a number, its fraction or exponent, or a word. */
bool startsNumber (std::string_view text, std::size_t i) noexcept
{
    const auto partOfNumber = [] (char c)
    { return isDigit (c) || c == '.' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (i == 0)
        return true;
    const auto before = text[i - 1];
    if ((before == '-' || before == '+') && i >= 2 && (text[i - 2] == 'e' || text[i - 2] == 'E'))
        return false;
    return !partOfNumber (before);
}

/** Whether the number starting at `start` reads right: the framework's parser reads a number without
    fraction or exponent into 64 bits and lets a larger one wrap (2^64 + 60 reads as 60). */
bool fitsJsonInteger (std::string_view text, std::size_t start) noexcept
{
    auto end = start;
    while (end < text.size() && isDigit (text[end]))
        ++end;
    if (end < text.size() && (text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
        return true; // read as a double
    auto first = start;
    while (first + 1 < end && text[first] == '0')
        ++first;
    const auto digits = text.substr (first, end - first);
    constexpr std::string_view largest = "9223372036854775807";
    return digits.size() < largest.size() || (digits.size() == largest.size() && digits <= largest);
}
} // namespace

namespace
{
/** Whether anything but blanks follows: after a minus the framework's parser skips blanks and reads a
    number's first digit even where the text has ended, and then reads on past its end. */
bool somethingFollows (std::string_view text, size_t from) noexcept
{
    for (auto i = from; i < text.size(); ++i)
        if (!isSpace (text[i]) && static_cast<unsigned char> (text[i]) < 0x80)
            return true;
    return false;
}
} // namespace

int jsonNestingDepth (std::string_view text)
{
    if (!isValidUtf8 (text))
        return -1;

    int depth = 0, deepest = 0;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        auto c = text[i];
        if (quote != 0)
        {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
            continue;
        }
        // The framework's parser takes strings in single quotes too.
        if (c == '"' || c == '\'')
            quote = c;
        else if (isDigit (c) && startsNumber (text, i) && !fitsJsonInteger (text, i))
            return -1;
        else if (c == '-' && !somethingFollows (text, i + 1))
            return -1;
        else if (c == '[' || c == '{')
            deepest = std::max (deepest, ++depth);
        else if ((c == ']' || c == '}') && --depth < 0)
            return -1;
    }
    return quote != 0 ? -1 : deepest;
}

Result<void> checkXmlNesting (std::string_view text, int maxDepth, std::string_view what)
{
    auto depth = xmlElementDepth (text);
    if (depth < 0)
        return fail (ErrorCode::unsupportedContent, std::string (what) + " is damaged (not well-formed XML in UTF-8)",
                     ReadRefusal::damaged);
    if (depth > maxDepth)
        return fail (ErrorCode::unsupportedContent, std::string (what) + " is damaged (nested too deeply)",
                     ReadRefusal::damaged);
    return {};
}

Result<void> checkJsonNesting (std::string_view text, int maxDepth, std::string_view what)
{
    auto depth = jsonNestingDepth (text);
    if (depth < 0)
        return fail (ErrorCode::unsupportedContent, std::string (what) + " is damaged (not well-formed JSON in UTF-8)",
                     ReadRefusal::damaged);
    if (depth > maxDepth)
        return fail (ErrorCode::unsupportedContent, std::string (what) + " is damaged (nested too deeply)",
                     ReadRefusal::damaged);
    return {};
}
} // namespace nq::core
