/*
 * Both texts use the same version number and revision, so they change together with the build.
 */
#include "nq/app/VersionInfo.h"

#include "nq/BuildInfo.h"

namespace nq::app
{
juce::String versionText() { return juce::String (nq::versionNumber()) + " (beta, " + nq::sourceRevision() + ")"; }

juce::String versionTag() { return juce::String (nq::versionNumber()) + "+" + nq::sourceRevision(); }
} // namespace nq::app
