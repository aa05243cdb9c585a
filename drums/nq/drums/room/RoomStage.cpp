#include "nq/drums/room/RoomStage.h"

#include "nq/drums/mixer/MicRouting.h"
#include "nq/drums/room/RoomResponse.h"

#include <cmath>

namespace nq::drums
{
namespace
{
float lowPassG (double corner, double sampleRate) noexcept
{
    const double t = std::tan (juce::MathConstants<double>::pi * std::min (corner, 0.49 * sampleRate) / sampleRate);
    return static_cast<float> (t / (1.0 + t));
}

juce::AudioBuffer<float> toBuffer (const StereoImpulse& impulse)
{
    juce::AudioBuffer<float> buffer (2, static_cast<int> (impulse.left.size()));
    buffer.copyFrom (0, 0, impulse.left.data(), buffer.getNumSamples());
    buffer.copyFrom (1, 0, impulse.right.data(), buffer.getNumSamples());
    return buffer;
}
} // namespace

RoomStage::RoomStage()
    : overheadConvolution (juce::dsp::Convolution::NonUniform { 512 }), roomConvolution (juce::dsp::Convolution::NonUniform { 512 })
{
}

void RoomStage::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (blockSize), 2 };
    overheadConvolution.prepare (spec);
    roomConvolution.prepare (spec);
    overheadWork.setSize (2, blockSize, false, false, true);
    roomWork.setSize (2, blockSize, false, false, true);
    compressor.prepare (sampleRate);
    compressor.setAttackMs (4.0);
    compressor.setReleaseMs (160.0);
    compressor.setKneeDb (6.0f);
    for (auto& filter : distanceFilters)
        filter = { lowPassG (16000.0, sampleRate), 0.0f };
    lastDistance = lastCompression = -1.0f;
    responseKey.clear();
}

void RoomStage::reset() noexcept
{
    overheadConvolution.reset();
    roomConvolution.reset();
    compressor.reset();
    for (auto& filter : distanceFilters)
        filter.state = 0.0f;
}

void RoomStage::updateResponses (const RoomShape& room, const MicSetup& setup)
{
    if (sampleRate <= 0.0)
        return;
    const juce::String key = juce::String (room.name) + "|" + juce::String (room.size, 2) + "|" + juce::String (room.damping, 2) + "|" + juce::String (setup.pattern) + "|" + juce::String (setup.overheadHeight, 2) + "|" + juce::String (setup.overheadSpacing, 2) + "|" + juce::String (setup.roomDistance, 1) + "|" + juce::String (juce::roundToInt (sampleRate));
    if (key == responseKey)
        return;
    const MicRouting routing = computeRouting (setup, sampleRate);
    const Position source = kitCentre();
    const StereoImpulse overhead = synthesiseRoomResponse (room, source, routing.overheadPositions[0], routing.overheadPositions[1], setup.pattern != 0, sampleRate, 4711);
    const StereoImpulse roomPair = synthesiseRoomResponse (room, source, routing.roomPositions[0], routing.roomPositions[1], false, sampleRate, 1848);
    overheadConvolution.loadImpulseResponse (toBuffer (overhead), sampleRate, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no,
                                             juce::dsp::Convolution::Normalise::no);
    roomConvolution.loadImpulseResponse (toBuffer (roomPair), sampleRate, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no,
                                         juce::dsp::Convolution::Normalise::no);
    responseKey = key;
    ++rebuilds;
}

void RoomStage::process (const float* overheadFeed, const float* roomFeed, float* overheadLeft, float* overheadRight, float* roomLeft, float* roomRight,
                         int n, const Mix& mix) noexcept
{
    if (n <= 0 || n > blockSize)
        return;
    for (int c = 0; c < 2; ++c)
    {
        overheadWork.copyFrom (c, 0, overheadFeed, n);
        roomWork.copyFrom (c, 0, roomFeed, n);
    }
    {
        juce::dsp::AudioBlock<float> block (overheadWork.getArrayOfWritePointers(), 2, static_cast<std::size_t> (n));
        overheadConvolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    {
        juce::dsp::AudioBlock<float> block (roomWork.getArrayOfWritePointers(), 2, static_cast<std::size_t> (n));
        roomConvolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    float* overheadOut[2] = { overheadLeft, overheadRight };
    float* roomOut[2] = { roomLeft, roomRight };
    for (int c = 0; c < 2; ++c)
    {
        juce::FloatVectorOperations::addWithMultiply (overheadOut[c], overheadWork.getReadPointer (c), mix.ohAmbience, n);
        juce::FloatVectorOperations::add (roomOut[c], roomWork.getReadPointer (c), n);
    }

    if (std::abs (mix.roomDistance - lastDistance) > 0.01f)
    {
        const double corner = std::max (20000.0 / (mix.roomDistance / 5.0 + 1.0), 1.0);
        for (auto& filter : distanceFilters)
            filter.g = lowPassG (corner, sampleRate);
        lastDistance = mix.roomDistance;
    }
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < n; ++k)
            roomOut[c][k] = distanceFilters[c].process (roomOut[c][k]);

    if (mix.roomCompression > 0.001f)
    {
        const float c = mix.roomCompression;
        if (std::abs (c - lastCompression) > 0.001f)
        {
            compressor.setThresholdDb (-12.0f - 28.0f * c);
            compressor.setRatio (2.0f + 8.0f * c);
            compressor.setMakeupGainDb (14.0f * c);
            lastCompression = c;
        }
        compressor.process (std::span<float> (roomLeft, static_cast<std::size_t> (n)), std::span<float> (roomRight, static_cast<std::size_t> (n)));
    }
}
} // namespace nq::drums
