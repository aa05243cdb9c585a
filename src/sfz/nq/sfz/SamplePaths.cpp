/*
 * Turns a default_path and a sample name into the one path to open. A request is first looked up
 * among the earlier answers; on a miss the joined path is tried as written, and only if it does
 * not exist is it rebuilt from its root, matching missing components against folder listings.
 * Answers and listings are kept as long as the object lives and are not refreshed, so a file added
 * after the first lookup can go unnoticed.
 */
#include "nq/sfz/SamplePaths.h"

#include "nq/core/GuardedRead.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>

namespace nq::sfz
{
namespace
{
std::string withSlashes (std::string_view text)
{
    std::string s (text);
    std::replace (s.begin(), s.end(), '\\', '/');
    return s;
}

bool sameIgnoringCase (const std::string& a, const std::string& b)
{
    // Names that are not both valid UTF-8 cannot be compared as decoded text, so they fall back to
    // a byte by byte comparison of equal lengths.
    if (core::isValidUtf8 (a) && core::isValidUtf8 (b))
        return juce::String::fromUTF8 (a.c_str(), static_cast<int> (a.size()))
            .equalsIgnoreCase (juce::String::fromUTF8 (b.c_str(), static_cast<int> (b.size())));
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(),
                                               [] (char x, char y) {
                                                   return std::tolower (static_cast<unsigned char> (x)) ==
                                                          std::tolower (static_cast<unsigned char> (y));
                                               });
}
} // namespace

SamplePaths::SamplePaths (std::filesystem::path instrumentFolder) : folder (std::move (instrumentFolder)) {}

std::filesystem::path SamplePaths::resolve (std::string_view defaultPath, std::string_view sample)
{
    auto key = std::string (defaultPath);
    // The zero byte keeps the two parts apart: "a" with "bc" and "ab" with "c" would otherwise
    // share the key "abc".
    key += '\0';
    key += sample;
    if (const auto it = answers.find (key); it != answers.end())
        return it->second;
    auto found = find (defaultPath, sample);
    std::error_code ec;
    // On an error the path stays as find() gave it; a missing tail alone is no error here, so
    // unmatched names are normalised too.
    if (auto resolved = std::filesystem::weakly_canonical (found, ec); !ec)
        found = std::move (resolved);
    return answers.emplace (std::move (key), std::move (found)).first->second;
}

std::filesystem::path SamplePaths::find (std::string_view defaultPath, std::string_view sample)
{
    const std::filesystem::path name (withSlashes (sample));
    std::filesystem::path joined =
        name.is_absolute() ? name : folder / std::filesystem::path (withSlashes (defaultPath)) / name;
    std::error_code ec;
    if (std::filesystem::exists (joined, ec))
        return joined;

    // Walk down from the root of the joined path, fixing the case of each missing component.
    std::filesystem::path found = joined.root_path();
    for (const auto& part : joined.relative_path())
    {
        if (part.empty())
            continue;
        auto next = found / part;
        if (!std::filesystem::exists (next, ec) && part != "." && part != "..")
        {
            const auto wanted = part.string();
            // With a relative instrument folder the walk starts from an empty path, so its first
            // listing is taken from ".".
            const auto& names = listing (found.empty() ? std::filesystem::path (".") : found);
            const auto match = std::find_if (names.begin(), names.end(),
                                             [&wanted] (const std::string& n) { return sameIgnoringCase (wanted, n); });
            // One component without a match gives up the whole walk and returns the path as
            // joined, not a half corrected one.
            if (match == names.end())
                return joined;
            next = found / *match;
        }
        found = std::move (next);
    }
    return found;
}

const std::vector<std::string>& SamplePaths::listing (const std::filesystem::path& dir)
{
    if (const auto it = listings.find (dir); it != listings.end())
        return it->second;
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened yields an empty list, and that result is cached as well.
    for (std::filesystem::directory_iterator it (dir, ec), end; !ec && it != end; it.increment (ec))
        names.push_back (it->path().filename().string());
    return listings.emplace (dir, std::move (names)).first->second;
}
} // namespace nq::sfz
