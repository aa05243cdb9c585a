#pragma once

#include "nq/sfz/LoadLog.h"

#include "nq/core/Error.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nq::sfz
{
/** The headers an SFZ text can hold; everything else is `other`. */
enum class Header
{
    none, // opcodes before the first header
    control,
    global,
    master,
    group,
    region,
    curve,
    other
};

struct Opcode
{
    std::string name;
    std::string value;
};

/** One header with its opcodes in text order. */
struct Section
{
    Header header = Header::none;
    std::string headerName;
    std::vector<Opcode> opcodes;
};

/** Reads outside text files for the parser: regular files only, at most maxBytes; the error says why. */
core::Result<std::string> readRegularFile (const std::filesystem::path& file, std::size_t maxBytes);

/** Turns SFZ text into sections: comments, #define, $NAME and #include are
    resolved here. Includes resolve against includeFolder, nest at most 16
    deep, never repeat a file of their own chain, and one text opens at most
    maxIncludes of them (files that include others many times multiply). All
    text together, its includes and what $NAME expands to counted in, stays
    under 64 MiB: a text that grows past it is refused whole. Message thread;
    one reader per load. */
class SfzTextReader
{
public:
    static constexpr std::size_t maxTotalBytes = 64u << 20;
    static constexpr int maxIncludeDepth = 16;
    static constexpr int maxIncludes = 16384;

    SfzTextReader (std::filesystem::path includeFolder, LoadLog& log);

    /** sourceFile names the text for the include chain; it may be empty. */
    std::vector<Section> read (std::string_view text, const std::filesystem::path& sourceFile);

private:
    void readText (std::string_view text, int depth);
    void readLine (std::string_view line, int depth);
    std::string stripComments (std::string_view line);
    /** The line with $NAME expanded; nothing when the growth would pass the text budget. */
    std::optional<std::string> substitute (std::string_view line);
    void refuseTooLarge();
    bool readDirective (std::string_view line, int depth);
    void include (std::string_view name, int depth);
    void tokenize (std::string_view line);
    Section& current();

    std::filesystem::path folder;
    LoadLog& log;
    std::vector<Section> sections;
    std::vector<std::filesystem::path> chain;
    std::vector<std::pair<std::string, std::string>> defines;
    std::size_t longestDefine = 0;
    std::size_t totalBytes = 0; // read from files plus grown by $NAME
    int includes = 0;
    bool tooLarge = false;
    bool inBlockComment = false;
};
} // namespace nq::sfz
