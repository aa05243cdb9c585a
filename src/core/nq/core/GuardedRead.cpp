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

/** Well-formed UTF-8: a lead byte and exactly its continuation bytes. The framework's
    parser steps over a broken sequence in two different ways and can then loop forever. */
bool isValidUtf8 (std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xe  ? 2
                          : (lead >> 3) == 0x1e ? 3
                                                : -1;
        if (extra < 0 || i + static_cast<size_t> (extra) >= text.size() + 1 - (extra > 0 ? 1 : 0))
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char> (text[i + static_cast<size_t> (k)]) & 0xc0) != 0x80)
                return false;
        i += static_cast<size_t> (extra) + 1;
    }
    return true;
}
} // namespace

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
        return fail (errno == ENOENT ? ErrorCode::notFound : ErrorCode::fileAccess,
                     describe (what, path, "cannot be read"));

    struct stat info
    {
    };
    if (::fstat (file.fd, &info) != 0)
        return fail (ErrorCode::fileAccess, describe (what, path, "cannot be read"));
    if (!S_ISREG (info.st_mode))
        return fail (ErrorCode::unsupportedContent, describe (what, path, "is not a regular file"));
    if (info.st_size > maxBytes)
        return fail (ErrorCode::unsupportedContent, describe (what, path, "is too large"));

    std::string content;
    content.resize (static_cast<size_t> (info.st_size));
    size_t filled = 0;
    for (;;)
    {
        if (filled == content.size())
        {
            // The file may have grown since fstat; read on, but never past the bound.
            if (static_cast<std::int64_t> (content.size()) > maxBytes)
                return fail (ErrorCode::unsupportedContent, describe (what, path, "is too large"));
            content.resize (std::min<size_t> (static_cast<size_t> (maxBytes) + 1, content.size() + 65536));
        }
        auto got = ::read (file.fd, content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail (ErrorCode::fileAccess, describe (what, path, "cannot be read"));
        if (got == 0)
            break;
        filled += static_cast<size_t> (got);
    }
    if (static_cast<std::int64_t> (filled) > maxBytes)
        return fail (ErrorCode::unsupportedContent, describe (what, path, "is too large"));
    content.resize (filled);
    return content;
}

Result<std::string> readGuardedText (const std::string& path, const ReadBounds& bounds)
{
    return readRegularFile (path, bounds.maxBytes, bounds.what);
}

namespace
{
/** What the framework's parser reads inside a tag outside its values: names (its identifier
    characters, any non-ASCII one among them), spaces, "=", "/" and the closing ">". */
bool isTagCharacter (char c) noexcept
{
    const auto u = static_cast<unsigned char> (c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.' || c == '=' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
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
            // To the end of the tag, past quoted attribute values and past the comments
            // and processing instructions the parser skips between a tag's parts.
            char quote = 0, previous = 0, significant = 0;
            bool closed = false;
            for (++i; i < n; ++i)
            {
                auto c = text[i];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    // A quote opens a value only after "=": the parser stops at any other, and the
                    // markup this count would take for a value it reads as the element's content.
                    if (significant != '=')
                        return -1;
                    quote = c;
                }
                else if (startsWith (text, i, "<?"))
                    return -1;
                else if (startsWith (text, i, "<!--"))
                {
                    i += 4;
                    if (!skipPast ("-->"))
                        return -1;
                    --i; // the loop steps past the terminator's last character
                    previous = 0;
                    continue;
                }
                else if (c == '>')
                {
                    if (previous == '/')
                        --depth;
                    closed = true;
                    ++i;
                    break;
                }
                else if (!isTagCharacter (c))
                    return -1; // the parser stops the tag there and reads the rest as content
                previous = c;
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                    significant = c;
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
        return fail (ErrorCode::unsupportedContent, std::string (what) + " is damaged (not well-formed XML in UTF-8)");
    if (depth > maxDepth)
        return fail (ErrorCode::unsupportedContent, std::string (what) + " is damaged (nested too deeply)");
    return {};
}

Result<void> checkJsonNesting (std::string_view text, int maxDepth, std::string_view what)
{
    auto depth = jsonNestingDepth (text);
    if (depth < 0)
        return fail (ErrorCode::unsupportedContent, std::string (what) + " is damaged (not well-formed JSON in UTF-8)");
    if (depth > maxDepth)
        return fail (ErrorCode::unsupportedContent, std::string (what) + " is damaged (nested too deeply)");
    return {};
}
} // namespace nq::core
