/*
 * Builds a modal confirmation card with a title, a wrapped message of up to five lines, and a
 * warning sign for tone 1. Below these come an optional checkbox row and a button row of confirm,
 * optional secondary and cancel. show sizes the card with cardHeightFor and hands a
 * ConfirmDialogContent to ModalDialogOwner. The content keeps a finished flag, so at most one of
 * confirm, secondary or cancel runs. Each choice closes the panel first and then runs the chosen
 * callback, and disarm drops every callback when the parent goes away.
 */
#include "corvel/widgets/ConfirmDialog.h"

#include "corvel/widgets/CommandButton.h"

#include "corvel/widgets/DialogAccessibilityHandler.h"
#include "corvel/widgets/FloatingPanel.h"
#include "corvel/widgets/ModalDialogOwner.h"
#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"

namespace corvel::widgets
{
namespace
{
juce::Colour colourOf (ColourRole role)
{
    // Read at each use, so painting follows whichever theme is current at that moment.
    return Theme::current().colour (role);
}

using DialogCommandButton = CommandButton;

// The card's rows, top to bottom: title, message, checkbox (when there is one) and buttons.
constexpr int padding = 16, titleHeight = 24, titleGap = 8, messageGap = 12, rowHeight = 44, checkboxGap = 8,
              maximumMessageLines = 5, warningSignWidth = 22, warningSignHeight = 24;

juce::Font messageFont() { return typography::font (TextStyle::body); }

/** The message laid out in a width, as the dialog draws it. */
juce::GlyphArrangement layOutMessage (const juce::String& message, int width)
{
    const auto font = messageFont();
    juce::GlyphArrangement glyphs;
    // The height allows five lines of the rounded-up font height, with at most five lines, so
    // longer text is fitted into them rather than growing the card.
    glyphs.addFittedText (font, message, 0.0f, 0.0f, (float) width,
                          std::ceil (font.getHeight()) * (float) maximumMessageLines, juce::Justification::topLeft,
                          maximumMessageLines, 1.0f);
    return glyphs;
}

/** The height of the message's lines (and of the warning sign beside it) at the card's width. */
int messageHeightFor (const ConfirmDialog::Config& config)
{
    // The warning sign's column is taken from the width only for tone 1, matching the width that
    // paint gives the text.
    const auto width = ConfirmDialog::cardWidth - 2 * padding - (config.tone == 1 ? warningSignWidth : 0);
    auto glyphs = layOutMessage (config.message, width);
    juce::SortedSet<int> baselines;
    // Lines are counted as distinct rounded glyph baselines; for example, a message that wraps
    // into three rows gives three baselines.
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        baselines.add (juce::roundToInt (glyphs.getGlyph (i).getBaselineY()));
    const auto lines = juce::jmin (baselines.size(), maximumMessageLines);
    const auto linesHeight = lines * (int) std::ceil (messageFont().getHeight());
    // A tone-1 message is at least as tall as the 24 px sign, even on one line. An empty message
    // has no baselines and gives 0.
    return juce::jmax (linesHeight, config.tone == 1 && config.message.isNotEmpty() ? warningSignHeight : 0);
}

/** One of the dialog's three buttons. Role 0 cancel, 1 plain confirm or secondary, 2 destructive
    confirm. The label is drawn once, in the role's colour. */
class ConfirmChipButton : public DialogCommandButton
{
public:
    ConfirmChipButton (const juce::String& label, int roleToUse)
        : DialogCommandButton (label, roleToUse == 2 ? 2 : 0), role (roleToUse)
    {
        setButtonText (label);
        setTitle (label);
        setWantsKeyboardFocus (true);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // A default size only; the content's resized sets the real bounds.
        setSize (104, 44);
    }

    int getRole() const noexcept { return role; }

