#include "nq/app/ReleaseManifestAddress.h"

namespace nq::app
{
juce::String releaseManifestAddress()
{
    // The host is a build setting (NQ_UPDATE_HOST), so test and release builds can ask different servers.
    return juce::String ("https://") + NQ_UPDATE_HOST + "/v1/releases/?product=tolvane";
}
} // namespace nq::app
