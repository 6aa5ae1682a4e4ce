#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The preview voices' building blocks: oscillators, a filter and fast, exact-enough math.
namespace Vorn::VoiceDsp
{

constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double inverseTwoPi = 1.0 / twoPi;

// The sine, tanh and tan below run for every voice and sample in place of the library functions: they agree
// with them to within float rounding, need no call, and leave the loops over a chunk free to vectorise.

// Adding and removing 1.5 x 2^52 (2^23 for float) pushes the fraction out of the mantissa: round to nearest.
forcedinline double nearestWhole (double x)
{
    constexpr double shift = 6755399441055744.0;
    return (x + shift) - shift;
}

forcedinline float nearestWhole (float x)
{
    constexpr float shift = 12582912.0f;
    return (x + shift) - shift;
}

// sin (2 pi turns) for any moderate number of turns: folded onto a quarter turn (sin is odd and symmetric
// about a quarter turn), then the series in double.
forcedinline float sineOfTurns (double turns)
{
    const double r = turns - nearestWhole (turns);
    const double a = std::abs (r);
    const double x = twoPi * std::copysign (std::min (a, 0.5 - a), r);
    const double x2 = x * x;
    return static_cast<float> (x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0
                               + x2 * (1.0 / 362880.0 + x2 * (-1.0 / 39916800.0 + x2 * (1.0 / 6227020800.0))))))));
}

// tanh (x) = m / (m + 2) with m = e^2x - 1 = 2^n (1 + q) - 1, where 2x / ln 2 = n + f, |f| <= 1/2 and
// q = 2^f - 1 from its series. Building m without forming e^2x first keeps small values accurate.
forcedinline float tanhOf (float x)
{
    constexpr double ln2 = 0.69314718055994530942;
    constexpr auto c1 = static_cast<float> (ln2);
    constexpr auto c2 = static_cast<float> (ln2 * ln2 / 2.0);
    constexpr auto c3 = static_cast<float> (ln2 * ln2 * ln2 / 6.0);
    constexpr auto c4 = static_cast<float> (ln2 * ln2 * ln2 * ln2 / 24.0);
    constexpr auto c5 = static_cast<float> (ln2 * ln2 * ln2 * ln2 * ln2 / 120.0);
    constexpr auto c6 = static_cast<float> (ln2 * ln2 * ln2 * ln2 * ln2 * ln2 / 720.0);
    constexpr auto c7 = static_cast<float> (ln2 * ln2 * ln2 * ln2 * ln2 * ln2 * ln2 / 5040.0);
    constexpr auto twoOverLn2 = static_cast<float> (2.0 / ln2);

    // Beyond 9 tanh is 1 in float. (This form of the clamp lets the loops around it vectorise.)
    const float t = std::copysign (std::min (std::abs (x), 9.0f), x) * twoOverLn2;
    const float n = nearestWhole (t);
    const float f = t - n;
    const float q = f * (c1 + f * (c2 + f * (c3 + f * (c4 + f * (c5 + f * (c6 + f * c7))))));

    const std::int32_t exponentBits = (static_cast<std::int32_t> (n) + 127) << 23;
    float scale;
    std::memcpy (&scale, &exponentBits, sizeof (scale));

    const float m = scale * q + (scale - 1.0f);
    return m / (m + 2.0f);
}

// tan (pi x) for x in (0, 0.42]: the sine and cosine series, which converge fast on [0, 0.42 pi].
forcedinline float tanHalfTurns (float x)
{
    const float t = juce::MathConstants<float>::pi * x;
    const float t2 = t * t;
    const float s = t * (1.0f + t2 * (-1.0f / 6.0f + t2 * (1.0f / 120.0f + t2 * (-1.0f / 5040.0f
                     + t2 * (1.0f / 362880.0f + t2 * (-1.0f / 39916800.0f))))));
    const float c = 1.0f + t2 * (-0.5f + t2 * (1.0f / 24.0f + t2 * (-1.0f / 720.0f + t2 * (1.0f / 40320.0f
                     + t2 * (-1.0f / 3628800.0f + t2 * (1.0f / 479001600.0f))))));
    return s / c;
}

