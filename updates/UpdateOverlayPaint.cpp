#include "VornUpdateOverlay.h"

#include "ButtonPainters.h"
#include "GrainTexture.h"
#include "ShadowRenderer.h"
#include "ThemeFont.h"
#include "ThemePalette.h"

namespace Vorn
{
namespace
{
juce::Font kernedFont (float height, bool bold, float kerning)
{
    return theme::themeFont (height, bold).withExtraKerningFactor (kerning);
}

void paintCard (juce::Graphics& g, const UpdateOverlayCard& card)
{
    const auto r = card.bounds();
    juce::Path path;
    path.addRoundedRectangle (r, 12.0f);

    platform::DropShadow { { juce::Colour (0xf0000000u), 32, { 0, 14 }, 0 },
                           { juce::Colour (0x90000000u), 8, { 0, 2 }, 0 } }
        .render (g, path);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff202127u), 0.0f, r.getY(),
                                             juce::Colour (0xff14151au), 0.0f, r.getBottom(), false));
    g.fillPath (path);

    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path whole;
        whole.addRectangle (r);
        theme::fillWithGrain (g, whole, 0.2025f);
    }

    g.setColour (juce::Colour (0xff3e404bu));
    g.drawRoundedRectangle ({ r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f), 195.0f },
                            12.0f, 1.0f);
}

void paintTitleLine (juce::Graphics& g, const UpdateOverlayCard& card, bool active)
{
    const auto box = card.textBox (18.0f, 14);

    g.setColour (active ? theme::accentLight : theme::textDim);
    g.setFont (kernedFont (9.4f, true, 0.14f));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("VORN \xc2\xb7 ZOLVA SOFTWARE UPDATE")), box,
                juce::Justification::centredLeft, false);

    g.setColour (theme::textFaint);
    g.setFont (kernedFont (9.2f, false, 0.04f));
    g.drawText ("Installed: " + VornUpdateOverlay::installedVersionText(), box, juce::Justification::centredRight,
                false);

    g.setColour (juce::Colour (0xff2b2c34u));
    g.drawHorizontalLine (static_cast<int> (card.y + 38.0f), card.x + 24.0f, card.x + card.width - 24.0f);
}

void paintStateText (juce::Graphics& g, const UpdateOverlayCard& card, const UpdateOverlayText& text)
{
    g.setColour (theme::textPrimary);
    g.setFont (kernedFont (text.headingSize, true, 0.04f));
    g.drawText (text.heading, card.textBox (text.headingTop, 22), juce::Justification::centredLeft, false);

    g.setColour (text.bodyColour);
    g.setFont (theme::themeFont (text.bodySize, false));
    const auto bodyBox = card.textBox (text.bodyTop, text.bodyHeight);

    if (text.bodyLines == 1)
        g.drawText (text.body, bodyBox, juce::Justification::centredLeft, false);
    else
        g.drawFittedText (text.body, bodyBox, juce::Justification::topLeft, text.bodyLines);
}
} // namespace

void VornUpdateOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xcc060609u));

    const UpdateOverlayCard card (getLocalBounds());
    paintCard (g, card);
    paintTitleLine (g, card, state == UpdateOverlayState::available || state == UpdateOverlayState::downloading);
    paintStateText (g, card, currentText());

    if (const auto bar = progressBar (card); ! bar.isEmpty())
        paintProgressBar (g, bar, state == UpdateOverlayState::checking ? -1.0f : manager.downloadProgress.load());

    paintButtonRow (g, card, buttonLabels());
}

juce::Rectangle<float> VornUpdateOverlay::progressBar (const UpdateOverlayCard& card) const
{
    if (state == UpdateOverlayState::checking)
        return card.progressBar (112.0f, 7.0f);

    if (state == UpdateOverlayState::downloading)
        return card.progressBar (108.0f, 8.0f);

    return {};
}

juce::Rectangle<int> VornUpdateOverlay::animatedArea() const
{
    const UpdateOverlayCard card (getLocalBounds());
    const auto text = currentText();
    return card.textBox (text.bodyTop, text.bodyHeight)
        .getUnion (progressBar (card).getSmallestIntegerContainer());
}

void VornUpdateOverlay::paintProgressBar (juce::Graphics& g, juce::Rectangle<float> bar, float progress)
{
    const auto corner = bar.getHeight() / 2.0f;

    g.setColour (juce::Colour (0xff0b0c10u));
    g.fillRoundedRectangle (bar, corner);

    g.setColour (juce::Colour (0xff2b2d36u));
    g.drawRoundedRectangle ({ bar.getX() + 0.4f, bar.getY() + 0.4f, std::max (bar.getWidth() - 0.8f, 0.0f),
                              std::max (bar.getHeight() - 0.8f, 0.0f) },
                            corner, 0.8f);

    float segmentWidth = 0.0f, offset = 0.0f;

    if (progress < 0.0f)
    {
        segmentWidth = bar.getWidth() * 0.32f;
        offset = (std::sin (animationPhase * juce::MathConstants<float>::twoPi) * 0.5f + 0.5f)
               * (bar.getWidth() - segmentWidth);
        g.setColour (theme::accentLight.withAlpha (0.85f));
    }
    else
    {
        segmentWidth = std::min (std::max (bar.getWidth() * std::min (1.0f, progress), 6.0f), bar.getWidth() - 2.0f);
        offset = 1.0f;
        g.setColour (theme::accentLight);
    }

    g.fillRoundedRectangle ({ bar.getX() + offset, bar.getY() + 1.0f, segmentWidth, bar.getHeight() - 2.0f },
                            (bar.getHeight() - 2.0f) / 2.0f);
}

void VornUpdateOverlay::paintButtonRow (juce::Graphics& g, const UpdateOverlayCard& card,
                                        const std::array<juce::String, 3>& labels)
{
    for (int i = 0; i < 3; ++i)
    {
        const auto& label = labels[static_cast<size_t> (i)];

        if (label.isEmpty())
            continue;

        const auto r = card.button (i);
        const auto primary = i == 0;
        const auto hovered = i == hoveredButton;

        theme::paintThemeButton (g, r, primary, hovered, primary ? theme::accentLight : theme::textDim, 7.0f, true);

        g.setColour (primary ? juce::Colours::white : (hovered ? theme::textPrimary : theme::textSecondary));
        g.setFont (kernedFont (9.6f, primary, 0.06f));
        g.drawText (label, r, juce::Justification::centred, false);
    }
}

} // namespace Vorn
