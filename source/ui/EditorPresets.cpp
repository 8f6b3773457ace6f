// The editor's preset operations: stepping through and loading presets, saving the sound as a user
// preset, the unsaved-changes question before every replacement, the header's preset menus and
// the header's name and counter.

#include "ui/Editor.h"

#include "processor/PluginProcessor.h"
#include "processor/PresetIdentity.h"
#include "ui/PresetFile.h"
#include "ui/settings/SettingsStore.h"

#include "corvel/widgets/ConfirmDialog.h"
#include "corvel/widgets/MenuFrom.h"
#include "corvel/widgets/NamePromptDialog.h"

namespace vantrel::ui
{
namespace
{
const juce::String initPresetFile { "init_clean.xml" };
} // namespace

// Positions count from 1 over the flattened manifest, which is rebuilt on every call. With 12
// entries, position 12 gives entries[11], while 0 or 13 gives nullptr. Callers therefore need no
// bounds check of their own.
const vantrel::PresetEntry* Editor::factoryEntryAt (int position) const
{
    const auto entries = flattenPresetManifest (manifest);
    return position >= 1 && position <= (int) entries.size() ? entries[(size_t) (position - 1)] : nullptr;
}

// stepPreset clamps its target to this count, and the header shows it as the counter's total.
int Editor::factoryPresetCount() const { return countManifestPresets (manifest); }

// With no settings file the warning is always shown. A missing key reads as false, so it is also
// shown.
bool Editor::unsavedChangesWarningSuppressed() const
{
    return settingsFile != nullptr && settingsFile->getBool ("suppressUnsavedChangesWarning", false);
}

void Editor::refreshPresetDisplay()
{
    // The total is held to at least 1, so an empty manifest still shows a counter with a total of
    // one.
    header.setPresetCounter (factoryPresetPosition, juce::jmax (1, factoryPresetCount()));

    // The name editor shows the stored name while it is open; the mark comes back once it closes.
    if (renamingPreset)
        return;
    // The processor's name wins. Only when it is empty does the header fall back to the manifest
    // entry at the counter's position, which is how an unavailable entry chosen by stepping still
    // shows its name.
    auto name = processor.getPresetName();
    if (name.isEmpty())
        if (const auto* entry = factoryEntryAt (factoryPresetPosition))
            name = entry->displayName;
    // The mark needs both a dirty state and a name, so an empty name never turns into a lone " *".
    if (processor.stateDirty.load() && name.isNotEmpty())
        name += " *";
    header.setPresetName (name);
}

// Moves the counter to the first entry whose xml matches, counting from 1 as factoryEntryAt does.
// If nothing matches, the counter keeps its old position.
void Editor::selectFactoryPreset (const juce::String& xml)
{
    int position = 0;
    for (const auto* entry : flattenPresetManifest (manifest))
    {
        ++position;
        if (entry->xml == xml)
        {
            factoryPresetPosition = position;
            return;
        }
    }
}

// An absolute path that cannot be read as a preset falls through to the manifest lookup with the
// whole path as the key. The result is an empty string when neither lookup finds it.
juce::String Editor::presetDisplayNameFor (const juce::String& id) const
{
    // Only an absolute path names a file: a bare factory name must never resolve against the
    // working directory.
    if (juce::File::isAbsolutePath (id))
        if (const auto xml = readPresetFile (juce::File (id)))
            return presetFileDisplayName (juce::File (id), xml.get());
    if (const auto* entry = findManifestPreset (manifest, id))
        return entry->displayName;
    return {};
}

void Editor::presetLoaded()
{
    // This is the shared tail of every successful load. The presenter learns the new source key
    // first, then the header is redrawn from the processor's new identity.
    presenter.setCurrentPresetKey (processor.getPresetSource());
    refreshPresetDisplay();
}

void Editor::stepPreset (int target)
{
    const auto count = factoryPresetCount();
    if (count == 0)
        return;
    // Steps clamp rather than wrap. With 20 presets, a target of 0 gives 1 and a target of 25
    // gives 20.
    const auto position = juce::jlimit (1, count, target);
    juce::Component::SafePointer<Editor> safe (this);
    // The load may run later, after the unsaved-changes question is answered. The SafePointer
    // drops it if the editor has been deleted by then.
    requestPresetReplacement ([safe, position]
    {
        if (safe != nullptr)
            safe->loadPresetByIndex (position);
    });
}

void Editor::loadPresetByIndex (int position)
{
    const auto* entry = factoryEntryAt (position);
    if (entry == nullptr)
        return;

    // An entry's file is loaded only when the manifest marks it available. If loading or applying
    // fails, a toast is shown and the counter and identity stay as they were.
    if (entry->available)
    {
        const auto xml = loadFactoryPresetXml (entry->xml);
        if (xml == nullptr || ! processor.loadPresetFromXml (*xml, processor.patternLock.load()))
        {
            showToast ("Preset file unavailable", corvel::widgets::Toast::warning);
            return;
        }
        factoryPresetPosition = position;
        // The identity is set only after a successful load. Its key comes from the entry's xml
        // name, not from its display name.
        processor.setPresetIdentity (entry->displayName, factoryPresetKey (entry->xml));
    }
    else
    {
        // The counter and the manifest's name move; the sound stays as it is.
        factoryPresetPosition = position;
        // Clearing the identity empties the processor's name, so refreshPresetDisplay falls back
        // to this entry's manifest name.
        processor.setPresetIdentity ({}, {});
    }
    presetLoaded();
}

// Loads a user preset file without moving the factory counter. It returns false after a toast when
// the file cannot be read or the processor refuses it. The display name comes from the file
// through presetFileDisplayName.
bool Editor::loadUserPresetFile (const juce::File& file)
{
    const auto xml = readPresetFile (file);
    if (xml == nullptr || ! processor.loadPresetFromXml (*xml, processor.patternLock.load()))
    {
        showToast ("Could not read preset file", corvel::widgets::Toast::warning);
        return false;
    }
    processor.setPresetIdentity (presetFileDisplayName (file, xml.get()), userPresetKey (file));
    presetLoaded();
    return true;
}

void Editor::loadPresetByXmlFile (const juce::String& id)
{
    // Only an absolute path to an existing file is loaded as a user preset. Anything else,
    // including an absolute path whose file is gone, is looked up as a factory xml name.
    if (juce::File::isAbsolutePath (id) && juce::File (id).exists())
    {
        if (! loadUserPresetFile (juce::File (id)))
            return;
    }
    else
    {
        const auto xml = loadFactoryPresetXml (id);
        if (xml == nullptr || ! processor.loadPresetFromXml (*xml, processor.patternLock.load()))
        {
            showToast ("Preset file unavailable", corvel::widgets::Toast::warning);
            return;
        }
        processor.setPresetIdentity (presetDisplayNameFor (id), factoryPresetKey (id));
        selectFactoryPreset (id);
        presetLoaded();
    }
    // Every failure path returns above, so the quick picker closes only after a successful load.
    if (quickPicker->isOpen())
        quickPicker->close();
}

void Editor::confirmLoadInitPreset()
{
    juce::Component::SafePointer<Editor> safe (this);
    const auto load = [safe]
    {
        if (safe != nullptr)
            safe->loadInitPreset();
    };
    // The dirty flag is refreshed before it decides the path. When the state is dirty, the
    // unsaved-changes question alone serves as the confirmation, so the user is not asked twice.
    processor.recheckDirtyState();
    if (processor.stateDirty.load())
    {
        requestPresetReplacement (load);
        return;
    }

    corvel::widgets::ConfirmDialog::Config config;
    config.title = "Load init preset?";
    config.message = "This replaces the current preset and starts a fresh undo history.";
    config.confirmText = "Load Init";
    config.cancelText = "Cancel";
    config.tone = 1;
    // Even after this confirmation the load still goes through requestPresetReplacement. That call
    // rechecks the dirty state at the moment the user confirms.
    corvel::widgets::ConfirmDialog::show (content, std::move (config), [safe, load]
    {
        if (safe != nullptr)
            safe->requestPresetReplacement (load);
    }, {});
}

void Editor::loadInitPreset()
{
    // Under pattern lock, the init file goes through the generic loader with the lock set.
    // Otherwise the processor's own init load is used. Both paths move the counter to the init
    // entry.
    if (processor.patternLock.load())
    {
        const auto xml = loadFactoryPresetXml (initPresetFile);
        if (xml == nullptr || ! processor.loadPresetFromXml (*xml, true))
        {
            showToast ("Preset file unavailable", corvel::widgets::Toast::warning);
            return;
        }
        processor.setPresetIdentity (presetDisplayNameFor (initPresetFile), factoryPresetKey (initPresetFile));
    }
    else if (! processor.loadInitPreset())
    {
        showToast ("Preset file unavailable", corvel::widgets::Toast::warning);
        return;
    }
    selectFactoryPreset (initPresetFile);
    presetLoaded();
}

void Editor::loadPresetFromFile()
{
    const auto folder = editorSession.userPresetFolder();
    // The folder is created first so that the chooser opens inside it.
    if (! folder.isDirectory())
        folder.createDirectory();

    // The chooser is kept in a member, so it lives on while the asynchronous dialog is open.
    fileChooser = std::make_unique<juce::FileChooser> ("Load Vantrel preset", folder, "*.xml");
    juce::Component::SafePointer<Editor> safe (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe] (const juce::FileChooser& chooser)
                              {
                                  if (safe == nullptr)
                                      return;
                                  const auto file = chooser.getResult();
                                  // A cancelled chooser yields a default File, and nothing is
                                  // loaded.
                                  if (file != juce::File())
                                      safe->loadUserPresetFile (file);
                              });
}

