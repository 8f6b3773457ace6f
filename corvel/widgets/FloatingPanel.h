#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** The library's modal card. It covers its whole parent, dims everything outside a centred card,
    holds one content component inside the card (not owned), keeps keyboard focus inside itself
    while open and closes on Escape or on a click outside the card. It slides or fades in when
    opened and fades out when closed.

    The dialog that creates a panel owns it and usually deletes it from onClose: close() runs
    onClose as its very last step and touches nothing afterwards. */
class FloatingPanel : public juce::Component
{
public:
    enum Entrance
    {
        slideFromTop = 0,
        slideFromBottom = 1,
        slideFromLeft = 2,
        slideFromRight = 3,
        fade = 4
    };

    static constexpr int animationMs = 240;
    static constexpr float dimAlpha = 0.62f;
    static constexpr int contentInset = 12;
    static constexpr int minimumCardSize = 96;

    FloatingPanel();
    ~FloatingPanel() override;

    /** Replaces the card's content (the old one is removed, not deleted). */
    void setContent (juce::Component* newContent);
    juce::Component* getContent() const noexcept { return content; }

    /** The content size the card should hold; 0 in either direction fills the free area. */
    void setCardSize (int width, int height);
    void setEntrance (int newEntrance);
    void setAccessibleTitle (juce::String title);
    const juce::String& getAccessibleTitle() const noexcept { return accessibleTitle; }

    void open();
    void close();
    bool isPanelOpen() const noexcept { return isOpen; }

    /** The card in local coordinates (the whole bounds when there is no room for a dimmed border). */
    juce::Rectangle<int> getCardBounds() const;

    /** The card less its inset: where the content goes. */
    juce::Rectangle<int> getContentBounds() const;

    /** Run once by close(), as its last step; it may delete the panel. */
    std::function<void()> onClose;

    void mouseDown (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void parentSizeChanged() override;
    void inputAttemptWhenModal() override;

private:
    bool isInWindow() const;
    void fillParent();

    juce::Component* content = nullptr;
    int entrance = fade;
    bool dimsBackground = true;
    bool closesOnEscape = true;
    bool closesOnOutsideClick = true;
    bool isOpen = false;
    int margin = 24;
    int cardWidth = 0;
    int cardHeight = 0;
    juce::String accessibleTitle { "Floating panel" };
    juce::WeakReference<juce::Component> previousFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingPanel)
};
} // namespace corvel::widgets
