/*
 * Adapts JUCE's slider callbacks to the theme's painters: each override turns the integer bounds
 * into a float rectangle whose size cannot go negative, reads hover, press and enabled state from
 * the slider and passes it all to a paint function.
 */
#include "ZolvaLookAndFeel.h"

#include "SliderPainters.h"

namespace Vorn::theme
{
namespace
{
constexpr float disabledSliderAlpha = 0.45f;

float sliderAlpha (const juce::Slider& slider)
{
    return slider.isEnabled() ? 1.0f : disabledSliderAlpha;
}
} // namespace

void ZolvaLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Taken from the slider's value, since the positions passed in are ignored; any skew the
    // slider has is therefore applied here.
    const auto proportion = juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (slider.getValue()));
    // At either end the thumb's shadow reaches 5.85 px past the track, so the 6 px inset keeps it
    // within the width.
    const juce::Rectangle<float> track (static_cast<float> (x + 6), static_cast<float> (y),
                                        static_cast<float> (std::max (width - 12, 0)), static_cast<float> (std::max (height, 0)));
    paintLinearSlider (g, track, static_cast<float> (proportion),
                       slider.isMouseOver (false), slider.isMouseButtonDown (false), sliderAlpha (slider));
}

void ZolvaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPosProportional, float, float, juce::Slider& slider)
{
    // Every knob spans the same 270° arc, whatever rotary angles the slider carries.
    const juce::Rectangle<float> knob (static_cast<float> (x + 1), static_cast<float> (y + 1),
                                       static_cast<float> (std::max (width - 2, 0)), static_cast<float> (std::max (height - 2, 0)));
    paintKnob (g, knob, sliderPosProportional,
               slider.isMouseOver (false), slider.isMouseButtonDown (false), sliderAlpha (slider));
}

} // namespace Vorn::theme