void Editor::presetSaved()
{
    presenter.setCurrentPresetKey (processor.getPresetSource());
    // The rescan and the catalogue refresh make a newly written file show up in the preset lists.
    presenter.rescanUserPresets();
    browseView->refreshCatalogue();
    refreshPresetDisplay();
}

juce::String Editor::presetNameToSave() const
{
    const auto name = processor.getPresetName();
    // "untitled" is used whenever the processor holds no name.
    return name.isNotEmpty() ? name : juce::String ("untitled");
}

void Editor::saveCurrentPreset (bool askForName)
{
    const auto name = presetNameToSave();
    juce::Component::SafePointer<Editor> safe (this);
    const auto save = [safe, askForName] (const juce::String& chosen)
    {
        if (safe != nullptr)
            safe->savePresetAskingBeforeReplacing (chosen, ! askForName, {});
    };
    if (askForName)
        promptForPresetName (name, save);
    else
        save (name);
}

void Editor::savePresetAsThen (std::function<void()> action)
{
    const auto name = presetNameToSave();
    juce::Component::SafePointer<Editor> safe (this);
    // The pending action runs only after a save that succeeds. Cancelling the name prompt or a
    // failed save leaves it unrun, so the sound is not replaced.
    promptForPresetName (name, [safe, action = std::move (action)] (const juce::String& chosen)
    {
        if (safe == nullptr)
            return;
        safe->savePresetAskingBeforeReplacing (chosen, false, [safe, action] (const juce::String& savedAs)
        {
            safe->showToast ("Preset saved: " + savedAs, corvel::widgets::Toast::success);
            if (action)
                action();
        });
    });
}

