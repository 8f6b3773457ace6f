#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvel::widgets
{
/** The strip that shows the current preset: a previous arrow, the name with its position counter
    ("03 / 100"), and a next arrow. It only reports intent: previous, next, browse (left press on
    the name), manage (right press on the name) and rename (a committed inline name edit). Its
    owner feeds it the name and the position; it never changes them by itself, apart from keeping a
    name the user committed. */
class PresetNavigator : public juce::Component, public juce::SettableTooltipClient
{
public:
    class ArrowButton : public juce::Button
    {
    public:
        ArrowButton (const juce::String& name, bool isNext);
        bool isNextButton() const noexcept { return isNext; }

    protected:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        bool isNext;
    };

    PresetNavigator();
    ~PresetNavigator() override;

    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onBrowse;
    std::function<void (juce::String)> onRename;

    /** The whole name; one ending in the unsaved mark " *" keeps the mark in sight however long
        it is. */
    void setPresetName (const juce::String& name);
    const juce::String& getPresetName() const noexcept { return presetName; }

    /** The name as drawn, in its font at its own size: whole where it fits beside the counter,
        else cut at a character and ended with an ellipsis, before the unsaved mark if it has one. */
    juce::String getShownName() const;

    /** Shows "index / count", both at least 1. */
    void setPosition (int newIndex, int newCount);
    int getIndex() const noexcept { return index; }
    int getCount() const noexcept { return count; }
    juce::String getCounterText() const;

    /** Receives the navigator, to anchor a menu. */
    void setOnManageRequested (std::function<void (juce::Component&)> callback);

    /** Opens the inline name editor over the name area; nothing when it is already open. */
    void beginPresetNameEdit();

    /** Ends an open name edit: a non-blank name (trimmed) becomes the preset name and is reported
        through onRename; a blank one just closes the editor. */
    void commitPresetNameEdit();

    /** Closes an open name edit without changing the name. */
    void cancelPresetNameEdit();

    juce::TextEditor* getNameEditor() const noexcept { return nameEditor.get(); }
    ArrowButton& getPreviousButton() noexcept { return *previousButton; }
    ArrowButton& getNextButton() noexcept { return *nextButton; }

    /** The name field's rectangle in local coordinates. */
    juce::Rectangle<int> getNameArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    static std::unique_ptr<ArrowButton> makeArrowButton (const juce::String& name, bool isNext);
    void closeNameEditor();
    /** The name area's split: the room for the name and the counter's box, both in local
        coordinates. */
    juce::Rectangle<int> nameBox() const;
    juce::Rectangle<int> counterBox() const;

    int index = 1;
    int count = 1;
    juce::String presetName;
    bool nameHovered = false;
    std::unique_ptr<ArrowButton> previousButton;
    std::unique_ptr<ArrowButton> nextButton;
    std::unique_ptr<juce::TextEditor> nameEditor;
    std::function<void (juce::Component&)> onManageRequested;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNavigator)
};
} // namespace corvel::widgets
