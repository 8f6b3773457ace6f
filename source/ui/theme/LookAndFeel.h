#pragma once

#include "corvel/widgets/SurfacePainter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantrel::ui
{
/** The product look for the framework's standard controls inside the editor: buttons and combo
    boxes draw the widget library's control surfaces, labels show capitals, call-out boxes are
    floating surfaces, and menus, tooltips, alert windows, scroll bars and text editors take the
    current palette's colours. The palette is shared by the whole process, so every instance takes
    the new colours whenever a palette is written (a second editor's menus follow a theme chosen
    in the first). */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    /** Sets the framework colour ids this look and feel answers from the current tokens. */
    void applyThemeColours();

    /** applyThemeColours on every instance alive in the process (message thread). */
    static void applyThemeColoursToAll();

    /** The variant a component names in its `vantrel.surfaceVariant` text (exact case), else the
        fallback. */
    static corvel::paint::SurfaceVariant surfaceVariantOf (const juce::Component& component,
                                                          corvel::paint::SurfaceVariant fallback);
    static bool isHeaderChoice (const juce::Component& box);
    static bool isCompactChoice (const juce::Component& box);

    /** The geometry of a combo box's arrow zone and text for its style. */
    struct ChoiceLayout
    {
        int arrowZone, arrowOffset, textInset, textReserve;
    };
    static ChoiceLayout choiceLayoutOf (const juce::Component& box);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    juce::Font getSliderPopupFont (juce::Slider&) override;

    /** Pop-outs (a card's settings, the voicing) are the editor's floating surface, as its dialogs
        are: opaque in the palette's raised colour with its outline and shadow, arrow included. */
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace vantrel::ui
