/*
 * Drives the preset strip: two ArrowButton children on the sides, a name field between them that
 * shows the preset name and a position counter, and a TextEditor that is laid over that field only
 * while a rename is open. Layout is worked out from the current bounds on each call. getNameArea
 * takes 56 px off each side, counterBox sizes the counter at the right of that area from its
 * measured text, and nameBox gets the room left, to which getShownName cuts the name. While the
 * editor exists paint draws nothing, so the editor alone covers the field. User actions reach the
 * owner through the std::function members, each copied into a local before it is called.
 */
#include "corvel/widgets/PresetNavigator.h"

#include "corvel/widgets/InlineValueEditor.h"
#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Typography.h"

#include <cmath>

namespace corvel::widgets
{
namespace
{
// Looks the colour up in the current theme on every call, so a theme change shows at the next
// paint.
juce::Colour role (ColourRole r)
{
    return Theme::current().colour (r);
}
} // namespace

PresetNavigator::ArrowButton::ArrowButton (const juce::String& name, bool next) : juce::Button (name), isNext (next)
{
}

// Draws the shared icon-command surface, then a chevron stroked at 1.5 px whose tip points right
// for the next button and left for the previous one.
void PresetNavigator::ArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();

    paint::ControlSurfaceState state;
    state.hover = highlighted;
    state.pressed = down;
    state.focused = hasKeyboardFocus (false);
    state.enabled = isEnabled();
    state.variant = static_cast<int> (paint::SurfaceVariant::iconCommand);
    paint::drawControlSurface (g, b, state);

    // A disabled button stays in the disabled colour even while the pointer is over it.
    ColourRole chevron = ColourRole::textMuted;
    if (! isEnabled())
        chevron = ColourRole::textDisabled;
    else if (highlighted)
        chevron = ColourRole::textPrimary;

    // The chevron is 18 px wide and 22 px tall, centred. Example: in a 48 x 48 button left = 15
    // and top = 13, so it spans x 15..33 and y 13..35, with its tip at y 24.
    const float left = b.getX() + (b.getWidth() - 18.0f) * 0.5f;
    const float top = b.getY() + (b.getHeight() - 22.0f) * 0.5f;
    const float right = left + 18.0f;
    const float tipX = isNext ? right : left;
    const float tailX = isNext ? left : right;

    juce::Path path;
    path.startNewSubPath (tailX, top);
    path.lineTo (tipX, top + 11.0f);
    path.lineTo (tailX, top + 22.0f);

