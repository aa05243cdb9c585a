#pragma once

#include "SampleData.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nq::sfz
{
/** Loads the sample heads an instrument asks for, each distinct (file,
    offset) once and a file held whole once for every offset. Requests are
    gathered first and loaded together by several threads: a cold page cache
    answers many reads in flight far sooner than one after another. Message
    thread; the threads it starts end before loadAll returns. */
class HeadLoader
{
public:
    /** Notes a request; its result comes from take (ticket) after loadAll. */
    std::size_t request (const std::filesystem::path& file, std::int64_t offset);

    void loadAll();

    struct Result
    {
        const SampleData* data = nullptr; // nothing when the file cannot be played
        const std::string* error = nullptr; // set the first time a file fails, for the log
    };

    /** Answers the tickets in the order they were given: once a file has failed,
        every later request for it fails too, without a second log line. */
    Result take (std::size_t ticket);

    /** Moves the loaded samples that answered a request into owner. */
    void keepUsed (std::vector<std::unique_ptr<SampleData>>& owner);

private:
    struct Head
    {
        std::int64_t offset = 0;
        std::unique_ptr<SampleData> data;
        std::string error;
        bool used = false;
    };

    struct File
    {
        std::filesystem::path path;
        std::vector<Head> heads; // distinct offsets, first asked first
        bool failed = false;
    };

    void loadFile (File& file);

    std::vector<File> files;
    std::map<std::string, std::size_t> fileIndex;
    std::vector<std::pair<std::size_t, std::size_t>> tickets; // file, head
};
} // namespace nq::sfz
