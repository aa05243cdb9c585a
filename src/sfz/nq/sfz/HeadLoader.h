#pragma once

#include "nq/sfz/SampleData.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace nq::sfz
{
/** Loads the sample heads an instrument asks for. Offsets of one file less
    than a head apart share one head that reaches a full head past the last of
    them, and a file whose heads would hold as much as the file is held whole
    once, so every region keeps a full head of lead however many there are.
    Requests are gathered first and loaded together by several threads: a cold
    page cache answers many reads in flight far sooner than one after another
    (an instrument of a few files loads on the calling thread alone).
    The heads of one load stay within maxBytes; a file that would go past it
    is refused (in the order of the requests, so the same files every time).
    Message thread; the threads it starts end before loadAll returns. */
class HeadLoader
{
public:
    /** Sample memory one load may hold: far above any library's heads. */
    static constexpr std::int64_t defaultMaxBytes = std::int64_t (2) << 30;

    explicit HeadLoader (std::int64_t maxBytes = defaultMaxBytes);

    /** Notes a request; its result comes from take (ticket) after loadAll. Constant time. */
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
        HeadSpan span;
        std::unique_ptr<SampleData> data;
        bool used = false;
    };

    struct File
    {
        std::filesystem::path path;
        std::vector<std::int64_t> offsets; // distinct, first asked first
        std::unordered_map<std::int64_t, std::size_t> offsetIndex;
        std::vector<std::size_t> headOfOffset; // set by plan
        std::vector<Head> heads;
        std::string error;
        bool refused = false; // over the memory bound: not even opened
        bool failed = false;
    };

    void plan (File& file);
    void loadFile (File& file);

    const std::int64_t maxBytes;
    std::vector<File> files;
    std::unordered_map<std::string, std::size_t> fileIndex;
    std::vector<std::pair<std::size_t, std::size_t>> tickets; // file, offset
};
} // namespace nq::sfz
