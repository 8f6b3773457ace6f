#pragma once

#include "corvel/widgets/OwnedCallOut.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class VantrelAudioProcessor;

namespace corvel::widgets
{
class ChoiceDropdown;
class IconButton;
class Knob;
class Toggle;
} // namespace corvel::widgets

namespace vantrel::ui::widgets
{
/** The pop-out a card's header opens for the parameters its face has no room for: a row of knobs
    (continuous parameters), then one captioned row per choice or switch. Every control is bound to
    its parameter; knobs of modulation destinations are wired as destinations. */
class CardSettingsPanel : public juce::Component
{
public:
    struct Entry
    {
        const char* parameterId;
        const char* caption;
        std::function<juce::String (double)> format = {}; // a knob's value text; the parameter's own without
    };

    CardSettingsPanel (VantrelAudioProcessor& processor, const juce::String& heading, const std::vector<Entry>& entries);
    ~CardSettingsPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;


private:
    juce::String heading;
    std::vector<std::unique_ptr<corvel::widgets::Knob>> knobs;
    std::vector<std::unique_ptr<juce::Label>> captions;
    std::vector<std::unique_ptr<juce::Component>> rowControls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CardSettingsPanel)
};

/** The header's settings button and the call-out it opens. The open call-out is closed when the
    launcher (and so its card) goes. */
class CardSettingsLauncher
{
public:
    using PanelFactory = std::function<std::unique_ptr<CardSettingsPanel>()>;

    /** The call-out opens on the overlay parent; without one on the button's window. */
    CardSettingsLauncher (const juce::String& cardName, PanelFactory factory, juce::Component* overlayParent = nullptr);
    ~CardSettingsLauncher();

    juce::Button& getButton() noexcept;

    /** Opens the call-out beside the button; the open one is closed first. */
    void open();
    void close();

    /** The open panel, or null (also once the call-out is dismissed). */
    CardSettingsPanel* getOpenPanel() const;

private:
    PanelFactory factory;
    juce::Component* const overlayParent;
    std::unique_ptr<corvel::widgets::IconButton> button;
    // Owned here, so the pop-out goes with its card, never after what it binds to.
    corvel::widgets::OwnedCallOut callOut;
};
} // namespace vantrel::ui::widgets
