#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Vorn::theme
{

// The theme's fixed colours. Inline variables: a static initialiser in any file that includes this header
// runs after them, so they are valid before any component or look-and-feel exists.
inline const juce::Colour bgWindow        { 0xff1b1b1eu };
inline const juce::Colour bgInset         { 0xff141417u };
inline const juce::Colour bgWell          { 0xff0a0a0du };
inline const juce::Colour bgWidget        { 0xff1e1e22u };
inline const juce::Colour fillDefault     { 0xff222227u };
inline const juce::Colour fillPanelDark   { 0xff19191du };
inline const juce::Colour bgMenuHighlight { 0xff28282eu };
inline const juce::Colour outlineStrong   { 0xff383940u };
inline const juce::Colour outline         { 0xff292a30u };
inline const juce::Colour textPrimary     { 0xfff3f3f6u };
inline const juce::Colour textSecondary   { 0xffd2d3dau };
inline const juce::Colour textDim         { 0xff8a8c95u };
inline const juce::Colour textFaint       { 0xff52545du };
inline const juce::Colour textNearWhite   { 0xffededfau };
inline const juce::Colour bgButtonOn      { 0xff222732u };
inline const juce::Colour accentLight     { 0xff76a6f5u };
inline const juce::Colour accentPale      { 0xffd8e2f0u };
inline const juce::Colour accentBlue      { 0xff4d82e0u };
inline const juce::Colour recordRed       { 0xffe54854u };
inline const juce::Colour laneChords      { 0xff8bb2f2u };
inline const juce::Colour laneBass        { 0xff6fbfa6u };
inline const juce::Colour laneTopline     { 0xffdcc08eu };

} // namespace Vorn::theme
