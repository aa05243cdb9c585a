#pragma once

#include "nq/dsp/acoustics/AcousticSpecs.h"

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <expected>
#include <utility>
#include <vector>

namespace nq::ampsim
{
using dsp::acoustics::ResponsePoint;

/** A speaker cabinet: its box and where its speakers sit on the baffle. */
struct CabModel
{
    juce::String id;
    juce::String name;
    juce::String description;
    bool openBack = false;
    double width = 0.6; // m, outside
    double height = 0.5;
    double depth = 0.28;
    double openFraction = 1.0; // share of the back that is open
    double damping = 0.5; // 0 to 1
    std::vector<std::pair<double, double>> speakers { { 0.0, 0.0 } }; // m from the baffle centre, x side, y up
    juce::String defaultSpeaker; // id of the speaker fitted when the cabinet is chosen

    static core::Result<CabModel> fromJson (const juce::String& text);
    static std::vector<CabModel> loadBundled();
};

/** A loudspeaker: cone geometry, small-signal parameters and its sensitivity curve in dB SPL. */
struct SpeakerModel
{
    juce::String id;
    juce::String name;
    juce::String description;
    double coneRadius = 0.122;
    double dustCapRadius = 0.022;
    double coneDepth = 0.04;
    double decouplingHz = 1200.0;
    double resonanceHz = 75.0;
    double totalQ = 1.0;
    double vasLitres = 40.0;
    double reOhms = 6.7;
    double leHenry = 0.0005;
    double mechanicalQ = 5.0;
    std::vector<ResponsePoint> response;

    static core::Result<SpeakerModel> fromJson (const juce::String& text);
    static std::vector<SpeakerModel> loadBundled();
};

/** A microphone: polar pattern over frequency, proximity, diaphragm and on-axis response in dB. */
struct MicModel
{
    juce::String id;
    juce::String name;
    juce::String description;
    std::vector<ResponsePoint> pattern { { 1000.0, 0.5 } };
    double proximity = 1.0;
    double diaphragmRadius = 0.01;
    std::vector<ResponsePoint> response;

    static core::Result<MicModel> fromJson (const juce::String& text);
    static std::vector<MicModel> loadBundled();
};

/** A room around the cabinet; the first entry of the list means no room. */
struct RoomModel
{
    juce::String name; // English; translated where shown
    dsp::acoustics::RoomSpec room;

    /** The built-in rooms, built once; any thread. */
    static const std::vector<RoomModel>& all();
};

/** The built-in records of a kind ("cabs", "speakers", "mics") in index order; rejected or missing
    records are skipped. */
template <typename Record>
std::vector<Record> loadBundledContent (const juce::String& kind);

/** The parsed JSON object of one record, or code 1 "Record needs an id and a name". */
core::Result<juce::var> parseRecord (const juce::String& text);

/** The points of a JSON array of [frequency, value] pairs, sorted by frequency; malformed entries skipped. */
std::vector<ResponsePoint> responseFromJson (const juce::var& value);

/** The renderer's inputs, copied field for field from the records. */
dsp::acoustics::SpeakerSpec toSpec (const SpeakerModel& speaker);
dsp::acoustics::CabinetSpec toSpec (const CabModel& cabinet);
dsp::acoustics::MicSpec toSpec (const MicModel& mic);
} // namespace nq::ampsim
