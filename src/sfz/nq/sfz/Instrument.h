#pragma once

#include "nq/sfz/Curves.h"
#include "nq/sfz/LoadLog.h"
#include "nq/sfz/Region.h"
#include "nq/sfz/SampleData.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nq::sfz
{
/** Regions a load left out because their sample could not be played. */
struct DroppedSamples
{
    int regions = 0;
    std::string firstSample; // as the text names it
    bool firstIsMissing = false; // no file there, rather than a file that cannot be read
};

/** A loaded SFZ instrument: its playable regions, the samples they play and
    its curves and initial controller values. Built on the message thread,
    then only read (audio thread and stream workers) until it is freed on the
    message thread after every voice and worker has let go of it. */
struct Instrument
{
    std::vector<Region> regions; // only regions whose sample opened with at least one frame
    std::vector<std::unique_ptr<SampleData>> samples;
    CurveSet curves;
    std::array<std::optional<float>, numControllers> initialControllers; // set_ccN
    int defaultKeyswitch = -1;
    DroppedSamples dropped;
};

/** Parses text (named by sfzFile, which may be empty) and loads the heads of
    its samples. Includes and samples resolve against the folder of sfzFile.
    Message thread. */
std::unique_ptr<Instrument> loadInstrument (const std::filesystem::path& sfzFile, std::string_view text, LoadLog& log);
} // namespace nq::sfz
