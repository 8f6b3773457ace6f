#include "corvel/widgets/InlineValueEditor.h"

#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"

namespace corvel::widgets::inline_value_editor
{
namespace
{
/** What one edit needs to end: the caller's two callbacks and whether it has ended. It is shared
    by the editor's three handlers and kept alive on the stack while one of them runs, because the
    caller may delete the editor (and with it the handlers) from inside its callback. */
struct Session
{
    std::function<void (const juce::String&)> onCommit;
    std::function<void()> onCancel;
    bool ended = false;
};

void commit (std::shared_ptr<Session> session, const juce::String text)
{
    if (session->ended)
        return;

    session->ended = true;
    const auto callback = session->onCommit; // a copy: the editor may be gone once it returns
    if (callback)
        callback (text);
}

void cancel (std::shared_ptr<Session> session)
{
    if (session->ended)
        return;

    session->ended = true;
    const auto callback = session->onCancel;
    if (callback)
        callback();
}
} // namespace

void wireEndCallbacks (juce::TextEditor& editor, std::function<void (const juce::String&)> onCommit,
                       std::function<void()> onCancel)
{
    auto session = std::make_shared<Session>();
    session->onCommit = std::move (onCommit);
    session->onCancel = std::move (onCancel);

    // Each handler hands its own copies to commit()/cancel() and touches nothing of its closure
    // after that call returns.
    auto* ed = &editor;
    editor.onReturnKey = [session, ed] { commit (session, ed->getText()); };
    editor.onFocusLost = [session, ed] { commit (session, ed->getText()); };
    editor.onEscapeKey = [session] { cancel (session); };
}

std::unique_ptr<juce::TextEditor> begin (Config config, juce::Component& parent, juce::Rectangle<int> bounds)
{
    auto editor = std::make_unique<juce::TextEditor>();
    editor->setPasswordCharacter (0);
    styleTextEditor (*editor, 2);

    editor->setMultiLine (false);
    editor->setReturnKeyStartsNewLine (false);
    editor->setEscapeAndReturnKeysConsumed (true);

    editor->setBorder (config.border);
    editor->setIndents (config.leftIndent, config.topIndent);
    editor->setJustification (config.justification);
    editor->applyFontToAllText (config.font);

    const auto& theme = Theme::current();
    const auto textColour = config.textColour.value_or (theme.colour (ColourRole::textPrimary));
    editor->setColour (juce::TextEditor::textColourId, textColour);
    editor->setColour (juce::TextEditor::highlightedTextColourId, textColour);
    editor->setColour (juce::CaretComponent::caretColourId, textColour);
    editor->applyColourToAllText (textColour);
    editor->setColour (juce::TextEditor::highlightColourId,
                       config.highlightColour.value_or (theme.colour (ColourRole::accentPrimary).withAlpha (0.35f)));
    if (config.backgroundColour)
        editor->setColour (juce::TextEditor::backgroundColourId, *config.backgroundColour);
    if (config.outlineColour)
        editor->setColour (juce::TextEditor::outlineColourId, *config.outlineColour);
    if (config.focusedOutlineColour)
        editor->setColour (juce::TextEditor::focusedOutlineColourId, *config.focusedOutlineColour);

    editor->setText (config.text, juce::dontSendNotification);
    editor->selectAll();
    parent.addAndMakeVisible (*editor);
    editor->toFront (false);
    editor->setBounds (bounds);

    wireEndCallbacks (*editor, std::move (config.onCommit), std::move (config.onCancel));

    editor->grabKeyboardFocus();
    return editor;
}
} // namespace corvel::widgets::inline_value_editor
