/*
 * Gives the editor's controls, menus, labels and callout boxes the current palette's colours,
 * typography roles and the library's painted surfaces. Each instance records itself in a
 * process-wide list while it lives, so applyThemeColoursToAll can copy the palette's tokens into
 * every live instance's framework colour ids after a theme change. Buttons and combo boxes are
 * drawn by the library's control-surface painter, in a variant read from the component's
 * "vantrel.surfaceVariant" text property. A combo box's drawing and its label's bounds and font
 * both follow the one layout and font choice made from its header and compact flags.
 */
#include "ui/theme/LookAndFeel.h"

#include "ui/TokenPalette.h"
#include "ui/theme/Typography.h"

#include <algorithm>
#include <vector>

namespace vantrel::ui
{
namespace
{
using corvel::paint::SurfaceVariant;

// Every live LookAndFeel, as raw pointers it does not own: the constructor adds each one and the
// destructor takes it out again. Being a function-local static, it exists before the first
// constructor needs it.
std::vector<LookAndFeel*>& instances()
{
    static std::vector<LookAndFeel*> all;
    return all;
}

// A property the component lacks reads as false, so only components that set the flag get the
// special handling.
bool flag (const juce::Component& component, const char* property)
{
    return static_cast<bool> (component.getProperties().getWithDefault (property, false));
}

juce::Font roleFont (typography::TextRole role) { return typography::font (role); }
} // namespace

// Registered before its colours are set, so the new instance has the current palette at once and
// is reached by every later applyThemeColoursToAll.
LookAndFeel::LookAndFeel()
{
    instances().push_back (this);
    applyThemeColours();
}

LookAndFeel::~LookAndFeel()
{
    // Erase-remove takes out every entry equal to this one, so the list holds no pointer to a
    // destroyed instance.
    auto& all = instances();
    all.erase (std::remove (all.begin(), all.end(), this), all.end());
}

// Each instance reads tokens() afresh, so all of them take the palette that is current when this
// is called.
void LookAndFeel::applyThemeColoursToAll()
{
    for (auto* lookAndFeel : instances())
        lookAndFeel->applyThemeColours();
}

void LookAndFeel::applyThemeColours()
{
    const auto& t = tokens();
    const auto transparent = juce::Colours::transparentBlack;
    // The highlighted menu item stands out from the menu away from the texts' side (lighter under
    // light texts, darker under dark ones), by as much as the palette keeps its texts readable on.
    const auto menuHighlight = t.bgSurface2.interpolatedWith (
        t.textPrimary.getPerceivedBrightness() > t.bgSurface2.getPerceivedBrightness() ? juce::Colours::white
                                                                                       : juce::Colours::black,
        0.1f);
    // Framework colour ids paired with palette tokens; the loop below sets them on this instance
    // only.
    const std::pair<int, juce::Colour> themeColours[] = {
        { juce::Label::textColourId, t.textPrimary },
        { juce::Label::textWhenEditingColourId, t.textPrimary },
        { juce::Label::backgroundColourId, transparent },
        { juce::Label::outlineColourId, transparent },
        { juce::TextButton::textColourOnId, t.textPrimary },
        { juce::TextButton::textColourOffId, t.textSecondary },
        { juce::TextButton::buttonColourId, t.bgSurface2 },
        { juce::TextButton::buttonOnColourId, t.bgSurface2 },
        { juce::ComboBox::textColourId, t.textPrimary },
        { juce::ComboBox::backgroundColourId, t.bgSurface2 },
        { juce::ComboBox::buttonColourId, t.bgSurface2 },
        { juce::ComboBox::outlineColourId, t.borderHair },
        { juce::ComboBox::arrowColourId, t.textSecondary },
        { juce::ComboBox::focusedOutlineColourId, t.borderFocus },
        { juce::PopupMenu::textColourId, t.textPrimary },
        { juce::PopupMenu::highlightedTextColourId, t.textPrimary },
        { juce::PopupMenu::headerTextColourId, t.textSecondary },
        { juce::PopupMenu::backgroundColourId, t.bgSurface2 },
        { juce::PopupMenu::highlightedBackgroundColourId, menuHighlight },
        { juce::TooltipWindow::textColourId, t.textPrimary },
        { juce::TooltipWindow::backgroundColourId, t.bgSurface2 },
        { juce::TooltipWindow::outlineColourId, t.borderHair },
        { juce::ScrollBar::thumbColourId, t.textTertiary },
        { juce::ScrollBar::trackColourId, t.bgSurface },
        { juce::TextEditor::textColourId, t.textPrimary },
        { juce::TextEditor::highlightedTextColourId, t.textPrimary },
        { juce::CaretComponent::caretColourId, t.textPrimary },
        { juce::TextEditor::backgroundColourId, t.bgSurface2 },
        { juce::TextEditor::outlineColourId, t.borderHair },
        { juce::TextEditor::focusedOutlineColourId, t.borderFocus },
        { juce::TextEditor::highlightColourId, t.textPrimary.withAlpha (0.18f) },
        // Beyond those, the framework's remaining dark defaults that show in the editor (alert
        // windows, and the generic parameter page standing in for the Sound page), so that they
        // stay readable under a light theme.
        { juce::AlertWindow::backgroundColourId, t.bgSurface2 },
        { juce::AlertWindow::textColourId, t.textPrimary },
        { juce::AlertWindow::outlineColourId, t.borderHair },
        { juce::ResizableWindow::backgroundColourId, t.bgSurface },
        { juce::Slider::backgroundColourId, t.controlFill },
        { juce::Slider::trackColourId, t.accentDisplay },
        { juce::Slider::thumbColourId, t.accentPrimary },
        { juce::Slider::textBoxTextColourId, t.textPrimary },
        { juce::Slider::textBoxBackgroundColourId, transparent },
        { juce::Slider::textBoxOutlineColourId, t.borderHair },
        { juce::ToggleButton::textColourId, t.textPrimary },
        { juce::ToggleButton::tickColourId, t.textPrimary },
        { juce::ToggleButton::tickDisabledColourId, t.textTertiary },
    };
    // setColour on this instance replaces the framework default for that id for every component
    // drawn with it.
    for (const auto& [id, colour] : themeColours)
        setColour (id, colour);
}

SurfaceVariant LookAndFeel::surfaceVariantOf (const juce::Component& component, SurfaceVariant fallback)
{
    // Exact, case-sensitive names; several aliases share one variant ("choiceField" and "choice",
    // "plotPanel" and "plot").
    static const std::pair<const char*, SurfaceVariant> names[] = {
        { "choice", SurfaceVariant::choice },
        { "choiceField", SurfaceVariant::choice },
        { "menuChoice", SurfaceVariant::menuChoice },
        { "stepper", SurfaceVariant::stepper },
        { "toggle", SurfaceVariant::toggle },
        { "textInput", SurfaceVariant::textInput },
        { "valueInput", SurfaceVariant::valueInput },
        { "valueField", SurfaceVariant::valueInput },
        { "scrubValue", SurfaceVariant::scrubValue },
        { "readout", SurfaceVariant::readout },
        { "value", SurfaceVariant::value },
        { "iconCommand", SurfaceVariant::iconCommand },
        { "icon", SurfaceVariant::icon },
        { "iconButton", SurfaceVariant::icon },
        { "destructiveCommand", SurfaceVariant::destructiveCommand },
        { "waveCell", SurfaceVariant::waveCell },
        { "plot", SurfaceVariant::plot },
        { "plotPanel", SurfaceVariant::plot },
        { "statusChip", SurfaceVariant::statusChip },
        { "row", SurfaceVariant::row },
        { "macro", SurfaceVariant::macro },
    };
    // A component without the property gives empty text, which matches no name, so the caller's
    // fallback is returned.
    const auto text = component.getProperties()["vantrel.surfaceVariant"].toString();
    for (const auto& [name, variant] : names)
        if (text == name)
            return variant;
    return fallback;
}

bool LookAndFeel::isHeaderChoice (const juce::Component& box) { return flag (box, "corvel.headerChoice"); }

bool LookAndFeel::isCompactChoice (const juce::Component& box)
{
    // Either the library's or the product's flag makes a box compact.
    return flag (box, "corvel.compactChoice") || flag (box, "vantrel.compactChoice");
}

LookAndFeel::ChoiceLayout LookAndFeel::choiceLayoutOf (const juce::Component& box)
{
    // The header flag is checked first, so a box flagged both header and compact is laid out as a
    // header choice.
    if (isHeaderChoice (box))
        return { 18, 8, 4, 20 };
    if (isCompactChoice (box))
        return { 20, 9, 5, 24 };
    return { 30, 15, 8, 34 };
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                        bool down)
{
    // Hover, press, toggle, focus and enabled state, with command as the variant when the button
    // names none, go to the shared painter, which draws over the whole button.
    corvel::paint::ControlSurfaceState state;
    state.hover = highlighted;
    state.pressed = down;
    state.on = button.getToggleState();
    state.focused = button.hasKeyboardFocus (false);
    state.enabled = button.isEnabled();
    state.variant = static_cast<int> (surfaceVariantOf (button, SurfaceVariant::command));
    state.owner = &button;
    corvel::paint::drawControlSurface (g, button.getLocalBounds().toFloat(), state);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    auto font = typography::labelFont();
    // Buttons under 20 px get a font 8 px shorter than the button, but never under 8 px: a 16 px
    // button gets 8, a 19 px one gets 11.
    if (buttonHeight < 20)
        font = font.withHeight ((float) juce::jmax (buttonHeight - 8, 8));
    return font;
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto& t = tokens();
    // A toggled-on or hovered button uses the control text colour; a disabled one is always in the
    // disabled colour, whatever its state.
    auto colour = button.getToggleState() || highlighted ? t.controlText : t.textSecondary;
    if (! button.isEnabled())
        colour = t.textDisabled;

    g.setColour (colour);
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // 8 px of room on each side; jmax keeps the width at zero for buttons narrower than 16 px. The
    // text is drawn upper-case on one line.
    const auto area = button.getLocalBounds().withTrimmedLeft (8).withWidth (juce::jmax (0, button.getWidth() - 16));
    g.drawFittedText (button.getButtonText().toUpperCase(), area, juce::Justification::centred, 1);
}

juce::Font LookAndFeel::getAlertWindowTitleFont() { return roleFont (typography::TextRole::title); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return roleFont (typography::TextRole::body); }
juce::Font LookAndFeel::getAlertWindowFont() { return roleFont (typography::TextRole::body); }
juce::Font LookAndFeel::getPopupMenuFont() { return roleFont (typography::TextRole::body); }

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                             int& idealWidth, int& idealHeight)
{
    // The base size first; separators keep it unchanged.
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    if (isSeparator)
        return;
    // An item draws its text within a unit of its edges and shrinks the font to 1/1.3 of what is
    // left: this tall, it keeps the menu's font whole, as large as the page's body text (the menu
    // takes the editor's scale as a whole).
    const auto whole = (int) std::ceil (getPopupMenuFont().getHeight() * 1.3f) + 2;
    // Only ever grows an item: an ideal height of 17 against 21 adds 2 × 4 = 8 px of width and
    // sets the height to 21.
    if (idealHeight < whole)
    {
        idealWidth += 2 * (whole - idealHeight); // the room either side of the text grows with the height
        idealHeight = whole;
    }
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                     bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                     const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                     const juce::Colour* textColour)
{
    // A disabled item in the palette's disabled text colour, which the palette keeps readable on the
    // menu, rather than the framework's half-strength item colour, which need not be.
    if (! isActive && ! isSeparator)
    {
        const auto disabled = tokens().textDisabled;
        // Passed as active and not highlighted, so the base draws the text in the given disabled
        // colour without reducing its strength, and never with the highlight behind it.
        LookAndFeel_V4::drawPopupMenuItem (g, area, false, true, false, isTicked, hasSubMenu, text, shortcutKeyText,
                                           icon, &disabled);
        return;
    }
    LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                       shortcutKeyText, icon, textColour);
}
juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return roleFont (typography::TextRole::control); }
juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&) { return roleFont (typography::TextRole::control); }
// A label keeps the font it was given, rather than one chosen by role.
juce::Font LookAndFeel::getLabelFont (juce::Label& label) { return label.getFont(); }

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                juce::ComboBox& box)
{
    // The same painter as buttons, with choice as the variant when the box names none.
    corvel::paint::ControlSurfaceState state;
    state.hover = box.isMouseOver (true);
    state.pressed = isButtonDown;
    state.focused = box.hasKeyboardFocus (false);
    state.enabled = box.isEnabled();
    state.variant = static_cast<int> (surfaceVariantOf (box, SurfaceVariant::choice));
    state.owner = &box;
    corvel::paint::drawControlSurface (g, juce::Rectangle<int> (0, 0, width, height).toFloat(), state);

    const auto& t = tokens();
    const bool enabled = box.isEnabled();
    const auto layout = choiceLayoutOf (box);
    const auto z = (float) layout.arrowZone, d = (float) layout.arrowOffset;
    const auto w = (float) width, h = (float) height;
    // Clamped so a box under 2 px tall gives no negative height.
    const auto innerHeight = juce::jmax (h - 2.0f, 0.0f);

    g.setColour (t.controlDropdownBgActive.withAlpha (enabled ? 0.72f : 0.24f));
    // The arrow zone, inset 1 px from the box's edges; with a zone 30 px wide on a 120 px box it
    // spans x 91 to 119.
    g.fillRoundedRectangle (w - z + 1.0f, 1.0f, z - 2.0f, innerHeight, 2.0f);

    g.setColour (t.controlDropdownBorder.withAlpha (enabled ? 0.82f : 0.24f));
    // A 1 px divider at the zone's left edge, starting 5 px from the top.
    g.fillRect (w - z + 1.0f, 5.0f, 1.0f, innerHeight - 8.0f);

    juce::Path chevron;
    // A chevron 8 px wide and 4 px tall, centred on x = width − arrowOffset and on the box's
    // vertical centre.
    chevron.startNewSubPath (w - d - 4.0f, h / 2.0f - 2.0f);
    chevron.lineTo (w - d, h / 2.0f + 2.0f);
    chevron.lineTo (w - d + 4.0f, h / 2.0f - 2.0f);
    g.setColour (enabled ? t.controlDropdownMark : t.textDisabled);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto layout = choiceLayoutOf (box);
    // The label's left inset and the width it leaves for the arrow come from the same layout
    // drawComboBox uses, so the text never runs under the zone.
    label.setBounds (layout.textInset, 1, box.getWidth() - layout.textReserve, box.getHeight() - 2);
    // Same precedence as choiceLayoutOf: header before compact, so a label's font always matches
    // its layout.
    if (isHeaderChoice (box))
        label.setFont (roleFont (typography::TextRole::eyebrow));
    else if (isCompactChoice (box))
        label.setFont (typography::makeFont ({ typography::spec (typography::TextRole::control),
                                               typography::typeface (typography::TypefaceRole::semibold) }));
    else
        label.setFont (getComboBoxFont (box));
    // The label takes the box's justification.
    label.setJustificationType (box.getJustificationType());
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled first, so the text and outline are drawn over it.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        // A disabled label draws both its text and its outline at half strength.
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        // As many lines as whole font heights fit, at least one: a 30 px area with a 14 px font
        // allows 2. Only the drawing is upper-cased; the label's text is left as it is.
        g.drawFittedText (label.getText().toUpperCase(), area, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // The outline goes round the whole label; the theme table makes it transparent unless a label
    // sets its own outline colour.
    g.drawRect (label.getLocalBounds());
}

//==============================================================================
void LookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path, juce::Image&)
{
    // Drawn as paths every time: a remembered image would blur when the editor is scaled.
    corvel::paint::drawFloatingSurface (g, path, corvel::SurfaceKind::surfacePopup, 1.0f);
}

// Never smaller than the framework's own border, so the content keeps at least the room it would
// have had.
int LookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox& box)
{
    // Room for the whole blurred shadow: cut at the box's edge, it would end in an edge of its own.
    return juce::jmax (LookAndFeel_V4::getCallOutBoxBorderSize (box), corvel::paint::floatingShadowReach (corvel::SurfaceKind::surfacePopup));
}

float LookAndFeel::getCallOutBoxCornerSize (const juce::CallOutBox&)
{
    // The corner radius comes from the current theme's popup surface, the same kind
    // drawCallOutBoxBackground paints with.
    return corvel::Theme::current().surface (corvel::SurfaceKind::surfacePopup).radius;
}
} // namespace vantrel::ui
