#include "nq/drums/model/DenseResonator.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
namespace
{
constexpr double twoPi = 6.283185307179586;

float draw (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float> (state * 0x1p-32);
}

unsigned nextPowerOfTwo (unsigned n) noexcept
{
    unsigned p = 1;
    while (p < n)
        p <<= 1;
    return p;
}
} // namespace

float DenseResonator::random() noexcept { return draw (randomState); }

void DenseResonator::prepare (double newSampleRate, double maxTotalDelay)
{
    sampleRate = newSampleRate;
    const auto n = static_cast<unsigned> (maxTotalDelay * 2.2 * sampleRate * 0.0625) + 8u;
    lineLength = nextPowerOfTwo (n);
    memory.assign (static_cast<std::size_t> (lines) * lineLength, 0.0f);
    writePosition = 0;
    followerCoefficient = static_cast<float> (1.0 - std::exp (-12566.370614359172 / sampleRate));
    for (auto& d : delays)
        d = std::min (d, lineLength - 1);
    reset();
}

void DenseResonator::reset() noexcept
{
    std::fill (memory.begin(), memory.end(), 0.0f);
    allpassState.fill (0.0f);
    shelfInput.fill (0.0f);
    shelfOutput.fill (0.0f);
    lowpassState.fill (0.0f);
    followerState.fill (0.0f);
    smoothedEnergy = 0.0f;
}

void DenseResonator::configure (const DenseSpec& spec) noexcept
{
    seed = spec.seed == 0 ? 1u : static_cast<std::uint32_t> (spec.seed);
    std::uint32_t local = seed;

    std::array<double, lines> weights {};
    double total = 0.0;
    for (auto& w : weights)
    {
        w = std::exp ((static_cast<double> (draw (local)) - 0.5) * 1.2);
        total += w;
    }

    const unsigned longest = lineLength > 1 ? lineLength - 1 : 1;
    for (std::size_t j = 0; j < lines; ++j)
    {
        auto d = static_cast<unsigned> (sampleRate * spec.totalDelay * weights[j] / total);
        d = std::min (std::max (d | 1u, 9u), longest);
        for (std::size_t i = 0; i < j; ++i)
            if (d == delays[i])
                d = std::min (d + 2, longest);
        delays[j] = d;

        const float u1 = draw (local), u2 = draw (local);
        tapGainsA[j] = (0.6f + 0.4f * u2) * (u1 >= 0.5f ? 1.0f : -1.0f);
        const float u3 = draw (local), u4 = draw (local);
        tapGainsB[j] = (0.6f + 0.4f * u4) * (u3 >= 0.5f ? 1.0f : -1.0f);
        allpassOffsets[j] = static_cast<float> ((draw (local) - 0.5) * spec.allpassSpread);
        const double frequency = 0.2 + 2.3 * static_cast<double> (draw (local));
        const double phi = frequency * twoPi * 32.0 / sampleRate;
        wanderCos[j] = static_cast<float> (std::cos (phi));
        wanderSin[j] = static_cast<float> (std::sin (phi));
        const float c = std::cos (draw (local) * 6.2832f);
        wanderRe[j] = c;
        wanderIm[j] = 1.0f - c * c > 0.0f ? std::sqrt (1.0f - c * c) : 0.0f;
        inputGains[j] = j % 2 == 0 ? 0.25f : -0.25f;
    }

    nonlinearity = static_cast<float> (spec.nonlinearity);
    wanderDepth = static_cast<float> (spec.wanderDepth);
    wanderCountdown = 0;
    saturationInverse = spec.saturation < 0.05 ? 20.0f : static_cast<float> (1.0 / spec.saturation);
    lowT60 = spec.lowT60;
    midT60 = spec.midT60;
    crossoverHz = spec.crossoverHz;
    highT60 = std::max (0.01, spec.highT60);
    designLossFilters();
}

void DenseResonator::setDecay (double low, double mid) noexcept
{
    lowT60 = low;
    midT60 = mid;
    designLossFilters();
}

void DenseResonator::designLossFilters() noexcept
{
    const double p = std::exp (-twoPi * crossoverHz / sampleRate);
    shelfPole = static_cast<float> (p);
    const double theta = twoPi * std::min (0.45 * sampleRate, 16000.0) / sampleRate;
    for (std::size_t j = 0; j < lines; ++j)
    {
        const double h = -3.0 * delays[j] / sampleRate;
        const double gl = std::pow (10.0, h / (lowT60 < 0.005 ? 0.005 : lowT60));
        const double gh = std::pow (10.0, h / std::max (0.005, midT60));
        shelfB0[j] = static_cast<float> (((1.0 - p) * gl + (1.0 + p) * gh) / 2.0);
        shelfB1[j] = static_cast<float> (((1.0 - p) * gl - (1.0 + p) * gh) / 2.0);
        const double gt = std::pow (10.0, h / highT60);
        const double ratio = gt / std::max (1e-6, gh);
        const double t = std::min (ratio * ratio, 0.999999);
        const double u = 1.0 - t;
        const double w = 1.0 - t * std::cos (theta);
        double a = 0.0;
        if (u > 1e-9)
        {
            const double discriminant = w * w - u * u;
            a = discriminant < 0.0 ? w / u : (w - std::sqrt (discriminant)) / u;
        }
        lowpassCoefficients[j] = static_cast<float> (std::clamp (a, 0.0, 0.99));
    }
}

