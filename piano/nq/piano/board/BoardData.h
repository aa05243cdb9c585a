#pragma once

#include "nq/piano/board/ScaleDesign.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace nq::piano
{
/**
    The acoustics and calibration of one model's board: zones, frame resonances and the calibration tables
    over MIDI notes that the engine and its views query. A plain value, never changed once built.
*/
struct BoardData
{
    struct Path
    {
        float distance = 1.0f; ///< direct path, m
        float lidDistance = 0.0f; ///< by way of the lid, m; 0 = no lid path
        float lidReflection = 0.0f;
    };

    struct Zone
    {
        std::int32_t centreKey = 60;
        std::array<std::array<Path, 2>, 2> paths {}; ///< [close, far] x [left, right]
    };

    struct KeyPort
    {
        std::int32_t lowerPort = 0;
        std::int32_t upperPort = 0;
        float fraction = 0.0f; ///< 0 = at lowerPort
    };

    struct ViewPoint
    {
        float x = 0.0f, y = 0.0f;
    };

    /** The two microphones of a pair. */
    enum Side
    {
        left = 0,
        right = 1
    };

    /** Complex radiation of every mode into one microphone. */
    struct Radiation
    {
        std::vector<float> re, im;
    };

    static constexpr std::size_t portCount = 12;
    static constexpr std::size_t knockPointCount = 4;
    static constexpr std::size_t boardKeyCount = 88;

    /** Soundboard modes; 0 (no modal board) until the model's mode tables are loaded. */
    std::size_t modeCount = 0;
    double crossoverHz = 1200.0;
    std::vector<double> frequencyHz, q;
    std::array<std::vector<float>, portCount> portShape;
    std::array<KeyPort, boardKeyCount> keyPorts {};
    std::vector<float> keyShape; ///< boardKeyCount x modeCount, key after key
    std::array<double, boardKeyCount> keyMobilityHigh {}, keyStringLength {};
    std::array<std::array<Radiation, 2>, 2> radiation; ///< [close, far] x [left, right]
    std::array<std::vector<float>, knockPointCount> knockShape;
    std::array<Zone, 4> zones {};
    std::vector<double> frameFrequencyHz;
    double frameQ = 180.0;
    std::vector<double> couplingNotes, couplingFactor, couplingFundamental;
    double perPartial = 0.0;
    double partialLimit = 1.0;
    double individuality = 1.0;
    std::vector<double> levelNotes, modalDb, keyZoneDb;
    std::vector<double> partialNotes;
    std::vector<std::array<float, 48>> partialDb;
    double stringLoad = 0.3;
    double surfaceDizo = 9.0;
    std::array<double, 4> zoneDb {};
    double reverberantShare = 0.5;
    std::array<double, 28> radiationDb {};
    double shimmer = 1.0;
    double sympathetic = 0.5;
    double longitudinalCoupling = 0.05;
    bool upright = false;
    std::vector<ViewPoint> outline; ///< case outline in the plan drawing, m
    std::array<ViewPoint, boardKeyCount> keyStart {}, keyPosition {}; ///< string start and bridge point, m
    std::vector<std::int32_t> bridgeFirstKey, bridgeLastKey; ///< MIDI note range of each bridge
    std::vector<float> frameBarMeters;
    std::vector<double> dynamicsNotes, dynamicsVelocities;
    std::vector<std::vector<double>> dynamicsDb;
    double knock = 1.0;
    std::vector<double> knockNotes, knockSoft, knockWood;
    double hammerNoise = 1.0, damperNoise = 1.0, pedalNoise = 1.0, frameGain = 1.0;
    double outputDb = 0.0;

    /** Factor on the bridge coupling of a partial (1 = fundamental). */
    double couplingCalibration (int note, int partial) const noexcept;
    /** Linear level of the note's soundboard path. */
    double keyModalLevel (int note) const noexcept;
    /** Linear level of the note's zone path. */
    double keyZoneLevel (int note) const noexcept;
    /** Linear level of partial 1..128; partials above 48 take the mean of 41..48. */
    double partialLevel (int note, int partial) const noexcept;
    /** {soft share, wood share} of the action knock. */
    std::pair<double, double> knockShares (int note) const noexcept;
    /** Factor on the hammer speed; velocity 0..1. */
    double dynamicsSpeedFactor (int note, double velocity) const noexcept;
    /** Radiation correction in dB, interpolated between third-octave bands. */
    double radiationCorrectionDb (double frequencyHz) const noexcept;
    /** Far microphone distances over close ones, summed over the zones; 1 without close distances. */
    double farLevelCompensation() const noexcept;
    /** Weights of the four zones for key index 0..87. */
    std::array<float, 4> zoneWeights (int key) const noexcept;
};

/** The calibration of a model as the instrument is voiced: zones, frame, calibration tables and levels.
    The mode tables of the soundboard are not part of it. */
BoardData calibratedBoard (ModelKind model);
} // namespace nq::piano
