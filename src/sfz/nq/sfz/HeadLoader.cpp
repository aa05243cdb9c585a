#include "nq/sfz/HeadLoader.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace nq::sfz
{
namespace
{
/** Threads that wait on the disk together; they mostly sleep, so more than the cores is fine. */
constexpr std::size_t loadThreads = 8;
/** Starting and joining a thread costs more than reading a few short files: a small instrument
    loads on the calling thread alone, a large one on a thread for every few files. */
constexpr std::size_t filesPerThread = 4;

/** The most a file's heads can take: stereo floats, and a short file held whole
    (up to two heads) even when one head was asked for. */
std::int64_t mostBytes (std::int64_t frames)
{
    return std::max (frames, 2 * headFrames) * 2 * static_cast<std::int64_t> (sizeof (float));
}
} // namespace

HeadLoader::HeadLoader (std::int64_t maxBytesToHold) : maxBytes (maxBytesToHold) {}

std::size_t HeadLoader::request (const std::filesystem::path& path, std::int64_t offset)
{
    const auto [it, isNew] = fileIndex.try_emplace (path.string(), files.size());
    if (isNew)
        files.push_back ({ path, {}, {}, {}, {}, {}, false, false });
    auto& file = files[it->second];
    const auto [head, isNewOffset] = file.offsetIndex.try_emplace (offset, file.offsets.size());
    if (isNewOffset)
        file.offsets.push_back (offset);
    tickets.emplace_back (it->second, head->second);
    return tickets.size() - 1;
}

void HeadLoader::plan (File& file)
{
    std::vector<std::size_t> order (file.offsets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort (order.begin(), order.end(),
               [&file] (std::size_t a, std::size_t b) { return file.offsets[a] < file.offsets[b]; });
    file.headOfOffset.assign (order.size(), 0);
    for (const auto i : order)
    {
        const auto offset = file.offsets[i];
        // The head grows to cover a full head past every offset it serves.
        if (file.heads.empty() || offset - file.heads.back().span.start >= headFrames)
            file.heads.push_back ({ { offset, headFrames }, nullptr, false });
        auto& span = file.heads.back().span;
        span.frames = offset - span.start + headFrames;
        file.headOfOffset[i] = file.heads.size() - 1;
    }
}

void HeadLoader::loadFile (File& file)
{
    if (file.refused)
        return;
    std::vector<HeadSpan> spans;
    for (const auto& head : file.heads)
        spans.push_back (head.span);
    auto loaded = SampleData::loadHeads (file.path, spans, file.error);
    if (loaded.empty())
        return;
    // A file held whole answers every offset from its first head.
    for (std::size_t i = 0; i < loaded.size(); ++i)
        file.heads[i].data = std::move (loaded[i]);
}

void HeadLoader::loadAll()
{
    std::int64_t planned = 0;
    for (auto& file : files)
    {
        plan (file);
        std::int64_t frames = 0;
        for (const auto& head : file.heads)
            frames += head.span.frames;
        const auto bytes = mostBytes (frames);
        if (planned + bytes > maxBytes)
        {
            file.refused = true;
            file.error = "the instrument's samples would take more than " + std::to_string (maxBytes >> 20) + " MiB";
            continue;
        }
        planned += bytes;
    }

    std::atomic<std::size_t> next { 0 };
    const auto work = [this, &next]
    {
        for (auto i = next++; i < files.size(); i = next++)
            loadFile (files[i]);
    };
    std::vector<std::thread> threads;
    const auto threadsWanted = (files.size() + filesPerThread - 1) / filesPerThread;
    for (std::size_t t = 1; t < std::min (loadThreads, threadsWanted); ++t)
        threads.emplace_back (work);
    work();
    for (auto& thread : threads)
        thread.join();
}

HeadLoader::Result HeadLoader::take (std::size_t ticket)
{
    auto& file = files[tickets[ticket].first];
    if (file.failed)
        return {};
    auto& first = file.heads.front();
    auto& head =
        (first.data != nullptr && first.data->whole) ? first : file.heads[file.headOfOffset[tickets[ticket].second]];
    if (head.data == nullptr)
    {
        file.failed = true;
        return { nullptr, &file.error };
    }
    head.used = true;
    return { head.data.get(), nullptr };
}

void HeadLoader::keepUsed (std::vector<std::unique_ptr<SampleData>>& owner)
{
    for (auto& file : files)
        for (auto& head : file.heads)
            if (head.used)
                owner.push_back (std::move (head.data));
}
} // namespace nq::sfz
