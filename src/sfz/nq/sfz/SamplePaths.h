#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nq::sfz
{
/** Finds the files that sample opcodes name: relative names resolve against
    the instrument's folder plus default_path, "\" reads as "/", and a path
    that does not exist is retried component by component ignoring case (many
    libraries were made on systems that do not tell case apart). ".." and
    absolute paths stay allowed. One resolver per load: it caches folder
    listings. Message thread. */
class SamplePaths
{
public:
    explicit SamplePaths (std::filesystem::path instrumentFolder);

    /** The file to open; the joined path as it stands when nothing matches. */
    std::filesystem::path resolve (std::string_view defaultPath, std::string_view sample);

private:
    const std::vector<std::string>& listing (const std::filesystem::path& folder);

    std::filesystem::path folder;
    std::map<std::filesystem::path, std::vector<std::string>> listings;
};
} // namespace nq::sfz
