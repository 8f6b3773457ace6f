#pragma once

// Helpers shared by the state, preset and fuzz tests of the processor.

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/PluginProcessor.h"
#include "processor/StateFormat.h"

#include <vector>

namespace statetest
{
/** XML text in the framework's state block (magic, length, text, terminating zero). */
inline juce::MemoryBlock wrapStateText (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (xmlText.getNumBytesAsUTF8()));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::MemoryBlock stateOf (VantrelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline std::unique_ptr<juce::XmlElement> stateXmlOf (VantrelAudioProcessor& p)
{
    const auto block = stateOf (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

inline bool restore (VantrelAudioProcessor& p, const juce::MemoryBlock& block)
{
    return p.restoreStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline float plain (VantrelAudioProcessor& p, const juce::String& id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

/** A user edit: one gesture that the host and the undo manager see. */
inline void edit (VantrelAudioProcessor& p, const juce::String& id, float plainValue)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

/** One short block, as a host plays them between its other calls. */
inline void playBlock (VantrelAudioProcessor& p)
{
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

/** Everything a state carries, compared without writing any XML. */
struct Fingerprint
{
    std::vector<float> raw;
    std::vector<float> parameterValues; // what the parameter objects (the host's view) say
    vantrel::state::PatternRecord pattern;
    vantrel::state::MacroSlotRecords slots;
    vantrel::state::MidiLearnRecord learn;
    juce::String name, source;
    int activeView = 0, canvasDisclosure = 0;
    bool dirty = false;

    bool operator== (const Fingerprint& o) const
    {
        return raw == o.raw && parameterValues == o.parameterValues && pattern == o.pattern && slots == o.slots
               && learn == o.learn && name == o.name && source == o.source && activeView == o.activeView
               && canvasDisclosure == o.canvasDisclosure && dirty == o.dirty;
    }
};

/** By default the values as a state stores them (snapped): the same sound whatever ulp a
    conversion left. Exact takes them bit for bit (the host's view as its normalised values), for
    checks that nothing changed at all. */
inline Fingerprint fingerprintOf (VantrelAudioProcessor& p, bool exact = false)
{
    Fingerprint f;
    for (size_t i = 0; i < p.parameterList.size(); ++i)
    {
        auto* parameter = p.parameterList[i];
        const float raw = p.rawValues[i]->load();
        f.raw.push_back (exact ? raw : vantrel::state::snapParameterValue (raw, *parameter));
        f.parameterValues.push_back (exact ? parameter->getValue()
                                           : vantrel::state::snapParameterValue (parameter->convertFrom0to1 (parameter->getValue()), *parameter));
    }
    f.pattern = p.getPatternRecord();
    f.slots = p.getMacroSlotRecords();
    f.learn = p.getMidiLearnRecord();
    f.name = p.getPresetName();
    f.source = p.getPresetSource();
    f.activeView = p.activeView.load();
    f.canvasDisclosure = p.canvasDisclosure;
    f.dirty = p.stateDirty.load();
    return f;
}

/** Collects the framework logger's lines while it lives. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::Logger* previous;
};
} // namespace statetest
