#include "HeadLoader.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace nq::sfz
{
namespace
{
/** Threads that wait on the disk together; they mostly sleep, so more than the cores is fine. */
constexpr std::size_t loadThreads = 8;
} // namespace

std::size_t HeadLoader::request (const std::filesystem::path& path, std::int64_t offset)
{
    const auto [it, isNew] = fileIndex.try_emplace (path.string(), files.size());
    if (isNew)
        files.push_back ({ path, {}, false });
    auto& heads = files[it->second].heads;
    auto head = std::find_if (heads.begin(), heads.end(), [offset] (const Head& h)
                              { return h.offset == offset; });
    if (head == heads.end())
    {
        heads.push_back ({ offset, nullptr, {}, false });
        head = std::prev (heads.end());
    }
    tickets.emplace_back (it->second, static_cast<std::size_t> (head - heads.begin()));
    return tickets.size() - 1;
}

void HeadLoader::loadFile (File& file)
{
    for (auto& head : file.heads)
    {
        head.data = SampleData::load (file.path, head.offset, head.error);
        // A file held whole serves every offset from its first head.
        if (head.data == nullptr || head.data->whole)
            return;
    }
}

void HeadLoader::loadAll()
{
    std::atomic<std::size_t> next { 0 };
    const auto work = [this, &next]
    {
        for (auto i = next++; i < files.size(); i = next++)
            loadFile (files[i]);
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < std::min (loadThreads, files.size()); ++t)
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
    auto& head = (first.data != nullptr && first.data->whole) ? first : file.heads[tickets[ticket].second];
    if (head.data == nullptr)
    {
        file.failed = true;
        return { nullptr, &head.error };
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
