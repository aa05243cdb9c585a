#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nq::sfz
{
/** Finds the files that sample opcodes name: relative names resolve against
    the instrument's folder plus default_path, "\" reads as "/", and a path
    that does not exist is retried component by component ignoring case (many
    libraries were made on systems that do not tell case apart). ".." and
    absolute paths stay allowed. The answer is the path as the system resolves
    it (links followed, no "." or ".." left), so that every reader of the path
    opens the one file that was found; ".." at the root stays at the root, as
    the system has it. One resolver per load: it caches folder listings and
    answers. Message thread. */
class SamplePaths
{
public:
    explicit SamplePaths (std::filesystem::path instrumentFolder);

    /** The file to open; the joined path when nothing matches. */
    std::filesystem::path resolve (std::string_view defaultPath, std::string_view sample);

private:
    std::filesystem::path find (std::string_view defaultPath, std::string_view sample);
    const std::vector<std::string>& listing (const std::filesystem::path& folder);

    std::filesystem::path folder;
    std::map<std::filesystem::path, std::vector<std::string>> listings;
    std::unordered_map<std::string, std::filesystem::path> answers; // by default_path and sample
};
} // namespace nq::sfz