void DenseResonator::randomiseInput (float spread) noexcept
{
    float sumSquares = 0.0f;
    for (std::size_t j = 0; j < lines; ++j)
    {
        const float u1 = random();
        const float u2 = random();
        float sign = j % 2 == 0 ? 1.0f : -1.0f;
        if (u1 < 0.5f * spread)
            sign = -sign;
        inputGains[j] = (1.0f - u2 * 0.6f * spread) * sign;
        sumSquares += inputGains[j] * inputGains[j];
    }
    const float scale = sumSquares > 0.0f ? 1.0f / std::sqrt (sumSquares) : 0.25f;
    for (auto& g : inputGains)
        g *= scale;
}

void DenseResonator::wanderStep() noexcept
{
    for (std::size_t j = 0; j < lines; ++j)
    {
        const float re = wanderRe[j] * wanderCos[j] - wanderIm[j] * wanderSin[j];
        const float im = wanderRe[j] * wanderSin[j] + wanderIm[j] * wanderCos[j];
        // One Newton step keeps the oscillator on the unit circle without a square root.
        const float norm = 1.5f - 0.5f * (re * re + im * im);
        wanderRe[j] = re * norm;
        wanderIm[j] = im * norm;
        wander[j] = allpassOffsets[j] + wanderDepth * wanderRe[j];
    }
}

DenseOutput DenseResonator::process (float input, float damping) noexcept
{
    if (memory.empty())
        return {};
    if (--wanderCountdown <= 0)
    {
        wanderStep();
        wanderCountdown = 32;
    }

    const float feedback = damping < 0.0f ? 1.0f : (damping > 0.5f ? 0.5f : 1.0f - damping);
    return kernel (*this, input, feedback);
}

void DenseResonator::setKernelPath (dsp::modal::KernelPath path) noexcept
{
    const bool vector = path == dsp::modal::KernelPath::avx2Fma && dsp::modal::detail::isAvailable (path);
    kernelPath = vector ? path : dsp::modal::KernelPath::baseline;
    kernel = vector ? runAvx2Fma : runBaseline;
}

// The line loop is compiled twice: for any x86-64 processor and for AVX2 with FMA, where the 16
// lines run as two 8-wide vectors. The processor is asked once which one to run.
__attribute__ ((always_inline)) inline DenseOutput DenseResonator::runLines (DenseResonator& r, float input, float feedback) noexcept
{
    const unsigned mask = r.lineLength - 1;
    // Reading the lines is a gather; the filters after it run lane by lane without dependencies
    // between lines, so the compiler turns them into vectors; the sums come last, in line order.
    Lanes x {};
    for (std::size_t j = 0; j < lines; ++j)
        x[j] = r.memory[j * r.lineLength + ((r.writePosition + r.lineLength - r.delays[j]) & mask)];

    Lanes out {};
    for (std::size_t j = 0; j < lines; ++j)
    {
        const float y = r.shelfPole * r.shelfOutput[j] + r.shelfB0[j] * x[j] + r.shelfB1[j] * r.shelfInput[j];
        r.shelfInput[j] = x[j];
        r.shelfOutput[j] = y;
        r.lowpassState[j] += (1.0f - r.lowpassCoefficients[j]) * (y - r.lowpassState[j]);
        const float l = r.lowpassState[j];
        r.followerState[j] += r.followerCoefficient * (l - r.followerState[j]);
        float k = r.nonlinearity * r.followerState[j];
        k = k / (1.0f + std::abs (k) * r.saturationInverse) + r.wander[j];
        k = std::min (std::max (k, -0.9f), 0.9f);
        const float denominator = 1.0f + k * k;
        const float c = (1.0f - k * k) / denominator;
        const float s = 2.0f * k / denominator;
        const float o = c * l + s * r.allpassState[j];
        r.allpassState[j] = s * l - c * r.allpassState[j];
        out[j] = o;
    }

    DenseOutput result;
    float energySum = 0.0f;
    for (std::size_t j = 0; j < lines; ++j)
    {
        result.tapA += r.tapGainsA[j] * out[j];
        result.tapB += r.tapGainsB[j] * out[j];
        result.sum += out[j];
        energySum += out[j] * out[j];
    }
    result.tapA *= 0.25f;
    result.tapB *= 0.25f;
    result.sum *= 0.25f;
    r.smoothedEnergy = 0.999f * r.smoothedEnergy + 0.001f * energySum;

    for (std::size_t span = 1; span < lines; span <<= 1)
        for (std::size_t i = 0; i < lines; i += 2 * span)
            for (std::size_t k = i; k < i + span; ++k)
            {
                const float a = out[k];
                const float b = out[k + span];
                out[k] = a + b;
                out[k + span] = a - b;
            }

    for (std::size_t j = 0; j < lines; ++j)
        r.memory[j * r.lineLength + r.writePosition] = feedback * 0.25f * out[j] + input * r.inputGains[j];
    r.writePosition = (r.writePosition + 1) & mask;
    return result;
}

DenseOutput DenseResonator::runBaseline (DenseResonator& r, float input, float feedback) noexcept { return runLines (r, input, feedback); }

#if defined(__x86_64__) || defined(__i386__)
__attribute__ ((target ("avx2,fma"))) DenseOutput DenseResonator::runAvx2Fma (DenseResonator& r, float input, float feedback) noexcept
{
    return runLines (r, input, feedback);
}
#else
DenseOutput DenseResonator::runAvx2Fma (DenseResonator& r, float input, float feedback) noexcept
{
    return runLines (r, input, feedback);
}
#endif

} // namespace nq::drums
