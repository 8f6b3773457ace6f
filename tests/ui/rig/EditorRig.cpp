/*
 * Gives each editor test an isolated environment and puts editors on the desktop for real input.
 * SetUp saves the isolated environment variables, points HOME and XDG_CONFIG_HOME into a fresh
 * temporary folder, saves the palette, theme and light, and sends toast delays into a queue.
 * TearDown drops the processor, drains that queue, fails the test if an editor or the settings
 * store is still alive, then restores state and deletes the folder. ScopedEnvironment restores one
 * variable when its scope ends. EditorWindow shows an editor alone or inside a document window and
 * waits for focus.
 */
#include "ui/rig/EditorRig.h"

#include "ui/pages/cards/KnobRegistry.h"
#include "ui/settings/SettingsStore.h"
#include "widgets/harness/Input.h"

#include "corvel/widgets/Toast.h"

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace vantrel::test
{
namespace
{
// SetUp saves these and TearDown restores each one, or unsets it if it was unset before, so no
// caller's value leaks into a test or out of one.
const char* const isolatedVariables[] = { "HOME", "XDG_CONFIG_HOME", "CORVEL_SETTINGS_HOME", "VANTREL_DEBUG_GRID" };

/** The toasts' fade and removal wait here instead of on the framework's timer, which would let a
    toast outlive the test that showed it; the rig runs them when the test ends. */
std::vector<std::function<void()>>& pendingToastSteps()
{
    // A function-local static, shared by the hook installed in SetUp and the drain in TearDown.
    static std::vector<std::function<void()>> steps;
    return steps;
}
}

ScopedEnvironment::ScopedEnvironment (const char* n, const char* value) : name (n)
{
    // A variable that was unset before is unset again on destruction, not set to an empty string.
    if (const auto* old = std::getenv (n))
    {
        wasSet = true;
        previous = old;
    }
    if (value != nullptr)
        setenv (n, value, 1);
    else
        unsetenv (n);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (wasSet)
        setenv (name.toRawUTF8(), previous.toRawUTF8(), 1);
    else
        unsetenv (name.toRawUTF8());
}

void EditorRig::SetUp()
{
    for (const auto* variable : isolatedVariables)
        if (const auto* value = std::getenv (variable))
            savedEnvironment[variable] = value;

    const auto root = folder.getFile();
    ASSERT_TRUE (root.createDirectory());
    home = root.getChildFile ("home");
    configHome = root.getChildFile ("config");
    ASSERT_TRUE (home.createDirectory());
    // HOME and XDG_CONFIG_HOME both point inside the test folder; configHome is not created here.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
    unsetenv ("CORVEL_SETTINGS_HOME");
    unsetenv ("VANTREL_DEBUG_GRID");

    savedPalette = ui::tokens();
    savedTheme = corvel::Theme::current();
    savedLight = corvel::paint::lightSource();
    // The delay argument is ignored: each step waits until TearDown runs it.
    corvel::widgets::Toast::setDelayedCall ([] (int, std::function<void()> step)
                                            { pendingToastSteps().push_back (std::move (step)); });
}

void EditorRig::TearDown()
{
    // Dropped first, so whatever it holds is gone before the checks below.
    ownProcessor.reset();

    // Every toast shown fades and goes (a fade schedules the removal, hence the loop).
    while (! pendingToastSteps().empty())
        for (auto& step : std::exchange (pendingToastSteps(), {}))
            step();
    // Lets messages posted by the toast steps run before the hook is removed.
    widgets_test::pumpMessages (20);
    corvel::widgets::Toast::setDelayedCall (nullptr);

    // Anything still alive now would carry this test's state into the next one.
    EXPECT_EQ (ui::KnobRegistry::installedCount(), 0) << "an editor outlived the test";
    // Opening the store adds one owner, so a count of 1 means nothing else still holds it.
    if (const auto store = ui::openSettingsFile ("Vantrel", "settings"))
        EXPECT_EQ (store.use_count(), 1) << "a settings store outlived the test";
    ui::Editor::setDisplayAreasForTesting ({});

    ui::tokens() = savedPalette;
    corvel::Theme::current().replace (corvel::Theme (savedTheme));
    corvel::paint::lightSource() = savedLight;

    for (const auto* variable : isolatedVariables)
    {
        if (const auto it = savedEnvironment.find (variable); it != savedEnvironment.end())
            setenv (variable, it->second.toRawUTF8(), 1);
        else
            unsetenv (variable);
    }
    // Deleted last, once no variable points into the folder.
    folder.getFile().deleteRecursively();
}

VantrelAudioProcessor& EditorRig::processor()
{
    // Made on first use, then the same processor is returned until TearDown resets it.
    if (ownProcessor == nullptr)
        ownProcessor = std::make_unique<VantrelAudioProcessor>();
    return *ownProcessor;
}

std::unique_ptr<ui::Editor> EditorRig::openEditor() { return std::make_unique<ui::Editor> (processor()); }

juce::File EditorRig::settingsFile() const { return ui::SettingsStore::settingsFileLocation(); }

void EditorRig::writeSettings (const std::map<juce::String, juce::String>& values) const
{
    // One VALUE element per key under a PROPERTIES root, in the map's sorted key order.
    juce::XmlElement root ("PROPERTIES");
    for (const auto& [key, value] : values)
    {
        auto* element = root.createNewChildElement ("VALUE");
        element->setAttribute ("name", key);
        element->setAttribute ("val", value);
    }
    const auto file = settingsFile();
    // ASSERT in a void helper returns only from this helper; the calling test keeps running.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (root.writeTo (file));
}

juce::String EditorRig::storedSetting (const juce::String& key) const
{
    // Null when the file is missing or unreadable, which gives an empty result.
    const auto xml = juce::parseXML (settingsFile());
    if (xml == nullptr)
        return {};
    for (auto* element : xml->getChildWithTagNameIterator ("VALUE"))
        if (element->getStringAttribute ("name") == key)
            return element->getStringAttribute ("val");
    return {};
}

//==============================================================================
EditorWindow::EditorWindow (ui::Editor& e, juce::Point<int> topLeft, Frame frame) : editor (e)
{
    // Also makes X errors non-fatal: without a window manager the server lacks atoms the
    // framework asks for.
    widgets_test::XInput::get();
    if (frame == inHostWindow)
    {
        host = std::make_unique<juce::DocumentWindow> ("Vantrel", juce::Colours::black, 0);
        host->setUsingNativeTitleBar (false);
        // Not owned, so the editor outlives the window; the second argument resizes the window to
        // fit the editor.
        host->setContentNonOwned (&editor, true);
    }
    window().setTopLeftPosition (topLeft);
    if (host == nullptr)
        editor.addToDesktop (0);
    window().setVisible (true);
    window().toFront (true);
    widgets_test::pumpUntil ([this] { return isFocused(); });
    // Let the server map the window and settle focus before input is injected.
    widgets_test::pumpMessages (150);
    editor.getWorkspace().focusActivePage();
}

EditorWindow::~EditorWindow()
{
    // Content is detached before the window is destroyed, because the window does not own the
    // editor.
    if (host != nullptr)
        host->clearContentComponent();
    host.reset();
    editor.removeFromDesktop();
    widgets_test::pumpMessages (20);
}

juce::Component& EditorWindow::window() { return host != nullptr ? static_cast<juce::Component&> (*host) : editor; }

bool EditorWindow::isFocused() const
{
    // All three must hold: a peer, a showing editor, and focus on that peer.
    auto* peer = editor.getPeer();
    return peer != nullptr && editor.isShowing() && peer->isFocused();
}
} // namespace vantrel::test
