// The plain XML writer that states are saved with: byte for byte what the framework writes of
// tree.createXml() on one line (every kind of character, binary data, later versions' parts), the
// saved state block exactly copyXmlToBinary's, and writing it takes no lock (the framework's
// XmlElement takes the process-wide string pool's for every attribute, the lock the editor takes
// for every colour it paints).

#include <gtest/gtest.h>

#include "processor/PlainXmlWriter.h"
#include "processor/PluginProcessor.h"
#include "processor/StateFormat.h"

#include "common/CountingLocks.h"

#include <string>

namespace
{
std::string plainText (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    vantrel::state::writePlainXml (tree, out);
    return out.toString().toStdString();
}

std::string frameworkText (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.createXml()->writeTo (out, juce::XmlElement::TextFormat().singleLine());
    return out.toString().toStdString();
}

juce::ValueTree stateTreeOf (VantrelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return vantrel::state::treeFromStateBlock (block.getData(), (int) block.getSize());
}
} // namespace

TEST (PlainXmlWriter, WritesWhatTheFrameworkWritesByteForByte)
{
    VantrelAudioProcessor processor;
    processor.setMacroSlotRecords ({ { { "<BITE> & \"bark\" 'x'", "drive", 0.5f }, { "它 ünï \\ {}|~", "filterCutoff", -0.75f },
                                       { "", "", 0.0f }, { "tab\tnew\nline\rcr\x01", "noiseLevel", 1.0f } } });
    processor.setPresetIdentity ("Growl!?$#@[]*%=+,;:()", "user:folder/Growl.xml");

    auto later = stateTreeOf (processor);
    juce::ValueTree future ("FUTURE");
    future.setProperty ("count", 3, nullptr);
    future.setProperty ("ratio", 0.125, nullptr);
    future.setProperty ("flag", true, nullptr);
    const char bytes[] = { 0, 1, 2, 'a', '\xff' };
    future.setProperty ("blob", juce::var (juce::MemoryBlock (bytes, sizeof (bytes))), nullptr);
    future.appendChild (juce::ValueTree ("EMPTY"), nullptr);
    later.appendChild (future, nullptr);

    VantrelAudioProcessor fresh;
    for (const auto& tree : { stateTreeOf (fresh), stateTreeOf (processor), later, juce::ValueTree ("A") })
    {
        SCOPED_TRACE (tree.getType().toString().toStdString() + " with " + std::to_string (tree.getNumChildren()) + " children");
        EXPECT_EQ (plainText (tree), frameworkText (tree));
    }

    // The whole saved block too, as the framework's copyXmlToBinary makes it.
    juce::MemoryBlock ours, theirs;
    vantrel::state::writeStateBlock (later, ours);
    juce::AudioProcessor::copyXmlToBinary (*later.createXml(), theirs);
    EXPECT_TRUE (ours == theirs);
}

TEST (PlainXmlWriter, SavingAStateTakesNoLockWhereTheFrameworksXmlTakesTheStringPools)
{
    VantrelAudioProcessor processor;
    const auto tree = stateTreeOf (processor);
    long plainLocks = 0, frameworkLocks = 0;
    {
        counting_locks::Scope counting;
        juce::MemoryBlock block;
        vantrel::state::writeStateBlock (tree, block);
        plainLocks = counting.count();
    }
    {
        counting_locks::Scope counting;
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
        frameworkLocks = counting.count();
    }
    EXPECT_EQ (plainLocks, 0);
    EXPECT_GT (frameworkLocks, 100) << "the counter sees the string pool's lock";
}
