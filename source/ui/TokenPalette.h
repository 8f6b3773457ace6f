#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vantrel::ui
{
/** The process-wide colour variables the editor paints with. Theme variables are rewritten when
    a theme is applied; control variables follow from them by `deriveControlColours`; the fixed
    variables (debug grid, transparent fill) never change after start-up. Written and read on the
    message thread only (the OpenGL render thread paints under the message-thread lock). */
struct TokenPalette
{
    // Rows in start-up order.
    juce::Colour bgGround, bgSurface, bgSurface2, bgSurface3, bgPanel;
    juce::Colour borderHair, borderFocus;
    juce::Colour textPrimary, textSecondary, textTertiary, textDisabled, textInactive;
    juce::Colour accentPrimary, accentDisplay, accentPrimaryText, accentBrand, accentHero,
        accentSelection, accentModRing, accentEmber, accentLive;
    juce::Colour indicatorModulation;
    juce::Colour semanticWarn, semanticError;
    juce::Colour debugGridLine, debugGridSubLine, debugGridFill, debugGridLabel;
    juce::Colour sourceVelocity, sourceKeyTrack, sourceModWheel, sourceAftertouch, sourceLfo,
        sourceDcwA, sourceDcwB, sourceFilterEnv, sourceAmpEnv, sourceMacro1, sourceMacro2,
        sourceMacro3, sourceMacro4;
    juce::Colour controlFill, controlFillInactive, controlFillActive, controlBorder,
        controlBorderHover, controlText, controlValue;
    juce::Colour transparentFill;
    juce::Colour controlValueBg, controlValueBgActive, controlValueBorder, controlValueMark;
    juce::Colour controlToggleBg, controlToggleBgActive, controlToggleBorder, controlToggleMark;
    juce::Colour controlDropdownBg, controlDropdownBgActive, controlDropdownBorder, controlDropdownMark;
    juce::Colour controlButtonBg, controlButtonBgActive, controlButtonBorder, controlButtonMark;

    /** The sixteen control colours from the current base colours. */
    void deriveControlColours() noexcept;

    enum class Kind
    {
        theme,
        control,
        fixed
    };

    struct Row
    {
        const char* name;               // dotted token name, or the variable's name for fixed rows
        juce::Colour TokenPalette::*colour;
        Kind kind;
        int themePaletteEntry;          // index in a theme's 44 colours, -1 for other kinds
    };

    static constexpr int numRows = 65;
    static constexpr int numThemeColours = 44;

    /** A palette holding the start-up values. */
    static TokenPalette startUp();

    /** The 65 variables in start-up order. */
    static const Row* rows() noexcept;
};

/** The palette of this process, holding its start-up values until a theme is applied. */
TokenPalette& tokens() noexcept;
} // namespace vantrel::ui
