#pragma once

#include "targets/clap/ClapAbi.h"

namespace vantrel::clap
{
/** Vantrel's own plug-in extension for automated hosts: performs on a parameter exactly what the
    editor does when the user drags a control (begin gesture, set the value, end gesture), so a
    test host can check that the plug-in's own edits reach it as gesture and value events without
    driving the editor's window. It changes nothing a user could not change in the editor. */
constexpr const char* extEditorGesture = "audio.corvel.vantrel.editor-gesture";

struct PluginEditorGesture
{
    /** [main-thread] Returns false for an unknown parameter id. */
    bool (*perform) (const Plugin* plugin, ClapId paramId, double plainValue);
};
} // namespace vantrel::clap
