// The program's entry: the command line's early answers, then the framework starts
// nq::app::Application and runs its message loop.
#include "nq/app/Application.h"
#include "nq/app/DisplayProbe.h"
#include "nq/app/EarlyExit.h"
#include "nq/app/HomeFolder.h"

#include <cstdlib>

JUCE_CREATE_APPLICATION_DEFINE (nq::app::Application)

extern "C" int main (int argc, char* argv[])
{
    const std::vector<std::string> arguments (argv + std::min (argc, 1), argv + argc);
    const nq::app::StartEnvironment environment { std::getenv ("DISPLAY"), std::getenv ("HOME"),
                                                  nq::app::accountHomeFolder(), &nq::app::canReachDisplay };
    if (const auto status = nq::app::exitBeforeStart (arguments, environment))
        return *status;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
