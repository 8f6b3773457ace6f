/*
 * Implements the name prompt as a content component hosted by ModalDialogOwner, with two painted
 * chip buttons. show hands the content to the owner, which calls setPanel and then
 * focusInitialComponent. Every exit sets the finished flag first, so only one outcome runs: commit
 * and cancel close the panel and then run their callback, finishAsCancel hands the owner the
 * cancel callback for closes the content did not start, and disarm silences everything when the
 * parent goes.
 */
#include "corvel/widgets/NamePromptDialog.h"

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
    return Theme::current().colour (role);
}

/** The prompt's two buttons: role 1 confirm, role 0 cancel. */
class NamePromptChipButton : public juce::Button
{
public:
    NamePromptChipButton (const juce::String& label, int roleToUse) : juce::Button (label), role (roleToUse)
    {
        setButtonText (label);
        setTitle (label);
        setWantsKeyboardFocus (true);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // Starting size only; resized sets the real bounds, capped at the same 104 x 44.
        setSize (104, 44);
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto bounds = getLocalBounds().toFloat();
        g.setColour (colourOf (ColourRole::surfaceRaised));
        g.fillRoundedRectangle (bounds, 4.0f);

        const auto focused = hasKeyboardFocus (true);
        // The focus ring is inset by half its width so the stroke stays inside the bounds.
        const auto width = focused ? 2.0f : 1.0f;
        g.setColour (colourOf (focused ? ColourRole::borderFocus : ColourRole::borderSubtle));
        g.drawRoundedRectangle (bounds.reduced (width / 2.0f), 4.0f, width);

        if (isEnabled() && highlighted)
        {
            g.setColour (colourOf (ColourRole::surfaceOverlay).withAlpha (0.24f));
            g.fillRoundedRectangle (bounds, 4.0f);
        }
        if (isEnabled() && down)
        {
            g.setColour (juce::Colours::black.withAlpha (0.18f));
            g.fillRoundedRectangle (bounds, 4.0f);
        }

        // Disabled text overrides the role; otherwise confirm (role 1) takes the accent colour and
        // cancel the muted one.
        const auto textRole = ! isEnabled() ? ColourRole::textDisabled
                        : role == 1     ? ColourRole::accentPrimary
                                        : ColourRole::textMuted;
        typography::drawText (g, TextStyle::button, getButtonText(), bounds, colourOf (textRole),
                              juce::Justification::centred);
    }

private:
    int role = 0;
};

class NamePromptContent : public juce::Component
{
public:
    NamePromptContent (NamePromptDialog::Config c, std::function<void (juce::String)> commitFn,
                       std::function<void()> cancelFn)
        : config (std::move (c)),
          onCommit (std::move (commitFn)),
          onCancel (std::move (cancelFn)),
          confirmButton (config.confirmText, 1),
          cancelButton (config.cancelText, 0)
    {
        // The text goes in before any callback is attached, so no change is reported for it.
        field.setText (config.initialText, false);
        field.setSelectAllWhenFocused (true);
        // A password character of 0 shows the typed text as is.
        field.setPasswordCharacter (0);
        field.setTitle (config.title);
        styleTextEditor (field, 1);

        setWantsKeyboardFocus (true);
        setInterceptsMouseClicks (true, true);
        setOpaque (false);
        setTitle (config.title);

        // The field's Return and Escape arrive as posted calls, after the key handling is over.
        field.onTextChange = [this] { updateConfirmButton(); };
        field.onReturnKey = [this] { commit(); };
        field.onEscapeKey = [this] { cancel(); };
        addAndMakeVisible (field);
        addAndMakeVisible (confirmButton);
        addAndMakeVisible (cancelButton);
        confirmButton.onClick = [this] { commit(); };
        cancelButton.onClick = [this] { cancel(); };

        // Run once by hand so a blank initial text starts with confirm disabled and the hint in
        // the field's description.
        updateConfirmButton();
    }

    void setPanel (FloatingPanel* p) noexcept { panel = p; }

    /** The field starts with the focus and its whole text selected, so typing replaces it. */
    void focusInitialComponent()
    {
        field.selectAll();
        // Without a peer the focus grab is skipped; the selection is still made.
        if (field.getPeer() != nullptr)
            field.grabKeyboardFocus();
    }

    void commit()
    {
        if (finished)
            return;

        // Whitespace-only counts as blank: "  " is refused and the prompt stays open; " Bass "
        // commits as "Bass".
        const auto name = field.getText().trim();
        if (name.isEmpty())
        {
            updateConfirmButton();
            return;
        }

        // The flag is set and the callback moved out before closing: the close makes the owner
        // call finishAsCancel, which then hands back nothing, and once the content is deleted only
        // these locals may be used.
        finished = true;
        auto chosen = std::move (onCommit);
        onCommit = nullptr;
        if (panel != nullptr)
            panel->close(); // deletes the prompt, this content included
        if (chosen)
            chosen (name);
    }

    void cancel()
    {
        if (finished)
            return;
        // Same order as commit, so the panel's close does not report a second cancel through
        // finishAsCancel.
        finished = true;
        auto chosen = std::move (onCancel);
        onCancel = nullptr;
        if (panel != nullptr)
            panel->close(); // deletes the prompt, this content included
        if (chosen)
            chosen();
    }

    // Called by the owner when the panel closed without a choice; it returns the cancel callback
    // for the owner to run after deleting itself, or nothing if commit or cancel already ran.
    std::function<void()> finishAsCancel()
    {
        if (finished)
            return {};
        finished = true;
        auto chosen = std::move (onCancel);
        onCancel = nullptr;
        return chosen;
    }

