#pragma once

// The editor test rig: each test gets a fresh home and configuration folder (so the settings file
// starts absent), the process-wide palette, widget theme, light and modulation registry are put
// back afterwards, and a test fails when an editor or the settings store outlives it.

#include "processor/PluginProcessor.h"
#include "ui/Editor.h"
#include "ui/TokenPalette.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace vantrel::test
{
class EditorRig : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** The processor the editors are opened over (made on first use). */
    VantrelAudioProcessor& processor();
    std::unique_ptr<ui::Editor> openEditor();

    /** The settings file the editor uses while the test runs. */
    juce::File settingsFile() const;
    /** Writes a settings file holding exactly these keys and values. */
    void writeSettings (const std::map<juce::String, juce::String>& values) const;
    /** A key's value as the file on disk holds it; empty when the file or the key is missing. */
    juce::String storedSetting (const juce::String& key) const;

    juce::File home, configHome;

private:
    juce::TemporaryFile folder;
    std::map<juce::String, juce::String> savedEnvironment;
    ui::TokenPalette savedPalette;
    corvel::Theme savedTheme;
    corvel::paint::LightSource savedLight;
    std::unique_ptr<VantrelAudioProcessor> ownProcessor;
};

/** Sets an environment variable for the scope (or unsets it with a null value) and restores it. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const char* value);
    ~ScopedEnvironment();

private:
    juce::String name;
    bool wasSet = false;
    juce::String previous;
};

/** The editor on the desktop, focused, so that real key presses reach it: as a window of its
    own, or (inHostWindow) inside a document window as the standalone app holds it, where a key
    with the focus nowhere goes to that window and not to the editor. */
class EditorWindow
{
public:
    enum Frame
    {
        editorAlone,
        inHostWindow
    };

    explicit EditorWindow (ui::Editor& editor, juce::Point<int> topLeft = { 20, 20 }, Frame frame = editorAlone);
    ~EditorWindow();
    bool isFocused() const;
    /** The window on the desktop: the editor, or the document window holding it. */
    juce::Component& window();

private:
    ui::Editor& editor;
    std::unique_ptr<juce::DocumentWindow> host;
};
} // namespace vantrel::test
