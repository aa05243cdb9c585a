/*
 * Reads SFZ text line by line into a flat list of sections. Each line loses its comments first,
 * then is either run as a directive or has its $ names expanded and is split into headers and
 * opcodes. An #include calls back into readText, so an included file appends to the same section
 * list and shares the same defines, as if its text stood in place of the directive. The bytes read
 * and the growth from $ names add up in totalBytes, and once tooLarge is set the line loops at
 * every depth stop.
 */
#include "nq/sfz/SfzText.h"

#include "nq/core/GuardedRead.h"

#include "nq/sfz/Numbers.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace nq::sfz
{
namespace
{
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Line ends are absent because readText has already split the text at them.
bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// The match is case sensitive: "<Region>" becomes Header::other, and its opcodes collect there
// instead of in a region.
Header headerFor (std::string_view name) noexcept
{
    if (name == "control")
        return Header::control;
    if (name == "global")
        return Header::global;
    if (name == "master")
        return Header::master;
    if (name == "group")
        return Header::group;
    if (name == "region")
        return Header::region;
    if (name == "curve")
        return Header::curve;
    return Header::other;
}

/** Length of a "<name>" header at text[i], 0 when there is none. */
std::size_t headerLength (std::string_view text, std::size_t i) noexcept
{
    if (i >= text.size() || text[i] != '<')
        return 0;
    std::size_t j = i + 1;
    while (j < text.size() && isNameChar (text[j]))
        ++j;
    // For "<region>" at i = 0, j stops at the '>' at 7 and the length is 8, both brackets
    // included. An empty "<>" or an unclosed name gives 0.
    return (j > i + 1 && j < text.size() && text[j] == '>') ? j - i + 1 : 0;
}

/** True when an opcode "name=" starts at text[i]. */
bool opcodeStarts (std::string_view text, std::size_t i) noexcept
{
    std::size_t j = i;
    while (j < text.size() && isNameChar (text[j]))
        ++j;
    return j > i && j < text.size() && text[j] == '=';
}

// Runs for included files too. A mark left in front of "<region>" would make the tokenizer take
// both for one stray word and skip the header.
std::string_view stripBom (std::string_view text) noexcept
{
    if (text.size() >= 3 && static_cast<unsigned char> (text[0]) == 0xEF &&
        static_cast<unsigned char> (text[1]) == 0xBB && static_cast<unsigned char> (text[2]) == 0xBF)
        text.remove_prefix (3);
    return text;
}
} // namespace

core::Result<std::string> readRegularFile (const std::filesystem::path& file, std::size_t maxBytes)
{
    // one descriptor, checked and then read: the file read is the file checked
    return core::readRegularFile (
        file.string(),
        static_cast<std::int64_t> (std::min<std::size_t> (maxBytes, std::numeric_limits<std::int64_t>::max())),
        "SFZ file");
}

SfzTextReader::SfzTextReader (std::filesystem::path includeFolder, LoadLog& logToUse)
    : folder (std::move (includeFolder)), log (logToUse)
{
}

std::vector<Section> SfzTextReader::read (std::string_view text, const std::filesystem::path& sourceFile)
{
    sections.clear();
    // This first section takes the opcodes that come before any header, and it guarantees that
    // current() has a section to return.
    sections.push_back ({});
    totalBytes = text.size();
    includes = 0;
    tooLarge = false;
    if (totalBytes > maxTotalBytes)
    {
        log.write ("SFZ: text too large");
        return std::move (sections);
    }
    // With the starting file on the chain, an include that leads back to it is refused like any
    // other cycle.
    if (!sourceFile.empty())
        chain.push_back (std::filesystem::weakly_canonical (sourceFile));
    readText (text, 0);
    chain.clear();
    // A refused text yields one empty section, never the part that was read before the limit.
    if (tooLarge)
    {
        sections.clear();
        sections.push_back ({});
    }
    return std::move (sections);
}

void SfzTextReader::readText (std::string_view text, int depth)
{
    text = stripBom (text);
    inBlockComment = false;
    std::size_t start = 0;
    // The comparison includes text.size(), so a text ending in a line break gets one last empty
    // line, which readLine ignores.
    while (start <= text.size() && !tooLarge)
    {
        std::size_t end = text.find_first_of ("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        readLine (text.substr (start, end - start), depth);
        if (end >= text.size())
            break;
        // "\r\n" counts as one line end; a lone "\r" or "\n" counts as one too.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

void SfzTextReader::readLine (std::string_view rawLine, int depth)
{
    // Comments go first, so "//" also cuts a value short: "sample=a//b.wav" leaves "sample=a".
    const std::string line = stripComments (rawLine);
    const auto trimmed = trim (line);
    if (trimmed.empty())
        return;
    // Directives count only at the start of a line, so no value can carry one.
    if (trimmed.front() == '#')
    {
        readDirective (trimmed, depth);
        return;
    }
    // Expansion comes before tokenizing, so a $ name may stand for whole opcodes or headers, not
    // just for part of a value.
    if (auto expanded = substitute (line))
        tokenize (*expanded);
    else
        refuseTooLarge();
}

void SfzTextReader::refuseTooLarge()
{
    // The flag doubles as a guard that keeps the message to one per read. The shift turns bytes
    // into MiB.
    if (!tooLarge)
        log.write ("SFZ: text too large (over " + std::to_string (maxTotalBytes >> 20) +
                   " MiB with its #include files and $ expansions)");
    tooLarge = true;
}

std::string SfzTextReader::stripComments (std::string_view line)
{
    std::string out;
    out.reserve (line.size());
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        if (inBlockComment)
        {
            if (line[i] == '*' && i + 1 < line.size() && line[i + 1] == '/')
            {
                inBlockComment = false;
                ++i;
                out += ' ';
            }
            continue;
        }
        if (line[i] == '/' && i + 1 < line.size())
        {
            if (line[i + 1] == '/')
                break;
            if (line[i + 1] == '*')
            {
                inBlockComment = true;
                ++i;
                continue;
            }
        }
        out += line[i];
    }
    return out;
}

std::optional<std::string> SfzTextReader::substitute (std::string_view line)
{
    if (defines.empty() || line.find ('$') == std::string_view::npos)
        return std::string (line);
    // A value may hold names defined before it, so each #define can double the text.
    const auto room = maxTotalBytes - std::min (totalBytes, maxTotalBytes);
    std::string out;
    out.reserve (line.size());
    for (std::size_t i = 0; i < line.size();)
    {
        if (line[i] == '$')
        {
            std::size_t j = i + 1;
            while (j < line.size() && isNameChar (line[j]))
                ++j;
            // The longest defined name wins, so $A and $AB can both exist.
            bool replaced = false;
            // Candidates shrink from the longest possible name, '$' included. With $A and $AB
            // defined, "$ABC" starts at k = 3, matches "$AB" and leaves "C" as text. Capping k at
            // longestDefine avoids trying prefixes that no define can equal.
            for (std::size_t k = std::min (j, i + longestDefine); k > i + 1 && !replaced; --k)
            {
                const auto name = line.substr (i, k - i);
                for (const auto& [key, value] : defines)
                    if (key == name)
                    {
                        if (out.size() + value.size() > line.size() + room)
                            return std::nullopt;
                        out += value;
                        // Reading resumes after the name, so the inserted value is not scanned
                        // again and a define cannot expand itself endlessly.
                        i = k;
                        replaced = true;
                        break;
                    }
            }
            if (replaced)
                continue;
        }
        // A '$' that starts no defined name is copied as it stands.
        out += line[i++];
    }
    if (out.size() > line.size())
        totalBytes += out.size() - line.size();
    return out;
}

bool SfzTextReader::readDirective (std::string_view line, int depth)
{
    // The character after the word must end it, so "#defined" is no directive, while a quote may
    // follow directly, as in #include"a.sfz".
    const auto startsWithWord = [&line] (std::string_view word)
    {
        return line.substr (0, word.size()) == word &&
               (line.size() == word.size() || isSpace (line[word.size()]) || line[word.size()] == '"');
    };

    if (startsWithWord ("#define"))
    {
        auto rest = trim (line.substr (7));
        std::size_t j = 0;
        if (rest.empty() || rest.front() != '$')
            return false;
        j = 1;
        while (j < rest.size() && isNameChar (rest[j]))
            ++j;
        if (j == 1)
            return false;
        std::string name (rest.substr (0, j));
        // The value is expanded now, with the defines known so far. If $A is "x" and $A1 is not
        // defined, "#define $A $A1" makes $A "x1"; later changes to a name do not reach values
        // already stored.
        auto value = substitute (trim (rest.substr (j)));
        if (!value)
        {
            refuseTooLarge();
            return true;
        }
        longestDefine = std::max (longestDefine, name.size());
        // Replacing the old value in place keeps each name unique, which the first-match search in
        // substitute relies on.
        for (auto& [key, old] : defines)
            if (key == name)
            {
                old = std::move (*value);
                return true;
            }
        defines.emplace_back (std::move (name), std::move (*value));
        return true;
    }

    if (startsWithWord ("#include"))
    {
        const auto expanded = substitute (trim (line.substr (8)));
        if (!expanded)
        {
            refuseTooLarge();
            return true;
        }
        const auto& rest = *expanded;
        const auto open = rest.find ('"');
        const auto close = open == std::string::npos ? std::string::npos : rest.find ('"', open + 1);
        if (close == std::string::npos)
        {
            log.write ("SFZ: malformed #include");
            return false;
        }
        include (std::string_view (rest).substr (open + 1, close - open - 1), depth);
        return true;
    }
    return false;
}

void SfzTextReader::include (std::string_view name, int depth)
{
    std::string fileName (name);
    std::replace (fileName.begin(), fileName.end(), '\\', '/');
    std::filesystem::path path (fileName);
    if (path.is_relative())
    {
        if (folder.empty())
        {
            log.write ("SFZ: #include without a folder: " + fileName);
            return;
        }
        path = folder / path;
    }
    // The starting text has depth 0, so included files are read at depths 1 to 16.
    if (depth + 1 > maxIncludeDepth)
    {
        log.write ("SFZ: #include nested too deep: " + fileName);
        return;
    }
    // Counted before the file is opened, so includes that then fail use up the allowance too. Only
    // the first one past it is logged.
    if (++includes > maxIncludes)
    {
        if (includes == maxIncludes + 1)
            log.write ("SFZ: more than " + std::to_string (maxIncludes) +
                       " #include, the rest are left out: " + fileName);
        return;
    }
    std::error_code ec;
    // The canonical form lets two spellings of one file compare equal in the chain. Only files
    // still being read are on it, so including a file twice in a row is allowed.
    const auto canonical = std::filesystem::weakly_canonical (path, ec);
    if (ec)
    {
        log.write ("SFZ: cannot read #include " + fileName);
        return;
    }
    if (std::find (chain.begin(), chain.end(), canonical) != chain.end())
    {
        log.write ("SFZ: #include of a file that includes itself: " + fileName);
        return;
    }
    auto text = readRegularFile (canonical, maxTotalBytes - totalBytes);
    if (!text)
    {
        log.write ("SFZ: cannot read #include " + fileName + " (" + text.error().message + ")");
        return;
    }
    totalBytes += text->size();

    chain.push_back (canonical);
    const bool outerComment = inBlockComment;
    readText (*text, depth + 1);
    inBlockComment = outerComment;
    chain.pop_back();
}

Section& SfzTextReader::current() { return sections.back(); }

void SfzTextReader::tokenize (std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && isSpace (line[i]))
            ++i;
        if (i >= line.size())
            break;

        if (const auto length = headerLength (line, i))
        {
            Section section;
            // Length covers both brackets, so for "<region>" the 8 characters less 2 leave
            // "region".
            section.headerName = std::string (line.substr (i + 1, length - 2));
            section.header = headerFor (section.headerName);
            sections.push_back (std::move (section));
            i += length;
            continue;
        }

        if (!opcodeStarts (line, i))
        {
            // Stray text: skip the word.
            while (i < line.size() && !isSpace (line[i]))
                ++i;
            continue;
        }

        const std::size_t nameStart = i;
        // Needs no bounds check, because opcodeStarts has just found the '=' after the name.
        while (line[i] != '=')
            ++i;
        const auto name = line.substr (nameStart, i - nameStart);
        const std::size_t valueStart = ++i;

        // The value runs to the line's end or to the whitespace before the next "name=" or header.
        std::size_t valueEnd = line.size();
        // Values may contain spaces. In "sample=My Piano.wav key=60" the first space is followed
        // by "Piano.wav", which is no "name=", so the value goes on; the second is followed by
        // "key=", so it ends as "My Piano.wav".
        for (std::size_t k = valueStart; k < line.size(); ++k)
        {
            // A header ends the value even without a space before it, as in "key=60<region>".
            if (headerLength (line, k) > 0)
            {
                valueEnd = k;
                break;
            }
            if (isSpace (line[k]))
            {
                std::size_t next = k;
                while (next < line.size() && isSpace (line[next]))
                    ++next;
                if (next >= line.size() || headerLength (line, next) > 0 || opcodeStarts (line, next))
                {
                    valueEnd = k;
                    break;
                }
                // The loop's own increment then lands on the first character after the whitespace.
                k = next - 1;
            }
        }
        current().opcodes.push_back (
            { std::string (name), std::string (trim (line.substr (valueStart, valueEnd - valueStart))) });
        i = valueEnd;
    }
}
} // namespace nq::sfz