    g.setColour (role (chevron));
    g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Each arrow takes keyboard focus and gets a pointing-hand cursor, an accessible title and a
// tooltip.
std::unique_ptr<PresetNavigator::ArrowButton> PresetNavigator::makeArrowButton (const juce::String& name, bool isNext)
{
    auto button = std::make_unique<ArrowButton> (name, isNext);
    button->setWantsKeyboardFocus (true);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->setTitle (isNext ? "Next preset" : "Previous preset");
    button->setTooltip (isNext ? "Load the next preset in this category."
                               : "Load the previous preset in this category.");
    return button;
}

PresetNavigator::PresetNavigator()
{
    previousButton = makeArrowButton ("prev", false);
    nextButton = makeArrowButton ("next", true);
    addAndMakeVisible (*previousButton);
    addAndMakeVisible (*nextButton);

    // The owner may load another preset (and rebuild its header) from these.
    previousButton->onClick = [this]
    {
        // The copy keeps the function alive for the whole call, even if the owner replaces
        // onPrevious while it loads another preset.
        if (auto callback = onPrevious)
            callback();
    };
    nextButton->onClick = [this]
    {
        if (auto callback = onNext)
            callback();
    };

    setTooltip ("Click name to browse presets - right-click to rename or manage");
    setSize (452, 48);
}

PresetNavigator::~PresetNavigator()
{
    // The editor is deleted here, before any member is destroyed, because its commit and cancel
    // handlers capture this.
    onManageRequested = nullptr;
    nameEditor.reset();
}

void PresetNavigator::setPresetName (const juce::String& name)
{
    presetName = name;
    repaint();
}

// Zero or negative values become 1. The two values are not checked against each other.
void PresetNavigator::setPosition (int newIndex, int newCount)
{
    index = juce::jmax (1, newIndex);
    count = juce::jmax (1, newCount);
    repaint();
}

juce::String PresetNavigator::getCounterText() const
{
    // Each number is padded to at least two digits, so index 3 of 100 reads "03 / 100".
    return juce::String::formatted ("%02d / %02d", index, count);
}

void PresetNavigator::setOnManageRequested (std::function<void (juce::Component&)> callback)
{
    onManageRequested = std::move (callback);
}

// Takes up to 56 px from each side, the same 48 px button plus 8 px gap that resized removes, and
// never gives a negative width. Example: width 452 gives x 56 and width 340. Width 80 gives a skip
// of 56 and a rest of 24, so the width is 0.
juce::Rectangle<int> PresetNavigator::getNameArea() const
{
    const auto r = getLocalBounds();
    const int skip = juce::jmin (r.getWidth(), 56);
    const int rest = r.getWidth() - skip;
    return { r.getX() + skip, r.getY(), rest - juce::jmin (rest, 56), r.getHeight() };
}

// The buttons take up to 48 px each, the left one first, so a narrow strip loses the right side
// first. The leftover rectangle is the same one getNameArea returns, and it is what an open editor
// gets.
void PresetNavigator::resized()
{
    auto r = getLocalBounds();
    previousButton->setBounds (r.removeFromLeft (juce::jmin (r.getWidth(), 48)));
    r.removeFromLeft (juce::jmin (r.getWidth(), 8));
    nextButton->setBounds (r.removeFromRight (juce::jmin (r.getWidth(), 48)));
    r.removeFromRight (juce::jmin (r.getWidth(), 8));

    if (nameEditor != nullptr)
        nameEditor->setBounds (r);
}

// The counter sits inside 8 px padding at the right end of the name area. Its width is the
// measured text plus 8, capped at the inner width. Example: an area at x 56 with width 340 has an
// inner width of 324. A 50 px text gives width 58 at x 56 + 8 + 324 - 58 = 330, which ends at 388,
// 8 px before the area's edge.
juce::Rectangle<int> PresetNavigator::counterBox() const
{
    const auto area = getNameArea();
    const auto cw = static_cast<int> (std::ceil (measureTextWidth (typography::font (TextStyle::label), getCounterText())));
    const int inner = area.getWidth() > 16 ? area.getWidth() - 16 : 0;
    const int counterWidth = juce::jmin (inner, cw + 8);
    return { area.getX() + 8 + inner - counterWidth, area.getY(), counterWidth, area.getHeight() };
}

// The name starts 8 px into the area and stops 8 px before the counter. rest can't go negative
// because the counter's width is capped at inner, and the gap shrinks when rest is under 8.
// Continuing the example: rest = 324 - 58 = 266, so the width is 258, ending at 322, 8 px before
// the counter at 330.
juce::Rectangle<int> PresetNavigator::nameBox() const
{
    const auto area = getNameArea();
    const int inner = area.getWidth() > 16 ? area.getWidth() - 16 : 0;
    const int rest = inner - counterBox().getWidth();
    return { area.getX() + 8, area.getY(), rest - juce::jmin (8, rest), area.getHeight() };
}

juce::String PresetNavigator::getShownName() const
{
    const auto font = typography::font (TextStyle::labelStrong);
    const auto room = static_cast<float> (nameBox().getWidth());
    if (measureTextWidth (font, presetName) <= room)
        return presetName;

    // One treatment for every name: the font keeps its size and the text is cut, never squeezed;
    // the unsaved mark stays after the ellipsis.
    const juce::String unsavedMark (" *");
    // The mark is kept apart only when the name ends in exactly " *". stem is everything before
    // it.
    const auto mark = presetName.endsWith (unsavedMark) ? unsavedMark : juce::String();
    const auto stem = presetName.dropLastCharacters (mark.length());
    const auto ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
    // Trailing spaces in the kept part are removed so that no space comes before the ellipsis.
    const auto cut = [&] (int length) { return stem.substring (0, length).trimEnd() + ellipsis + mark; };

    // The longest cut that fits (widths grow with the length kept).
    int fits = 0, tooLong = stem.length();
    // Binary search over the number of stem characters kept. cut(tooLong) never fits, since it
    // starts as the whole stem plus the ellipsis, which is wider than the name that already
    // failed. fits only moves to lengths that fit. A 20-character stem takes about five
    // measurements. If nothing fits, fits stays 0, so only the ellipsis and the mark are shown.
    while (tooLong - fits > 1)
    {
        const int mid = (fits + tooLong) / 2;
        if (measureTextWidth (font, cut (mid)) <= room)
            fits = mid;
        else
            tooLong = mid;
    }
    return cut (fits);
}

void PresetNavigator::paint (juce::Graphics& g)
{
    // While renaming, nothing is drawn, so the editor is the only thing in the field.
    if (nameEditor != nullptr)
        return;

    const auto area = getNameArea();

    paint::ControlSurfaceState state;
    state.hover = nameHovered;
    state.enabled = isEnabled();
    state.variant = static_cast<int> (paint::SurfaceVariant::textInput);
    paint::drawControlSurface (g, area.toFloat(), state);

    // Name and counter share the area's full height and are both centred vertically. Only their
    // horizontal boxes differ.
    typography::drawText (g, TextStyle::labelStrong, getShownName(), nameBox().toFloat(),
                          role (ColourRole::textPrimary), juce::Justification::centredLeft);
    typography::drawText (g, TextStyle::label, getCounterText(), counterBox().toFloat(),
                          role (ColourRole::textMuted), juce::Justification::centredLeft);
}

void PresetNavigator::mouseMove (const juce::MouseEvent& e)
{
    // Cursor and hover state change only over the name field. Only the name area is repainted, and
    // only when the hover state flips.
    const bool inside = getNameArea().contains (e.getPosition());
    setMouseCursor (inside ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (inside != nameHovered)
    {
        nameHovered = inside;
        repaint (getNameArea());
    }
}

void PresetNavigator::mouseExit (const juce::MouseEvent&)
{
    if (nameHovered)
    {
        nameHovered = false;
        repaint (getNameArea());
    }
}

void PresetNavigator::mouseDown (const juce::MouseEvent& e)
{
    // Presses outside the name field are ignored here, since the arrows are child components and
    // get their own clicks.
    if (! getNameArea().contains (e.getPosition()))
        return;

    // A right press asks for management and passes this component as the menu anchor. Any other
    // button, the middle one included, asks to browse.
    if (e.mods.isRightButtonDown())
    {
        if (auto callback = onManageRequested)
            callback (*this);
    }
    else if (auto callback = onBrowse)
    {
        callback();
    }
}

void PresetNavigator::beginPresetNameEdit()
{
    if (nameEditor != nullptr)
        return;

    // The editor starts with the full current name. It uses the drawn name's font and the same 8
    // px left inset as nameBox, so the text stays where it was painted.
    nameEditor = std::make_unique<juce::TextEditor>();
    nameEditor->setText (presetName, juce::dontSendNotification);
    styleTextEditor (*nameEditor, 1);
    nameEditor->applyFontToAllText (typography::font (TextStyle::labelStrong));
    nameEditor->setIndents (8, 0);
    // Escape and Return are consumed by the editor, so they end the edit and don't reach parent
    // components.
    nameEditor->setEscapeAndReturnKeysConsumed (true);
    inline_value_editor::wireEndCallbacks (
        *nameEditor, [this] (const juce::String&) { commitPresetNameEdit(); }, [this] { cancelPresetNameEdit(); });

    addAndMakeVisible (*nameEditor);
    // resized places the editor over the name area, so it must run after the editor exists.
    // selectAll makes typing replace the whole name.
    resized();
    nameEditor->selectAll();
    nameEditor->grabKeyboardFocus();
    // The repaint makes paint take its early return and drop the drawn name and counter.
    repaint();
}

void PresetNavigator::closeNameEditor()
{
    nameEditor.reset();
    resized();
    repaint();
}

void PresetNavigator::commitPresetNameEdit()
{
    // A second end call after the editor has closed does nothing.
    if (nameEditor == nullptr)
        return;

    // The text is read before closeNameEditor deletes the editor. A blank or all-space entry
    // closes the editor without renaming and without calling onRename.
    const auto text = nameEditor->getText().trim();
    closeNameEditor();

    if (text.isEmpty())
        return;

    // The committed name is kept locally right away, so the strip shows it even before the owner
    // answers through setPresetName.
    presetName = text;
    repaint();
    if (auto callback = onRename)
        callback (text);
}

void PresetNavigator::cancelPresetNameEdit()
{
    // The check avoids a relayout and repaint when no edit is open.
    if (nameEditor != nullptr)
        closeNameEditor();
}
} // namespace corvel::widgets
