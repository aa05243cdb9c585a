// The edit file: read from disk as the program opens a project, the edit built from it, then written back.
#include "FuzzSupport.h"

#include "nq/te/model/Engine.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EditFileOperations.h"

namespace
{
struct NoDevices : nq::te::EngineBehaviour
{
    bool autoInitialiseDeviceManager() override { return false; }
};

nq::te::Engine& engine()
{
    static auto* instance = new nq::te::Engine ("NqFuzz", nullptr, std::make_unique<NoDevices>());
    return *instance;
}
} // namespace

NQ_FUZZ_INITIALISE
{
    nq::fuzz::setUp();
    engine();
    return 0;
}

NQ_FUZZ_TARGET
{
    auto& e = engine();
    nq::fuzz::scratchFolder();
    const auto file = nq::fuzz::writeInput ("Song.tracktionedit", nq::fuzz::textOf (data, size));
    if (auto edit = nq::te::readEditFile (e, file); edit.has_value())
    {
        // What the edit made of the file must write out again.
        (*edit)->flushState();
        nq::te::writeStateToFileAtomically ((*edit)->state, file.getSiblingFile ("Again.tracktionedit"));
    }
    return 0;
}