void Editor::savePresetAskingBeforeReplacing (const juce::String& name, bool savingTheCurrentPreset,
                                              std::function<void (const juce::String&)> afterSave)
{
    juce::Component::SafePointer<Editor> safe (this);
    editorSession.saveAskingBeforeReplacing (name, savingTheCurrentPreset,
                                             [safe, afterSave] (const juce::Result& result, const juce::String& savedAs)
                                             {
                                                 if (safe == nullptr)
                                                     return;
                                                 // On failure, neither presetSaved nor afterSave
                                                 // runs.
                                                 if (result.failed())
                                                 {
                                                     safe->showToast ("Could not save preset: " + result.getErrorMessage(),
                                                                      corvel::widgets::Toast::warning);
                                                     return;
                                                 }
                                                 safe->presetSaved();
                                                 if (afterSave)
                                                     afterSave (savedAs);
                                             });
}

void Editor::promptForPresetName (const juce::String& initialName, std::function<void (juce::String)> commit)
{
    corvel::widgets::NamePromptDialog::Config config;
    config.title = "Save preset";
    config.message = "Name your preset";
    config.initialText = initialName;
    config.confirmText = "Save";
    config.cancelText = "Cancel";
    config.accessibleTitle = "Save preset dialog";
    // The cancel handler is empty, so cancelling the prompt does nothing.
    corvel::widgets::NamePromptDialog::show (content, std::move (config), std::move (commit), {});
}

