/*
 * Builds the theme's font, passing the weight as a style name.
 */
#include "ThemeFont.h"

namespace Vorn::theme
{

juce::Font themeFont (float height, bool bold)
{
    return juce::Font (juce::FontOptions (height).withStyle (bold ? "Bold" : "Regular"));
}

} // namespace Vorn::theme
