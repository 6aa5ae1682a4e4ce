#include "VornAudioProcessor.h"

#include "StateTextGuard.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace Vorn
{

namespace
{
    constexpr double defaultBpm = 92.0;
    constexpr double lowestRestoredBpm = 1.0;
    constexpr double highestRestoredBpm = 10000.0;

    std::optional<juce::String> attributeText (const juce::ValueTree& state, const char* name)
    {
        if (const auto* value = state.getPropertyPointer (name))
            return value->toString();

        return std::nullopt;
    }

    // Reads text as JUCE's integer conversion does (leading blanks, a minus, the digits up to the
    // first other character), but saturates where JUCE's would overflow.
    std::int64_t textToInteger (const juce::String& text)
    {
        constexpr std::int64_t saturation = std::int64_t { std::numeric_limits<std::int32_t>::max() } + 1;

        auto s = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *s == '-';
        if (negative)
            ++s;

        std::int64_t value = 0;
        for (auto c = *s; c >= '0' && c <= '9'; c = *++s)
            value = std::min (saturation, value * 10 + static_cast<std::int64_t> (c - '0'));

        return negative ? -value : value;
    }

    // Reads text as JUCE's double conversion does, without its overflow on long exponents.
    // Text that is no number reads as 0; a number beyond the double range as infinity.
    double textToDouble (const juce::String& text)
    {
        const std::string utf8 = text.getCharPointer().findEndOfWhitespace().getAddress();
        const char* first = utf8.data();
        const char* last = first + utf8.size();
        if (first != last && *first == '+')
            ++first;

        double value = 0.0;
        const auto result = std::from_chars (first, last, value);
        if (result.ec == std::errc::invalid_argument)
            return 0.0;
        if (result.ec == std::errc::result_out_of_range)
            return std::numeric_limits<double>::infinity();

        return value;
    }

    std::int32_t readInteger (const juce::ValueTree& state, const char* name, std::int32_t fallback,
                              std::int32_t lowest, std::int32_t highest)
    {
        const auto text = attributeText (state, name);
        if (! text)
            return fallback;

        return static_cast<std::int32_t> (juce::jlimit<std::int64_t> (lowest, highest, textToInteger (*text)));
    }

    double readDouble (const juce::ValueTree& state, const char* name, double fallback)
    {
        const auto text = attributeText (state, name);
        return text ? textToDouble (*text) : fallback;
    }

    // The knobs' range 0..1; a value that is not a finite number gets the default.
    float readKnob (const juce::ValueTree& state, const char* name, float fallback)
    {
        const double value = readDouble (state, name, fallback);
        return std::isfinite (value) ? static_cast<float> (juce::jlimit (0.0, 1.0, value)) : fallback;
    }

    // A tempo outside the setter's range is kept, as long as playback can run at it.
    double readBpm (const juce::ValueTree& state)
    {
        const double value = readDouble (state, "bpm", defaultBpm);
        return std::isfinite (value) && value > 0.0 ? juce::jlimit (lowestRestoredBpm, highestRestoredBpm, value)
                                                    : defaultBpm;
    }

    bool readFlag (const juce::ValueTree& state, const char* name, bool fallback)
    {
        const auto text = attributeText (state, name);
        if (! text)
            return fallback;

        const auto trimmed = text->trim();
        return textToInteger (*text) != 0 || trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes");
    }
}

void VornAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state ("VornState");
    state.setProperty ("key", key.load(), nullptr);
    state.setProperty ("scale", scale.load(), nullptr);
    state.setProperty ("mood", mood.load(), nullptr);
    state.setProperty ("phrasing", phrasing.load(), nullptr);
    state.setProperty ("lengthBars", lengthBars.load(), nullptr);
    state.setProperty ("spice", static_cast<double> (spice.load()), nullptr);
    state.setProperty ("spread", static_cast<double> (spread.load()), nullptr);
    state.setProperty ("space", static_cast<double> (space.load()), nullptr);
    state.setProperty ("playStyle", playStyle.load(), nullptr);
    state.setProperty ("arpPattern", arpPattern.load(), nullptr);
    state.setProperty ("bassStyle", bassStyle.load(), nullptr);
    state.setProperty ("toplineMode", toplineMode.load(), nullptr);
    state.setProperty ("energyArc", energyArc.load(), nullptr);
    state.setProperty ("motion", static_cast<double> (motion.load()), nullptr);
    state.setProperty ("feel", static_cast<double> (feel.load()), nullptr);
    state.setProperty ("octaveShift", octaveShift.load(), nullptr);
    state.setProperty ("preset", previewSynth.currentPreset(), nullptr);
    state.setProperty ("bpm", bpm.load(), nullptr);
    state.setProperty ("hostSync", hostSync.load(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

// The settings come back and a fresh progression is generated from them. Values that would upset the
// engine or playback (outside their ranges, not finite) are limited to the setters' ranges or get their
// defaults; the tempo keeps values beyond its setter's range up to 10000 BPM, and the preset goes to the
// synthesiser as read, which stays silent for an unknown one.
void VornAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool VornAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    if (data == nullptr || ! hasPlainStateText (data, sizeInBytes))
        return false;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return false;

    const auto state = juce::ValueTree::fromXml (*xml);
    if (! state.isValid())
        return false;

    key.exchange (readInteger (state, "key", 0, 0, numKeys - 1));
    scale.exchange (readInteger (state, "scale", 0, 0, numScaleModes - 1));
    mood.exchange (readInteger (state, "mood", 5, 0, numMoods - 1));
    phrasing.exchange (readInteger (state, "phrasing", 2, 0, numPhrasings - 1));
    lengthBars.exchange (readInteger (state, "lengthBars", 8, minLengthBars, maxLengthBars));
    spice.exchange (readKnob (state, "spice", 0.45f));
    spread.exchange (readKnob (state, "spread", 0.4f));
    playStyle.exchange (readInteger (state, "playStyle", 1, 0, numPlayStyles - 1));
    arpPattern.exchange (readInteger (state, "arpPattern", 0, 0, numArpPatterns - 1));
    bassStyle.exchange (readInteger (state, "bassStyle", 0, 0, numBassStyles - 1));
    toplineMode.exchange (readInteger (state, "toplineMode", 1, 0, numToplineModes - 1));
    energyArc.exchange (readInteger (state, "energyArc", 4, 0, numEnergyArcs - 1));
    motion.exchange (readKnob (state, "motion", 0.5f));
    feel.exchange (readKnob (state, "feel", 0.45f));
    octaveShift.exchange (readInteger (state, "octaveShift", 0, -2, 2));

    const float restoredSpace = readKnob (state, "space", 0.5f);
    space.exchange (restoredSpace);
    spaceEffect.setAmount (restoredSpace);

    previewSynth.selectPreset (readInteger (state, "preset", presetLoFiCassette,
                                            std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max()));

    {
        const std::lock_guard<std::mutex> lock (engineMutex);
        allNotesOffRequested = true;
    }

    bpm.exchange (readBpm (state));
    hostSync.exchange (readFlag (state, "hostSync", true));

    generateProgression (0);
    return true;
}

} // namespace Vorn