// frac (phase) for phase >= 0; a phase that moved less than a cycle needs no floor.
inline double wrapPhase (double phase)
{
    if (phase < 1.0)
        return phase;

    return phase < 2.0 ? phase - 1.0 : phase - std::floor (phase);
}

// Polynomial band-limited step: smooths the jump of a wrapping phase over one increment.
inline float blep (double phase, double increment)
{
    if (phase < increment)
    {
        const auto x = static_cast<float> (phase / increment);
        return 2.0f * x - x * x - 1.0f;
    }

    if (phase > 1.0 - increment)
    {
        const auto x = static_cast<float> ((phase - 1.0) / increment);
        return x * x + 2.0f * x + 1.0f;
    }

    return 0.0f;
}

inline float saw (double phase, double increment)
{
    return static_cast<float> (2.0 * phase - 1.0) - blep (phase, increment);
}

inline float pulse (double phase, double increment, float width)
{
    const float naive = phase < width ? 1.0f : -1.0f;
    return naive + blep (phase, increment) - blep (wrapPhase (phase - width + 1.0), increment);
}

inline float triangle (double phase)
{
    return std::abs (static_cast<float> (2.0 * phase - 1.0));
}

// Trapezoidal (topology-preserving) state-variable low-pass.
struct StateVariableLowPass
{
    float ic1 = 0.0f;
    float ic2 = 0.0f;

    float process (float x, float g, float a1)
    {
        const float a2 = a1 * g;
        const float u = x - ic2;
        const float band = a1 * ic1 + a2 * u;
        const float low = ic2 + a2 * ic1 + a2 * g * u;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        return low;
    }
};

// A sine whose phase steps by a fixed increment: each sample turns (cos, sin) by the increment's angle, a few
// multiplies in place of a sine. It starts from the oscillator's own phase for every block, so it cannot drift
// away from it.
class SteppedSine
{
public:
    SteppedSine (double startTurns, double stepTurns)
        : c (std::cos (twoPi * startTurns)), s (std::sin (twoPi * startTurns)),
          stepC (std::cos (twoPi * stepTurns)), stepS (std::sin (twoPi * stepTurns))
    {
    }

    float next()
    {
        const double nextC = c * stepC - s * stepS;
        s = s * stepC + c * stepS;
        c = nextC;
        return static_cast<float> (s);
    }

private:
    double c, s, stepC, stepS;
};

// The seed of a voice's random source (start phases and noise): fixed, so that a rendered passage repeats,
// and mixed (splitmix64's finaliser, kept to the 48 bits juce::Random uses) so that the first draws of the
// voices spread over the whole range where small seeds would put every one of them near 0.
inline juce::int64 voiceSeed (int voiceNumber)
{
    constexpr std::uint64_t step = 0x9e3779b97f4a7c15, firstMix = 0xbf58476d1ce4e5b9, secondMix = 0x94d049bb133111eb;
    constexpr std::uint64_t low48Bits = 0xffffffffffff;

    std::uint64_t z = std::uint64_t { static_cast<std::uint32_t> (voiceNumber) } * step;
    z = (z ^ (z >> 30)) * firstMix;
    z = (z ^ (z >> 27)) * secondMix;
    return static_cast<juce::int64> ((z ^ (z >> 31)) & low48Bits);
}

// White noise from a voice's juce::Random without a call per sample: nextFloat's own generator runs on a copy
// of the seed, which goes back when the draws end, so each draw is the one nextFloat would have made.
class NoiseDraws
{
public:
    explicit NoiseDraws (juce::Random& randomSource)
        : source (randomSource), seed (static_cast<std::uint64_t> (randomSource.getSeed()))
    {
    }

    ~NoiseDraws() { source.setSeed (static_cast<juce::int64> (seed)); }

    // 2r - 1 for the next uniform r in [0, 1).
    float next()
    {
        seed = (seed * 0x5deece66dULL + 11) & 0xffffffffffffULL;
        const float r = std::min (static_cast<float> (static_cast<std::uint32_t> (seed >> 16)) / 4294967296.0f,
                                  1.0f - std::numeric_limits<float>::epsilon());
        return 2.0f * r - 1.0f;
    }

private:
    juce::Random& source;
    std::uint64_t seed;

    JUCE_DECLARE_NON_COPYABLE (NoiseDraws)
};

} // namespace Vorn::VoiceDsp
