#pragma once

namespace nq::engine
{
class EngineContext;
}

namespace nq::services
{
/** Plays audio files for preview beside the engine (media browser). So far only what the
    program's start needs: it is created with the engine context. Message thread only. */
class PreviewService
{
public:
    explicit PreviewService (engine::EngineContext& context) : engineContext (context) {}

    PreviewService (const PreviewService&) = delete;
    PreviewService& operator= (const PreviewService&) = delete;

private:
    [[maybe_unused]] engine::EngineContext& engineContext;
};
} // namespace nq::services
