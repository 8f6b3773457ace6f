#include "ui/EditorSession.h"

#include "processor/PluginProcessor.h"

namespace vantrel::ui
{
EditorSession::EditorSession (VantrelAudioProcessor& p) : processor (p) {}

bool EditorSession::undo() { return processor.undoManager.undo(); }

bool EditorSession::redo() { return processor.undoManager.redo(); }
} // namespace vantrel::ui
