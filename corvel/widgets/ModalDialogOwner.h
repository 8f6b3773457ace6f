#pragma once

#include "corvel/widgets/ComponentDeletionWatcher.h"
#include "corvel/widgets/FloatingPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvel::widgets
{
/** The invisible layer a dialog puts over its parent: it owns the dialog's floating panel and
    content, keeps itself (and the panel) at the parent's size, and deletes itself when the panel
    closes or when the parent is deleted. Used by the library's dialogs only.

    The content type provides:
    - setPanel (FloatingPanel*): the panel that its choices close;
    - finishAsCancel() -> std::function<void()>: marks the dialog finished and hands back the
      cancel callback (empty when a choice was already made);
    - disarm (): marks the dialog finished and drops every callback;
    - focusInitialComponent (): gives the keyboard focus to the component that should have it.

    While a dialog is open its owner is listed in a per-kind list of live dialogs. */
template <typename Content>
class ModalDialogOwner : public juce::Component
{
public:
    /** Creates the owner over the parent, opens the panel and places the initial focus. The owner
        then looks after itself. */
    static void show (juce::Component& parent, std::unique_ptr<Content> content, int cardWidth, int cardHeight,
                      const juce::String& panelTitle)
    {
        auto* owner = new ModalDialogOwner (std::move (content), cardWidth, cardHeight, panelTitle);
        owner->showOver (parent);
    }

    /** The dialogs of this kind that are open now. */
    static juce::Array<ModalDialogOwner*>& liveDialogs()
    {
        static juce::Array<ModalDialogOwner*> live;
        return live;
    }

    ~ModalDialogOwner() override { unlist(); }

    void parentHierarchyChanged() override { fillParent(); }
    void parentSizeChanged() override { fillParent(); }
    void resized() override
    {
        if (panel != nullptr)
            panel->setBounds (getLocalBounds());
    }

private:
    ModalDialogOwner (std::unique_ptr<Content> c, int cardWidth, int cardHeight, const juce::String& panelTitle)
        : content (std::move (c)), panel (std::make_unique<FloatingPanel>())
    {
        setInterceptsMouseClicks (false, true);
        setOpaque (false);

        panel->setContent (content.get());
        panel->setCardSize (cardWidth, cardHeight);
        panel->setEntrance (FloatingPanel::fade);
        panel->setAccessibleTitle (panelTitle);
        content->setPanel (panel.get());
        addAndMakeVisible (*panel);
    }

    void showOver (juce::Component& parent)
    {
        liveDialogs().add (this);
        setBounds (parent.getLocalBounds());
        parent.addAndMakeVisible (this);
        parentWatch = std::make_unique<ComponentDeletionWatcher> (parent, [this] { leaveWithParent(); });

        panel->setBounds (getLocalBounds());
        panel->onClose = [this] { closed(); };
        panel->open();
        content->focusInitialComponent();
    }

    void fillParent()
    {
        if (auto* parent = getParentComponent())
            setBounds (parent->getLocalBounds());
    }

    void unlist()
    {
        auto& live = liveDialogs();
        for (int i = live.size(); --i >= 0;)
            if (live.getUnchecked (i) == this)
            {
                live.remove (i);
                return;
            }
    }

    void closed()
    {
        // A close that was not a choice counts as cancel; like every choice it is reported only
        // once the dialog is gone, so the callback is free to show another dialog or to delete the
        // parent.
        auto pending = content != nullptr ? content->finishAsCancel() : std::function<void()> {};
        unlist();
        delete this;
        if (pending)
            pending();
    }

    void leaveWithParent()
    {
        // The parent is in its base destructor, its own parts already gone: leave silently,
        // calling nobody back, and without handing focus or events to the dying parent.
        content->disarm();
        panel->onClose = nullptr;
        unlist();
        if (hasKeyboardFocus (true))
            giveAwayKeyboardFocus();
        setVisible (false);
        delete this;
    }

    std::unique_ptr<Content> content;
    std::unique_ptr<FloatingPanel> panel; // deleted before the content it holds
    std::unique_ptr<ComponentDeletionWatcher> parentWatch;

    JUCE_DECLARE_NON_COPYABLE (ModalDialogOwner)
};
} // namespace corvel::widgets
