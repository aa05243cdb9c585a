#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;

/** Tempo, time-signature and key maps of the open project.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class SignatureService
{
public:
    explicit SignatureService (ProjectService& projectToUse) : project (projectToUse) {}

    SignatureService (const SignatureService&) = delete;
    SignatureService& operator= (const SignatureService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
