/*
 * Small calculations on gain, timing, velocity and pitch that work on their arguments alone. The
 * only state touched is the generator passed to jitterVelocity, which advances by one draw.
 * moveByScaleSteps begins with snapToScale, so its walk counts from a scale tone where one is
 * near.
 */
#include "RenderOperations.h"

#include "PerformanceStyles.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int lowestScalePitch = 36;
    constexpr int highestScalePitch = 96;
}

float energyArcGain (int arc, double progress, double beat)
{
    const double p = std::clamp (progress, 0.0, 1.0);

    switch (arc)
    {
        case arcSwell:
            return static_cast<float> (std::sin (std::pow (p, 0.9) * pi) * 0.52 + 0.64);
        case arcCrescendo:
            return static_cast<float> (std::pow (p, 1.1) * 0.54 + 0.62);
        case arcBreathing:
            // One cycle lasts 16 beats, whatever the loop length: 0.7 at beat 0, 1.14 at beat 8.
            return static_cast<float> ((1.0 - std::cos (beat * 0.0625 * 2.0 * pi)) * 0.5 * 0.44 + 0.7);
        case arcPulse:
        {
            const double m = std::fmod (std::max (beat, 0.0), 4.0);
            if (m < 0.25)
                return 1.1f;
            if (std::abs (m - 2.0) < 0.25)
                return 0.98f;
            return 0.78f;
        }
        default:
            return 0.96f;
    }
}

double swingTime (double beat, float feel)
{
    if (feel > 0.05f && std::abs (std::fmod (beat, 1.0) - 0.5) < 0.04)
        return beat + 0.055 * static_cast<double> (feel);

    return beat;
}

int jitterVelocity (int base, float gain, float feel, EngineRandom& rng)
{
    const float w = 7.5f * feel + 1.0f;
    const float v = drawUnitFloat (rng) * 2.0f * w - w + static_cast<float> (base) * gain;
    return std::clamp (static_cast<int> (std::lround (v)), 28, 122);
}

int snapToScale (int pitch, const Scale& scale)
{
    int snapped = pitch;
    int bestDistance = 3;

    // Offsets run upwards and only a strictly nearer one wins: in C major 61 finds 59, then 60,
    // and 62 cannot replace 60.
    for (const int offset : { -2, -1, 0, 1, 2 })
    {
        if (std::abs (offset) < bestDistance && isInScale (pitch + offset, scale))
        {
            snapped = pitch + offset;
            bestDistance = std::abs (offset);
        }
    }

    return std::clamp (snapped, lowestScalePitch, highestScalePitch);
}

int moveByScaleSteps (int pitch, int steps, const Scale& scale)
{
    int p = snapToScale (pitch, scale);
    if (steps == 0)
        return p;

    const int direction = steps > 0 ? 1 : -1;
    for (int remaining = std::abs (steps); remaining > 0;)
    {
        // Semitones outside the scale are passed without being counted: in C major one step up
        // from 60 goes through 61 to 62.
        p += direction;
        if (isInScale (p, scale))
            --remaining;
        if (p <= lowestScalePitch || p >= highestScalePitch)
            break;
    }

    return std::clamp (p, lowestScalePitch, highestScalePitch);
}

} // namespace Vorn
