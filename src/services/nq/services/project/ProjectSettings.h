#pragma once

#include "nq/services/timeline/TimeDisplay.h"

#include <cstdint>

namespace nq::services
{
/** File format of new audio recordings; stored as "wav", "flac" or "aiff". */
enum class RecordFormat : std::int32_t
{
    wav = 0,
    flac = 1,
    aiff = 2
};

/** The settings kept with a project (node "NQPROJECTSETTINGS" of the edit). */
struct ProjectSettings
{
    double sampleRate = 48000.0;
    RecordFormat recordFormat = RecordFormat::wav;
    int bitDepth = 24;
    int audioRecordMode = 0; // 0 keep takes, 1 replace
    int midiRecordMode = 1; // 0 new clip, 1 merge (overdub), 2 replace
    int timecodeFps = 25; // 24, 25 or 30
    TimeDisplay timeDisplay = TimeDisplay::minSec;
    bool autoCrossfades = true;
};
} // namespace nq::services
