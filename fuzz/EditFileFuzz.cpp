// The edit file: read from disk as the program opens a project, the edit built from it, then written back
// as XML.
#include "FuzzSupport.h"
#include "TextNumbers.h"

#include "nq/te/engine/Engine.h"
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

// A number changed alone (a note's pitch, a clip's start) keeps the XML around it whole.
extern "C" std::size_t LLVMFuzzerCustomMutator (std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                                unsigned int seed)
{
    return nq::fuzz::mutateTextOrOneNumber (data, size, maxSize, seed);
}

NQ_FUZZ_INITIALISE
{
    nq::fuzz::setUp();
    engine();
    return 0;
}

NQ_FUZZ_TARGET
{
    auto& e = engine();
    const auto file = nq::fuzz::writeInput ("Song.tracktionedit", nq::fuzz::textOf (data, size));
    if (auto edit = nq::te::readEditFile (e, file); edit.has_value())
    {
        // What the edit made of the file must write out again: the XML the saver writes, made in
        // memory (the saver's own file handling is not this reader's).
        (*edit)->flushState();
        if (auto xml = (*edit)->state.createXml())
            xml->toString();
    }
    return 0;
}
