#include "ui/theme/IconSet.h"

#include <VantrelAssets.h>
#include <VantrelContent.h>

namespace vantrel::ui
{
namespace
{
struct IconSource
{
    const char* data;
    int size;
};

// By icon id; the mark is the product logo of the content set.
const IconSource iconSources[IconSet::numIcons] = {
    { VantrelAssets::search_svg, VantrelAssets::search_svgSize },
    { VantrelAssets::settings_svg, VantrelAssets::settings_svgSize },
    { VantrelAssets::save_svg, VantrelAssets::save_svgSize },
    { VantrelAssets::x_svg, VantrelAssets::x_svgSize },
    { VantrelAssets::chevronleft_svg, VantrelAssets::chevronleft_svgSize },
    { VantrelAssets::chevronright_svg, VantrelAssets::chevronright_svgSize },
    { VantrelAssets::chevrondown_svg, VantrelAssets::chevrondown_svgSize },
    { VantrelAssets::menu_svg, VantrelAssets::menu_svgSize },
    { VantrelAssets::play_svg, VantrelAssets::play_svgSize },
    { VantrelAssets::pause_svg, VantrelAssets::pause_svgSize },
    { VantrelAssets::skipback_svg, VantrelAssets::skipback_svgSize },
    { VantrelAssets::skipforward_svg, VantrelAssets::skipforward_svgSize },
    { VantrelAssets::dice5_svg, VantrelAssets::dice5_svgSize },
    { VantrelAssets::shuffle_svg, VantrelAssets::shuffle_svgSize },
    { VantrelAssets::refreshccw_svg, VantrelAssets::refreshccw_svgSize },
    { VantrelAssets::folderopen_svg, VantrelAssets::folderopen_svgSize },
    { VantrelAssets::trash_svg, VantrelAssets::trash_svgSize },
    { VantrelAssets::copy_svg, VantrelAssets::copy_svgSize },
    { VantrelAssets::link2_svg, VantrelAssets::link2_svgSize },
    { VantrelAssets::pencilline_svg, VantrelAssets::pencilline_svgSize },
    { VantrelAssets::info_svg, VantrelAssets::info_svgSize },
    { VantrelAssets::trianglealert_svg, VantrelAssets::trianglealert_svgSize },
    { VantrelContent::icon_svg, VantrelContent::icon_svgSize },
};
} // namespace

corvel::svg_icon::IconCache& IconSet::cache()
{
    static corvel::svg_icon::IconCache icons (numIcons, &IconSet::iconSvg);
    return icons;
}

std::unique_ptr<juce::Drawable> IconSet::iconSvg (int id)
{
    if (id < 0 || id >= numIcons)
        return nullptr;

    // The tint replaces opaque white, so every stroke and fill is made white first.
    const auto& source = iconSources[id];
    const auto svg = juce::String::fromUTF8 (source.data, source.size)
                         .replace ("currentColor", "#ffffff")
                         .replace ("#DBED56", "#ffffff");

    const auto xml = juce::XmlDocument::parse (svg);
    if (xml == nullptr)
        return nullptr;

    auto drawable = juce::Drawable::createFromSVG (*xml);
    auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get());
    if (composite == nullptr)
        return drawable;

    // A drawable is fitted by the bounds of its ink, which would blow a chevron up to the size of
    // a gear. An invisible frame over the view box keeps every icon on its grid, so all of them
    // share one scale and one stroke weight.
    juce::Path frame;
    frame.addRectangle (composite->getContentArea());
    auto framePath = std::make_unique<juce::DrawablePath>();
    framePath->setPath (frame);
    framePath->setFill (juce::Colours::transparentBlack);
    composite->addAndMakeVisible (framePath.release());
    return drawable;
}

void drawIcon (juce::Graphics& g, IconId id, juce::Rectangle<float> area, juce::Colour colour, float inset)
{
    IconSet::cache().draw (g, static_cast<int> (id), area, colour, inset);
}

corvel::widgets::IconPainter makeIconPainter (IconId id, int sizePx)
{
    return IconSet::cache().painter (static_cast<int> (id), sizePx);
}
} // namespace vantrel::ui
