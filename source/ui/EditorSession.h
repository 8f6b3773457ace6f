#pragma once

class VantrelAudioProcessor;

namespace vantrel::ui
{
/** The editor's work on the whole sound: undo and redo through the processor's undo manager. */
class EditorSession
{
public:
    explicit EditorSession (VantrelAudioProcessor& processor);

    /** True when there was something to undo (or redo) and it was done. */
    bool undo();
    bool redo();

private:
    VantrelAudioProcessor& processor;
};
} // namespace vantrel::ui
