#pragma once

#include "corvel/widgets/SvgIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vantrel::ui
{
/** The editor's icons: 22 line icons on a 24-unit grid and the product's mark. */
enum class IconId : int
{
    search = 0,
    settings = 1,
    save = 2,
    close = 3,
    chevronLeft = 4,
    chevronRight = 5,
    chevronDown = 6,
    menu = 7,
    play = 8,
    pause = 9,
    skipBack = 10,
    skipForward = 11,
    dice = 12,
    shuffle = 13,
    refresh = 14,
    folderOpen = 15,
    trash = 16,
    copy = 17,
    link = 18,
    pencil = 19,
    info = 20,
    warning = 21,
    brandMark = 22
};

/** The embedded icons, each built once per process in white and tinted when drawn, so one icon
    serves every theme. */
class IconSet
{
public:
    static constexpr int numIcons = 23;

    /** The process-wide cache of all icons (any thread may ask). */
    static corvel::svg_icon::IconCache& cache();

    /** Builds one icon from its embedded SVG with every stroke and fill in white; null outside
        0..22 or when the SVG cannot be read. The drawable's bounds are the SVG's whole view box, so
        an icon keeps its place on its grid when drawn into an area. */
    static std::unique_ptr<juce::Drawable> iconSvg (int id);
};

/** Draws the icon in the colour, centred and proportions kept, in the area shrunk by the inset on
    every side; an unknown id draws nothing. */
void drawIcon (juce::Graphics& g, IconId id, juce::Rectangle<float> area, juce::Colour colour, float inset = 0.0f);

/** A painter drawing the icon at most sizePx wide, centred in the area it is given; empty for an
    unknown id. */
corvel::widgets::IconPainter makeIconPainter (IconId id, int sizePx);
} // namespace vantrel::ui
