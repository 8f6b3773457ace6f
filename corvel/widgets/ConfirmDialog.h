#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** Asks the user to confirm an action in a modal card over a parent: a title, a message of up to
    five lines, a confirm button, an optional secondary button, a cancel button and an optional
    checkbox. The dialog lives on by itself and deletes itself when it closes.

    Exactly one of onConfirm, onCancel and onSecondary runs, once, after the card has begun to
    close and the dialog has been deleted (so a callback may show another dialog or delete
    anything but the parent). Escape, a click outside the card and any other way of closing count
    as cancel. If the parent is deleted while the dialog is open, the dialog goes with it and runs
    none of its callbacks. */
class ConfirmDialog
{
public:
    struct Config
    {
        juce::String title;
        juce::String message;
        juce::String confirmText { "Confirm" };
        juce::String secondaryText;         // the secondary button exists only with a text
        juce::String cancelText { "Cancel" };
        int tone = 0;                       // 0 normal, 1 destructive
        juce::String checkboxText;          // the checkbox shows only with a text
        bool checkboxChecked = false;
        std::function<void (bool)> onCheckboxConfirmed; // the checkbox state, on confirm only
    };

    static constexpr int cardWidth = 420;

    /** As tall as the title, the message's lines, the checkbox and the buttons with their spacing. */
    static int cardHeightFor (const Config& config);

    static void show (juce::Component& parent, Config config, std::function<void()> onConfirm,
                      std::function<void()> onCancel, std::function<void()> onSecondary = {});

    ConfirmDialog() = delete;
};
} // namespace corvel::widgets