void Editor::requestPresetReplacement (std::function<void()> action)
{
    // Gate for every replacement of the sound. The action runs at once when the state is clean or
    // the warning is suppressed. Otherwise Discard runs it, Save As runs it only after a
    // successful save, and Cancel drops it.
    if (! action)
        return;
    processor.recheckDirtyState();
    if (! processor.stateDirty.load() || unsavedChangesWarningSuppressed())
    {
        action();
        return;
    }

    const auto name = processor.getPresetName();
    corvel::widgets::ConfirmDialog::Config config;
    config.title = "Unsaved changes";
    config.message = "Unsaved changes to \"" + (name.isNotEmpty() ? name : juce::String ("current preset")) + "\" will be lost.";
    config.confirmText = "Discard";
    config.secondaryText = "Save As";
    config.cancelText = "Cancel";
    config.tone = 1;
    config.checkboxText = "Don't show again";
    juce::Component::SafePointer<Editor> safe (this);
    // The suppression is stored only when the box is ticked at confirmation; leaving it unticked
    // changes nothing.
    config.onCheckboxConfirmed = [safe] (bool ticked)
    {
        if (safe != nullptr && ticked)
            safe->setSuppressUnsavedChangesWarning (true);
    };
    corvel::widgets::ConfirmDialog::show (content, std::move (config),
                                          [safe, action]
                                          {
                                              if (safe != nullptr)
                                                  action();
                                          },
                                          {},
                                          [safe, action]
                                          {
                                              if (safe != nullptr)
                                                  safe->savePresetAsThen (action);
                                          });
}

//==============================================================================
juce::PopupMenu Editor::buildCompareMenu()
{
    juce::Component::SafePointer<Editor> safe (this);
    // Each operation reports whether it changed the sound, and the header is refreshed only when
    // it did. Capturing returns false because it leaves the sound as it is.
    const auto run = [safe] (std::function<bool (EditorSession&)> operation)
    {
        return [safe, operation]
        {
            if (safe != nullptr && operation (safe->editorSession))
                safe->refreshPresetDisplay();
        };
    };

    juce::PopupMenu menu;
    menu.addItem ("Capture A", run ([] (EditorSession& s) { s.capture (true); return false; }));
    menu.addItem ("Capture B", run ([] (EditorSession& s) { s.capture (false); return false; }));
    // The Recall items stay disabled until their slot holds a snapshot. The Morph items also need
    // both slots.
    menu.addItem ("Recall A", editorSession.hasSnapshot (true), false, run ([] (EditorSession& s) { return s.recall (true); }));
    menu.addItem ("Recall B", editorSession.hasSnapshot (false), false, run ([] (EditorSession& s) { return s.recall (false); }));

    juce::PopupMenu morph;
    // Labels come from the amounts: 0.25 × 100 rounds to "25%".
    for (const auto amount : { 0.25f, 0.5f, 0.75f })
        morph.addItem (juce::String (juce::roundToInt (amount * 100.0f)) + "%", editorSession.canMorph(), false,
                       run ([amount] (EditorSession& s) { return s.morph (amount); }));
    menu.addSubMenu ("Morph A to B", morph);
    return menu;
}