    // Overrides the base painting so that the label colour comes from the role.
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        paint::ControlSurfaceState state;
        state.hover = highlighted;
        state.pressed = down;
        state.on = getToggleState();
        state.focused = hasKeyboardFocus (false);
        state.enabled = isEnabled();
        state.variant = static_cast<int> (role == 2 ? paint::SurfaceVariant::destructiveCommand
                                                    : paint::SurfaceVariant::command);
        state.owner = this;
        paint::drawControlSurface (g, getLocalBounds().toFloat(), state);

        typography::drawText (g, TextStyle::button, getButtonText(), getLocalBounds().toFloat(), textColour(),
                              juce::Justification::centred);
    }

    // Disabled wins over role, and role 0 (cancel) uses the muted text colour.
    juce::Colour textColour() const
    {
        if (! isEnabled())
            return colourOf (ColourRole::textDisabled);
        if (role == 1)
            return colourOf (ColourRole::accentPrimary);
        if (role == 2)
            return colourOf (ColourRole::semanticError);
        return colourOf (ColourRole::textMuted);
    }

private:
    int role = 0;
};

/** The "Don't show again" kind of checkbox: a box with a tick and its text. */
class DialogCheckbox : public juce::Button
{
public:
    explicit DialogCheckbox (const juce::String& label) : juce::Button (label)
    {
        setButtonText (label);
        setClickingTogglesState (true);
        setWantsKeyboardFocus (true);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setTitle (label);
        setTooltip (label);
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto bounds = getLocalBounds().toFloat();
        const auto x = bounds.getX();
        const auto font = typography::font (TextStyle::label);
        // The hit look covers the 16 px box, the 8 px spacing and the text, clipped to the button
        // width.
        const auto b = juce::jmin (measureTextWidth (font, getButtonText()) + 24.0f, bounds.getWidth());
        const auto cy = bounds.getY() + bounds.getHeight() / 2.0f;
        const auto focused = hasKeyboardFocus (false);

        // The backdrop shows for hover, press or focus, with alpha 0.55 when pressed, 0.42 when
        // hovered, and 0.28 for focus alone.
        if (highlighted || down || focused)
        {
            const juce::Rectangle<float> backdrop (x - 4.0f, cy - 16.0f, b + 8.0f, 32.0f);
            g.setColour (colourOf (ColourRole::surfacePanel).withAlpha (down ? 0.55f : highlighted ? 0.42f : 0.28f));
            g.fillRoundedRectangle (backdrop, 4.0f);
            paint::drawFocusRingIfFocused (g, backdrop, *this, paint::FocusShape::roundedRectangle, 4.0f);
        }

        const auto on = getToggleState();
        const juce::Rectangle<float> box (x, cy - 8.0f, 16.0f, 16.0f);
        if (on)
        {
            g.setColour (colourOf (ColourRole::accentPrimary).withAlpha (0.18f));
            g.fillRoundedRectangle (box, 2.0f);
        }

        const auto outline = ! isEnabled() ? colourOf (ColourRole::textDisabled)
                           : on            ? colourOf (ColourRole::accentPrimary)
                                           : colourOf (ColourRole::borderSubtle);
        g.setColour (outline);
        g.drawRoundedRectangle (box.reduced (0.5f), 2.0f, 1.0f);

        if (on)
        {
            juce::Path tick;
            // The tick's three points are placed against the box's left edge and its vertical
            // centre.
            tick.startNewSubPath (x + 3.5f, cy);
            tick.lineTo (x + 7.0f, cy + 4.0f);
            tick.lineTo (x + 12.5f, cy - 4.0f);
            // Stroked in the outline colour still set on the context, which is the accent when the
            // box is on and enabled.
            g.strokePath (tick, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // The text starts after the box and its gap, and its width is whatever remains of b, never
        // negative.
        const juce::Rectangle<float> textArea (x + 24.0f, bounds.getY(), juce::jmax (0.0f, b - 24.0f),
                                               bounds.getHeight());
        typography::drawText (g, TextStyle::label, getButtonText(), textArea,
                              colourOf (isEnabled() ? ColourRole::textMuted : ColourRole::textDisabled),
                              juce::Justification::centredLeft);
    }
};

class ConfirmDialogContent : public juce::Component
{
public:
    ConfirmDialogContent (ConfirmDialog::Config c, std::function<void()> confirmFn, std::function<void()> cancelFn,
                          std::function<void()> secondaryFn)
        : config (std::move (c)),
          onConfirm (std::move (confirmFn)),
          onCancel (std::move (cancelFn)),
          onSecondary (std::move (secondaryFn)),
          confirmButton (config.confirmText, config.tone == 1 ? 2 : 1),
          secondaryButton (config.secondaryText, 1),
          cancelButton (config.cancelText, 0),
          checkbox (config.checkboxText)
    {
        setWantsKeyboardFocus (true);
        setInterceptsMouseClicks (true, true);
        setOpaque (false);
        setTitle (config.title);

        addAndMakeVisible (confirmButton);
        addAndMakeVisible (cancelButton);
        // The secondary button and checkbox always exist but are shown only when their text is
        // set; resized gives hidden ones empty bounds.
        if (config.secondaryText.isNotEmpty())
            addAndMakeVisible (secondaryButton);
        if (config.checkboxText.isNotEmpty())
            addAndMakeVisible (checkbox);
        // The initial state is set without notification, so no click handling runs.
        checkbox.setToggleState (config.checkboxChecked, juce::dontSendNotification);

        // Each button's click is its last use of the dialog: the choice deletes the dialog.
        confirmButton.onClick = [this] { confirm(); };
        secondaryButton.onClick = [this] { secondary(); };
        cancelButton.onClick = [this] { cancel(); };
    }

    void setPanel (FloatingPanel* p) noexcept { panel = p; }
    bool isFinished() const noexcept { return finished; }

    /** The cancel button starts with the focus, so a stray Return cancels. */
    void focusInitialComponent()
    {
        // Grabbing focus needs the content to be on screen, so the call is skipped until it has a
        // peer.
        if (cancelButton.getPeer() != nullptr)
            cancelButton.grabKeyboardFocus();
    }

    void confirm()
    {
        // The flag makes a second press, Return key or accessibility action after the first one do
        // nothing.
        if (finished)
            return;
        finished = true;

        // Moved out before closing, because closing deletes this content and the member with it.
        auto chosen = std::move (onConfirm);
        onConfirm = nullptr;

        // The checkbox state is reported only on confirm, and only when a checkbox is shown.
        if (config.onCheckboxConfirmed && config.checkboxText.isNotEmpty())
        {
            // Copied, because the callback may delete this content and its config; the safe
            // pointer below detects that deletion.
            auto tell = config.onCheckboxConfirmed;
            const SafePointer<ConfirmDialogContent> self (this);
            tell (checkbox.getToggleState());
            if (self == nullptr)
                return; // the parent went away inside the callback, and the dialog with it
        }

        closeAndRun (std::move (chosen));
    }

    void secondary()
    {
        if (finished)
            return;
        finished = true;
        auto chosen = std::move (onSecondary);
        onSecondary = nullptr;
        closeAndRun (std::move (chosen));
    }

    void cancel()
    {
        if (finished)
            return;
        finished = true;
        auto chosen = std::move (onCancel);
        onCancel = nullptr;
        closeAndRun (std::move (chosen));
    }

    /** For a close that did not come from a choice (Escape, a click outside): counts as cancel.
        The caller runs the returned function once the dialog is gone. */
    std::function<void()> finishAsCancel()
    {
        // Returns an empty function when a choice has already run, so the caller runs nothing.
        if (finished)
            return {};
        finished = true;
        auto chosen = std::move (onCancel);
        onCancel = nullptr;
        return chosen;
    }

    /** The parent is going away: nothing may run any more. */
    void disarm()
    {
        // Also marked finished, so a late click or key press does nothing.
        finished = true;
        onConfirm = nullptr;
        onCancel = nullptr;
        onSecondary = nullptr;
        config.onCheckboxConfirmed = nullptr;
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        // Return confirms; returning false passes every other key on.
        if (key.isKeyCode (juce::KeyPress::returnKey))
        {
            confirm(); // may delete this content
            // Returns without touching members, since confirm may have deleted this content.
            return true;
        }
        return false;
    }

    void resized() override
    {
        const auto x = 0, y = 0;
        // The inner width and height after 16 px of padding on each side, never negative.
        const auto W = juce::jmax (0, getWidth() - 32);
        const auto H = juce::jmax (0, getHeight() - 32);
        const auto font = typography::font (TextStyle::button);
        const auto widthFor = [&font] (const juce::String& text)
        { return juce::jmax (104, static_cast<int> (std::ceil (measureTextWidth (font, text))) + 32); };

        // The button row is up to 44 px tall and sits at the bottom of the inner area.
        const auto R = juce::jmin (H, 44);
        const auto rowTop = y + 16 + H - R;

        if (config.checkboxText.isNotEmpty())
        {
            // The checkbox sits above the button row with an 8 px gap. For example, an inner
            // height of 200 gives d = 200 - 44 - 8 = 148 and a 44 px checkbox starting at y = 120.
            const auto d = H - R - juce::jmin (H - R, 8);
            const auto height = juce::jmin (d, 44);
            checkbox.setBounds (x + 16, y + 16 + d - height, W, height);
        }
        else
        {
            checkbox.setBounds ({});
        }

        const auto left = x + 16;
        // Buttons are placed right to left, with confirm at the right edge. Each is at least 104
        // px or its text width plus 32, clipped to the space left.
        const auto confirmWidth = juce::jmin (W, widthFor (config.confirmText));
        confirmButton.setBounds (left + W - confirmWidth, rowTop, confirmWidth, R);

        auto r = W - confirmWidth;
        // The 8 px gap, or whatever is left if that is less, keeps r from going negative.
        r -= juce::jmin (r, 8);

        if (config.secondaryText.isNotEmpty())
        {
            const auto width = juce::jmin (r, widthFor (config.secondaryText));
            secondaryButton.setBounds (left + r - width, rowTop, width, R);
            r -= width;
            r -= juce::jmin (r, 8);
        }
        else
        {
            secondaryButton.setBounds ({});
        }

        const auto cancelWidth = juce::jmin (r, widthFor (config.cancelText));
        // Cancel takes what remains after confirm and secondary, so in a narrow card it shrinks
        // first, down to zero width.
        cancelButton.setBounds (left + r - cancelWidth, rowTop, cancelWidth, R);
    }

    /** Where the message is written (the warning sign's column included). */
    juce::Rectangle<int> messageArea() const
    {
        const auto W = juce::jmax (0, getWidth() - 2 * padding);
        const auto H = juce::jmax (0, getHeight() - 2 * padding);
        const auto T = juce::jmin (H, titleHeight);
        // Walks the rows as cardHeightFor stacks them: title and its gap above, then the button
        // row with its gap and the optional checkbox row below. Each step is clamped, so the
        // remaining height never goes negative.
        const auto gap = juce::jmin (H - T, titleGap);
        auto a = H - T - gap;
        a -= juce::jmin (a, messageGap + rowHeight);
        if (config.checkboxText.isNotEmpty())
            a -= juce::jmin (a, rowHeight + checkboxGap);
        // The height is the smaller of the room left and the measured message height.
        return { padding, padding + T + gap, W, juce::jmin (a, messageHeightFor (config)) };
    }

    void paint (juce::Graphics& g) override
    {
        const auto W = juce::jmax (0, getWidth() - 32);
        const auto H = juce::jmax (0, getHeight() - 32);

        fillAndOutlineRoundedRect (g, getLocalBounds(), colourOf (ColourRole::surfaceRaised),
                                   colourOf (ColourRole::borderSubtle), 8.0f, 1.0f);

        // The title row is 24 px tall at the top of the inner area, clipped to the card's height.
        const auto T = juce::jmin (H, 24);
        typography::drawText (g, TextStyle::heading, config.title,
                              juce::Rectangle<int> (16, 16, W, T).toFloat(), colourOf (ColourRole::textPrimary),
                              juce::Justification::centredLeft);

        auto message = messageArea();
        if (config.tone == 1)
        {
            // The 22 px warning column is cut from the message's left side, so the text starts
            // after it.
            const auto I = juce::jmin (W, 22);
            message.removeFromLeft (I);
            const auto cx = 16.0f + static_cast<float> (I) / 2.0f;
            // The sign's centre is 12 px below the message top, which is half the sign's height.
            const auto cy = static_cast<float> (message.getY()) + 12.0f;
            juce::Path triangle;
            // A triangle 14 px tall and 15.4 px wide, with a "!" in the card colour drawn over it.
            triangle.addTriangle (cx, cy - 7.0f, cx + 7.7f, cy + 7.0f, cx - 7.7f, cy + 7.0f);
            g.setColour (colourOf (ColourRole::semanticWarn));
            g.fillPath (triangle);
            g.setColour (colourOf (ColourRole::surfaceRaised));
            g.setFont (typography::font (TextStyle::labelCompact));
            g.drawText ("!", juce::Rectangle<float> (cx - 4.0f, cy - 5.0f, 8.0f, 10.0f), juce::Justification::centred,
                        false);
        }

        g.setColour (colourOf (ColourRole::textPrimary));
        // Uses the same layout as messageHeightFor, at the width left after the sign, so the drawn
        // lines match the measured height.
        layOutMessage (config.message, message.getWidth())
            .draw (g, juce::AffineTransform::translation ((float) message.getX(), (float) message.getY()));
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        // Posted, so that the choice (which deletes this content and its handler) does not run
        // inside the handler's own action.
        const SafePointer<ConfirmDialogContent> self (this);
        return std::make_unique<DialogAccessibilityHandler> (
            *this, config.title, config.message,
            [self] { juce::MessageManager::callAsync ([self] { if (self != nullptr) self->confirm(); }); },
            [self] { juce::MessageManager::callAsync ([self] { if (self != nullptr) self->cancel(); }); });
    }

private:
    void closeAndRun (std::function<void()> chosen)
    {
        // Closing first means the chosen callback runs after the dialog is gone. Nothing after
        // this line uses members, and chosen is a local that survives the deletion.
        if (panel != nullptr)
            panel->close(); // deletes the dialog, this content included
        if (chosen)
            chosen();
    }

    ConfirmDialog::Config config;
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    std::function<void()> onSecondary;
    ConfirmChipButton confirmButton;
    ConfirmChipButton secondaryButton;
    ConfirmChipButton cancelButton;
    DialogCheckbox checkbox;
    // Set by the owner once the panel exists; while it is null, closeAndRun only runs the
    // callback.
    FloatingPanel* panel = nullptr;
    // Set by the first choice, by finishAsCancel or by disarm, and guards every later one.
    bool finished = false;
};

} // namespace

// Stacks the rows from top to bottom. For example, a two-line message at a 20 px font height (40)
// with a checkbox gives 16 + 24 + 8 + 40 + 12 + 52 + 44 + 16 = 212.
int ConfirmDialog::cardHeightFor (const Config& config)
{
    const auto message = messageHeightFor (config);
    return padding + titleHeight + titleGap + message + messageGap
           + (config.checkboxText.isNotEmpty() ? rowHeight + checkboxGap : 0) + rowHeight + padding;
}

void ConfirmDialog::show (juce::Component& parent, Config config, std::function<void()> onConfirm,
                          std::function<void()> onCancel, std::function<void()> onSecondary)
{
    // The height is computed before config is moved into the content.
    const auto height = cardHeightFor (config);
    ModalDialogOwner<ConfirmDialogContent>::show (
        parent,
        std::make_unique<ConfirmDialogContent> (std::move (config), std::move (onConfirm), std::move (onCancel),
                                                std::move (onSecondary)),
        cardWidth, height, "Confirmation dialog");
}
} // namespace corvel::widgets
