#include "nq/app/VersionInfo.h"

#include "nq/BuildInfo.h"

namespace nq::app
{
juce::String versionText()
{
    return juce::String (build::versionNumber()) + " (beta, " + build::sourceRevision() + ")";
}

juce::String versionTag() { return juce::String (build::versionNumber()) + "+" + build::sourceRevision(); }
} // namespace nq::app