juce::PopupMenu Editor::buildPresetActionsMenu()
{
    juce::Component::SafePointer<Editor> safe (this);
    const auto run = [safe] (std::function<void (Editor&)> operation)
    {
        return [safe, operation]
        {
            if (safe != nullptr)
                operation (*safe);
        };
    };

    juce::PopupMenu randomise;
    randomise.addSectionHeader ("Undoable changes");
    // Each mode string goes to EditorSession::randomise. "full" covers every group, and each
    // choice is applied as one undoable step.
    const std::pair<const char*, const char*> groups[] = {
        { "Oscillators", "osc" }, { "Filter", "filter" }, { "Drive", "drive" }, { "Movement", "movement" }, { "Full preset", "full" }
    };
    for (const auto& [label, mode] : groups)
        randomise.addItem (label, run ([mode = juce::String (mode)] (Editor& e)
        {
            if (e.editorSession.randomise (mode))
                e.refreshPresetDisplay();
        }));

    juce::PopupMenu menu;
    menu.addItem ("Browse presets", run ([] (Editor& e) { e.setOverlay (OverlayKind::browse); }));
    menu.addItem ("Rename preset", run ([] (Editor& e) { e.beginPresetRename(); }));
    menu.addItem ("Load init preset...", run ([] (Editor& e) { e.confirmLoadInitPreset(); }));
    menu.addSubMenu ("Randomise", randomise);
    menu.addSeparator();
    menu.addItem ("Save preset", run ([] (Editor& e) { e.saveCurrentPreset (false); }));
    menu.addItem ("Save preset as...", run ([] (Editor& e) { e.saveCurrentPreset (true); }));
    menu.addItem ("Load preset from file...", run ([safe] (Editor& e)
    {
        // Loading from a file asks the unsaved-changes question before the chooser opens. A Cancel
        // there never shows the chooser.
        e.requestPresetReplacement ([safe]
        {
            if (safe != nullptr)
                safe->loadPresetFromFile();
        });
    }));
    menu.addSeparator();
    menu.addItem ("Reveal user preset folder", run ([] (Editor& e)
    {
        // whenFolderNotOpened receives the folder, so the editor can react when the system could
        // not open it.
        e.editorSession.revealUserPresetFolder (e.whenFolderNotOpened (e.editorSession.userPresetFolder()));
    }));
    return menu;
}

void Editor::showCompareMenu (juce::Component& anchor)
{
    corvel::widgets::showMenuFrom (anchor, buildCompareMenu(), juce::PopupMenu::Options().withTargetComponent (&anchor));
}

void Editor::showPresetActionsMenu (juce::Component& anchor)
{
    // Drawn inside the editor rather than in a window of its own: a click on a menu window takes
    // the system's focus, and when the editor's window gets it back (later, as an event of its
    // own) it hands the keyboard to what it had before the menu, away from the name editor that
    // the chosen item has just opened. Within the editor the window keeps the focus throughout,
    // and the menu takes the editor's scale.
    corvel::widgets::showMenuFrom (anchor, buildPresetActionsMenu(),
                                   juce::PopupMenu::Options().withTargetComponent (&anchor).withParentComponent (&content));
}

void Editor::beginPresetRename()
{
    // The navigator edits the text it shows: it must not start from the unsaved mark.
    auto& navigator = header.getPresetNavigator();
    // The navigator is given the stored name without the mark. The flag stops refreshPresetDisplay
    // from putting the mark back while editing.
    header.setPresetName (processor.getPresetName());
    renamingPreset = true;
    navigator.beginPresetNameEdit();
    // If the navigator opened no name editor, the flag is dropped at once and the normal display,
    // mark included, comes back.
    if (navigator.getNameEditor() == nullptr)
    {
        renamingPreset = false;
        refreshPresetDisplay();
    }
}

void Editor::renameCurrentPreset (const juce::String& name)
{
    // The source key is taken before the rename. When a user file moves, the presenter is then
    // told the old and new ids, but only when the key changed and the old one was a user key.
    const auto before = processor.getPresetSource();
    juce::Component::SafePointer<Editor> safe (this);
    editorSession.renameCurrentPreset (name, [safe, before] (const juce::Result& result, const juce::String&)
    {
        if (safe == nullptr)
            return;
        if (result.failed())
            safe->showToast ("Could not rename preset: " + result.getErrorMessage(), corvel::widgets::Toast::warning);
        else if (const auto after = safe->processor.getPresetSource(); after != before && isUserPresetKey (before))
            safe->presenter.presetMoved (presetIdFromKey (before), presetIdFromKey (after));
        // presetSaved runs after a failure too, so the header and lists always match what is on
        // disk.
        safe->presetSaved();
    });
    // The header is refreshed straight away, because the callback may come much later, after a
    // Replace question.
    refreshPresetDisplay();
}
} // namespace vantrel::ui