    // After this every commit, cancel or finishAsCancel does nothing and no callback is left to
    // run.
    void disarm()
    {
        finished = true;
        onCommit = nullptr;
        onCancel = nullptr;
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key.isKeyCode (juce::KeyPress::returnKey))
        {
            commit(); // may delete this content
            return true;
        }
        if (key.isKeyCode (juce::KeyPress::escapeKey))
        {
            cancel(); // deletes this content
            return true;
        }
        return false;
    }

    void resized() override
    {
        // Bands inside a 16-pixel margin: title up to 32, message up to 24 when present, gap up to
        // 12, field up to 48, button row up to 44 at the bottom. Each takes only what remains, so
        // nothing goes negative. For 420 x 180 with a message: W 388, H 148, field at y 84 height
        // 48, buttons at y 132 height 32, confirm at x 300 and cancel at x 188, both 104 wide.
        const auto W = juce::jmax (0, getWidth() - 32);
        const auto H = juce::jmax (0, getHeight() - 32);

        const auto t = juce::jmin (H, 32);
        auto e = 16 + t;
        auto d = H - t;
        if (hasMessageBand())
        {
            const auto band = juce::jmin (d, 24);
            e += band;
            d -= band;
        }

        const auto gap = juce::jmin (d, 12);
        const auto fieldHeight = juce::jmin (d - gap, 48);
        field.setBounds (16, e + gap, W, fieldHeight);

        const auto R = juce::jmin (d - gap - fieldHeight, 44);
        // The row is pinned to the bottom of the remaining space d, not placed right after the
        // field.
        const auto rowTop = e + d - R;
        const auto confirmWidth = juce::jmin (W, 104);
        confirmButton.setBounds (16 + W - confirmWidth, rowTop, confirmWidth, R);

        auto a = W - confirmWidth;
        a -= juce::jmin (a, 8);
        const auto cancelWidth = juce::jmin (a, 104);
        cancelButton.setBounds (16 + a - cancelWidth, rowTop, cancelWidth, R);
    }

    void paint (juce::Graphics& g) override
    {
        const auto W = juce::jmax (0, getWidth() - 32);
        const auto H = juce::jmax (0, getHeight() - 32);

        fillAndOutlineRoundedRect (g, getLocalBounds(), colourOf (ColourRole::surfaceRaised),
                                   colourOf (ColourRole::borderSubtle), 8.0f, 1.0f);

        const auto T = juce::jmin (H, 24);
        typography::drawText (g, TextStyle::heading, config.title, juce::Rectangle<int> (16, 16, W, T).toFloat(),
                              colourOf (ColourRole::textPrimary), juce::Justification::centredLeft);

        if (hasMessageBand())
        {
            const auto gap = juce::jmin (H - T, 8);
            const auto rest = H - T - gap;
            // The blank hint replaces the message only while the field is blank and a hint is set,
            // and it is drawn in the primary text colour rather than muted.
            const auto blank = isBlank() && config.blankText.isNotEmpty();
            typography::drawText (g, TextStyle::body, blank ? config.blankText : config.message,
                                  juce::Rectangle<int> (16, 16 + T + gap, W, juce::jmin (rest, 24)).toFloat(),
                                  colourOf (blank ? ColourRole::textPrimary : ColourRole::textMuted),
                                  juce::Justification::centredLeft);
        }
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        // Posted, so that the choice (which deletes this content and its handler) does not run
        // inside the handler's own action.
        const SafePointer<NamePromptContent> self (this);
        // The two actions go through commit and cancel, so a screen reader's confirm still refuses
        // a blank name.
        return std::make_unique<DialogAccessibilityHandler> (
            *this, config.title, config.message,
            [self] { juce::MessageManager::callAsync ([self] { if (self != nullptr) self->commit(); }); },
            [self] { juce::MessageManager::callAsync ([self] { if (self != nullptr) self->cancel(); }); });
    }

private:
    bool isBlank() const { return field.getText().trim().isEmpty(); }
    // Depends on the config only, so the band stays in place while the name turns blank and back.
    bool hasMessageBand() const { return config.message.isNotEmpty() || config.blankText.isNotEmpty(); }

    /** A blank name disables the confirm button and the message line (and the field's
        description, which screen readers give) says why. */
    void updateConfirmButton()
    {
        const auto blank = isBlank();
        confirmButton.setEnabled (! blank);
        field.setDescription (blank ? config.blankText : juce::String());
        // Repaints so the message line swaps between the message and the blank hint.
        repaint();
    }

    NamePromptDialog::Config config;
    std::function<void (juce::String)> onCommit;
    std::function<void()> onCancel;
    juce::TextEditor field;
    NamePromptChipButton confirmButton;
    NamePromptChipButton cancelButton;
    FloatingPanel* panel = nullptr;
    bool finished = false;
};
} // namespace

void NamePromptDialog::show (juce::Component& parent, Config config, std::function<void (juce::String)> onCommit,
                             std::function<void()> onCancel)
{
    // Copied first: config is moved into the content in the same argument list, and the order in
    // which arguments are evaluated is unspecified.
    const auto panelTitle = config.accessibleTitle;
    ModalDialogOwner<NamePromptContent>::show (
        parent, std::make_unique<NamePromptContent> (std::move (config), std::move (onCommit), std::move (onCancel)),
        cardWidth, cardHeight, panelTitle);
}
} // namespace corvel::widgets
