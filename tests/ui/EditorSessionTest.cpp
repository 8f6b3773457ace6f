// The editor session on a real processor: compare snapshots, morph, randomise, their undo steps,
// file names, the theme template and folder reveals.

#include "ui/rig/EditorRig.h"
#include "ui/rig/Lookup.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"

#include <map>
#include <set>

namespace vantrel::test
{
namespace
{
// The 27 parameters a full randomise may touch. The tests below fail if any other parameter
// changes, expect a full randomise to open exactly one gesture per entry, and snapshot these
// values before a randomise or morph to check that one undo restores them all.
const std::set<juce::String> randomised { "osc1Wave", "osc2Wave", "osc1DcwDepth", "osc2DcwDepth", "osc2Detune",
                                          "reeseBeat", "reeseSpread", "pdMorphAmount", "filterModel", "filterCutoff",
                                          "filterReso", "filterEnvAmount", "driveMode", "drive", "driveMix",
                                          "feedbackAmount", "feedbackTone", "lfo1Shape", "lfo1Rate", "lfo1Depth",
                                          "mod2Target1Depth", "mod3Target1Depth", "mod4Target1Depth", "mod5Target1Depth",
                                          "mod6Target1Depth", "mod7Target1Depth", "mod8Target1Depth" };

// Reads the value in the parameter's own units from its raw atomic, not the normalised 0..1 value;
// the id must name a parameter of the tree.
float plain (VantrelAudioProcessor& processor, const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

// Takes a value in the parameter's own units and converts it to 0..1 before sending it through
// setValueNotifyingHost, so listeners see an ordinary edit.
void setPlain (VantrelAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Identifiers whose value differs between two parameter states. */
std::set<juce::String> changedIds (const juce::ValueTree& before, const juce::ValueTree& after)
{
    std::set<juce::String> changed;
    // Walks the children of the later state, each a parameter node with id and value properties.
    // An id missing from the earlier state reads there as a void value and so counts as changed;
    // ids found only in the earlier state are never reported.
    for (const auto& node : after)
    {
        const auto id = node.getProperty ("id").toString();
        if (before.getChildWithProperty ("id", id).getProperty ("value") != node.getProperty ("value"))
            changed.insert (id);
    }
    return changed;
}

// Ctrl+Z as the editor's keyPressed receives it; each press is expected to take back exactly one
// undo step.
const juce::KeyPress undoKey ('z', juce::ModifierKeys::ctrlModifier, 0);
} // namespace

TEST_F (EditorRig, CompareSnapshotsRecallAndMorphInEachParametersUnits)
{
    auto editor = openEditor();
    auto& session = editor->getEditorSession();
    // With nothing captured yet, both snapshots hold this state, so the recalls and the morph must
    // leave every parameter as it was.
    const auto opening = processor().apvts.copyState();

    // Both snapshots hold the opening sound: every item is there and leaves it as it was.
    for (const auto* item : { "Recall A", "Recall B", "50%" })
    {
        ASSERT_TRUE (runMenuItem (editor->buildCompareMenu(), item)) << item;
        for (const auto& id : changedIds (opening, processor().apvts.copyState()))
            ADD_FAILURE() << item << " changed " << id;
    }

    // A will hold a cutoff of 1000 and B one of 5000.
    setPlain (processor(), "filterCutoff", 1000.0f);
    ASSERT_TRUE (runMenuItem (editor->buildCompareMenu(), "Capture A"));
    setPlain (processor(), "filterCutoff", 5000.0f);
    ASSERT_TRUE (runMenuItem (editor->buildCompareMenu(), "Capture B"));
    // Made after both captures, so it sees only the morph's gestures; balanced means each begun
    // gesture was ended.
    widgets_test::GestureRecorder recorder (processor());
    // Interpolated in the parameter's own units: 1000 + 0.25 × (5000 − 1000) = 2000.
    ASSERT_TRUE (runMenuItem (editor->buildCompareMenu(), "25%"));
    EXPECT_NEAR (plain (processor(), "filterCutoff"), 2000.0f, 0.5f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();

    ASSERT_TRUE (runMenuItem (editor->buildCompareMenu(), "Recall A"));
    EXPECT_NEAR (plain (processor(), "filterCutoff"), 1000.0f, 0.5f);
    // The direct recall of B, recall(false), must replace the processor's whole state exactly
    // once, so the counter goes up by one.
    const auto replacements = processor().getStateReplacementCount();
    ASSERT_TRUE (session.recall (false));
    EXPECT_NEAR (plain (processor(), "filterCutoff"), 5000.0f, 0.5f);
    EXPECT_EQ (processor().getStateReplacementCount(), replacements + 1);
}

TEST_F (EditorRig, RandomiseChangesOnlyItsParametersEachInOneGesture)
{
    auto editor = openEditor();
    auto& session = editor->getEditorSession();

    auto before = processor().apvts.copyState();
    // An unknown group name is refused with false and must leave every parameter untouched.
    EXPECT_FALSE (session.randomise ("x"));
    EXPECT_TRUE (changedIds (before, processor().apvts.copyState()).empty());

    // Started after the refused call, so its counts belong to the full randomise alone: one begun
    // gesture for each of the 27 parameters, all of them ended.
    widgets_test::GestureRecorder recorder (processor());
    ASSERT_TRUE (session.randomise ("full"));
    // A random value may equal the old one, so only the subset rule is checked here, not that all
    // 27 moved.
    for (const auto& id : changedIds (before, processor().apvts.copyState()))
        EXPECT_EQ (randomised.count (id), 1u) << id << " changed";
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    EXPECT_EQ (recorder.begins, (int) randomised.size());

    // Every group through its menu item: each keeps within the 27.
    for (const auto* item : { "Oscillators", "Filter", "Drive", "Movement", "Full preset" })
    {
        // Taken again for each item, so each menu item's changes are judged alone; each must
        // change something and nothing outside the set.
        before = processor().apvts.copyState();
        ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), item)) << item;
        const auto changed = changedIds (before, processor().apvts.copyState());
        EXPECT_FALSE (changed.empty()) << item;
        for (const auto& id : changed)
            EXPECT_EQ (randomised.count (id), 1u) << item << ": " << id;
    }
}

TEST_F (EditorRig, RandomiseKeepsEveryValueInItsRowsRangeAndReachesBothEnds)
{
    // Each group's continuous values, their low and high ends; a choice ranges over all its choices.
    struct Row
    {
        const char* group;
        const char* id;
        float low, high;
    };
    // Over 300 rounds, each value must stay within its row, give or take 1e-4 of the span, and
    // come within 5% of the span of each end. For filterCutoff the span is 11880, so some round
    // must land at or below 714 and some at or above 11406.
    const Row rows[] = {
        { "osc", "osc1DcwDepth", 0.0f, 0.9f },        { "osc", "osc2DcwDepth", 0.0f, 0.9f },
        { "osc", "osc2Detune", -18.0f, 18.0f },       { "osc", "reeseBeat", 0.0f, 8.0f },
        { "osc", "reeseSpread", 0.0f, 0.65f },        { "osc", "pdMorphAmount", 0.0f, 0.6f },
        { "filter", "filterCutoff", 120.0f, 12000.0f }, { "filter", "filterReso", 0.0f, 0.72f },
        { "filter", "filterEnvAmount", -18.0f, 32.0f }, { "drive", "drive", 0.0f, 18.0f },
        { "drive", "driveMix", 0.45f, 1.0f },         { "drive", "feedbackAmount", 0.0f, 0.35f },
        { "drive", "feedbackTone", 180.0f, 9000.0f }, { "movement", "lfo1Rate", 0.12f, 12.0f },
        { "movement", "lfo1Depth", 0.0f, 1.0f },
    };
    // A choice parameter's raw value is its choice index; over the rounds every index must come
    // up.
    const std::pair<const char*, const char*> choices[] = { { "osc", "osc1Wave" }, { "osc", "osc2Wave" }, { "filter", "filterModel" },
                                                            { "drive", "driveMode" }, { "movement", "lfo1Shape" } };
    // A session built on the processor alone, with no editor open.
    ui::EditorSession session (processor());
    constexpr int rounds = 300;

    for (const auto* group : { "osc", "filter", "drive", "movement" })
    {
        // Reset for each group, so one group's rounds cannot cover another group's ends.
        std::map<juce::String, juce::Range<float>> seen;
        std::map<juce::String, std::set<int>> picked;
        for (int round = 0; round < rounds; ++round)
        {
            ASSERT_TRUE (session.randomise (group));
            // The first value seen makes a zero-length range; later values widen it with
            // getUnionWith.
            const auto note = [&] (const juce::String& id)
            {
                const auto value = plain (processor(), id);
                const auto it = seen.find (id);
                seen[id] = it == seen.end() ? juce::Range<float> (value, value) : it->second.getUnionWith (value);
            };
            for (const auto& row : rows)
                if (juce::String (row.group) == group)
                    note (row.id);
            // The movement group also covers the first target depth of mod slots 2 to 8, checked
            // below against -0.5..0.5.
            if (juce::String (group) == "movement")
                for (int slot = 2; slot <= 8; ++slot)
                    note ("mod" + juce::String (slot) + "Target1Depth");
            for (const auto& [choiceGroup, id] : choices)
                if (juce::String (choiceGroup) == group)
                    picked[id].insert (juce::roundToInt (plain (processor(), id)));
        }

        const auto check = [&] (const juce::String& id, float low, float high)
        {
            const auto range = seen[id];
            const auto span = high - low, slack = span * 1.0e-4f;
            EXPECT_GE (range.getStart(), low - slack) << id;
            EXPECT_LE (range.getEnd(), high + slack) << id;
            EXPECT_LE (range.getStart(), low + 0.05f * span) << id << " never came near its low end";
            EXPECT_GE (range.getEnd(), high - 0.05f * span) << id << " never came near its high end";
        };
        for (const auto& row : rows)
            if (juce::String (row.group) == group)
                check (row.id, row.low, row.high);
        if (juce::String (group) == "movement")
            for (int slot = 2; slot <= 8; ++slot)
                check ("mod" + juce::String (slot) + "Target1Depth", -0.5f, 0.5f);
        for (const auto& [choiceGroup, id] : choices)
            if (juce::String (choiceGroup) == group)
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor().apvts.getParameter (id));
                ASSERT_NE (choice, nullptr) << id;
                EXPECT_EQ ((int) picked[id].size(), choice->choices.size()) << id << ": every choice comes up";
            }
    }
}

TEST_F (EditorRig, RandomiseAndMorphAreEachOneUndoStepAfterAnUnflushedDrag)
{
    struct Row
    {
        const char* name;
        std::function<void (ui::Editor&)> prepare, run;
    };
    // prepare sets up what the run needs; run is the single action that must become exactly one
    // undo step.
    const Row rows[] = {
        { "randomise", [] (ui::Editor&) {}, [] (ui::Editor& e) { ASSERT_TRUE (e.getEditorSession().randomise ("full")); } },
        { "morph",
          [this] (ui::Editor& e)
          {
              // capture(true) stores the current state as A; B then differs in cutoff and drive,
              // so a 50% morph has values to move.
              e.getEditorSession().capture (true);
              setPlain (processor(), "filterCutoff", 5000.0f);
              setPlain (processor(), "drive", 9.0f);
              e.getEditorSession().capture (false);
              // copyState flushes pending parameter values into the tree, so B's edits become undo
              // transactions now. beginNewTransaction then closes them, so neither joins the drag
              // or the morph.
              processor().apvts.copyState();
              processor().undoManager.beginNewTransaction();
          },
          [] (ui::Editor& e) { ASSERT_TRUE (e.getEditorSession().morph (0.5f)); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto editor = openEditor();
        // Cleared once the editor is open, so only prepare's closed transaction, the drag and the
        // run are on the history.
        processor().undoManager.clearUndoHistory();
        row.prepare (*editor);

        // A knob drag as the framework's attachment makes it; the parameter tree has not yet
        // handed it to the undo manager.
        auto& gain = *processor().apvts.getParameter ("outputGain");
        const auto gainBefore = gain.getValue();
        // Given an undo manager, the attachment starts a new transaction at beginGesture, as a
        // knob's attachment does. The value reaches the parameter but stays out of the tree until
        // the next flush.
        juce::ParameterAttachment drag (gain, [] (float) {}, &processor().undoManager);
        drag.beginGesture();
        drag.setValueAsPartOfGesture (gain.convertFrom0to1 (0.2f));
        drag.endGesture();

        // Covers both runs: the set holds cutoff and drive, the two values the morph moves.
        std::map<juce::String, float> beforeRun;
        for (const auto& id : randomised)
            beforeRun[id] = plain (processor(), id);
        row.run (*editor);

        // The first undo must restore every value the run changed while keeping the drag's 0.2. So
        // the run has to hand the pending drag over as its own step before recording itself.
        ASSERT_TRUE (editor->keyPressed (undoKey));
        for (const auto& [id, value] : beforeRun)
            EXPECT_NEAR (plain (processor(), id), value, std::abs (value) * 1.0e-5f + 1.0e-5f) << id;
        EXPECT_NEAR (gain.getValue(), 0.2f, 1.0e-6f) << "the drag went with it";

        // The drag is the next step back, on its own.
        ASSERT_TRUE (editor->keyPressed (undoKey));
        EXPECT_NEAR (gain.getValue(), gainBefore, 1.0e-6f);

        // An edit the parameter tree has not handed over yet is what Ctrl+Z takes back.
        drag.beginGesture();
        drag.setValueAsPartOfGesture (gain.convertFrom0to1 (0.7f));
        drag.endGesture();
        // Nothing has been flushed since endGesture, so the key itself must hand the drag over
        // before undoing it.
        ASSERT_TRUE (editor->keyPressed (undoKey));
        EXPECT_NEAR (gain.getValue(), gainBefore, 1.0e-6f);
    }
}

TEST_F (EditorRig, PresetFileNamesAreSanitised)
{
    // Whitespace is trimmed and /, :, * and ? become underscores. A blank name becomes preset, and
    // a leading dot becomes an underscore, so ../up gives _._up and a lone dot gives _.
    const std::pair<const char*, const char*> rows[] = {
        { "  My Bass/1: *grit*  ", "My Bass_1_ _grit_" }, { "   ", "preset" }, { "Bass-2.0_x", "Bass-2.0_x" },
        { "Wob?", "Wob_" }, { "../up", "_._up" }, { ".hidden", "_hidden" }, { " . ", "_" }, { "a.b", "a.b" },
    };
    for (const auto& [name, expected] : rows)
        EXPECT_EQ (ui::EditorSession::sanitiseFileName (name), expected) << name;
    // The two-byte letter is kept, while the three-byte character at the end becomes an
    // underscore.
    EXPECT_EQ (ui::EditorSession::sanitiseFileName (juce::String::fromUTF8 ("B\xc3\xa4ss \xe2\x98\x85")),
               juce::String::fromUTF8 ("B\xc3\xa4ss _"));
    // Cut to a byte length at a character boundary, without the space the cut leaves at the end.
    EXPECT_EQ (ui::EditorSession::sanitiseFileName (juce::String::fromUTF8 ("ab \xc3\xa4\xc3\xa4"), 6),
               juce::String::fromUTF8 ("ab \xc3\xa4"));
    // The input is 7 bytes: a, b, a space and two two-byte characters. A limit of 6 keeps one of
    // them (5 bytes); a limit of 4 fits none, leaving ab and a space, and that trailing space is
    // dropped.
    EXPECT_EQ (ui::EditorSession::sanitiseFileName (juce::String::fromUTF8 ("ab \xc3\xa4\xc3\xa4"), 4), "ab");
}

TEST_F (EditorRig, ThemeTemplateIsWrittenOnlyWhileTheFolderIsMissingAndFoldersAreRevealed)
{
    auto editor = openEditor();
    auto& session = editor->getEditorSession();
    const auto themes = configHome.getChildFile ("Vantrel").getChildFile ("Themes");
    const auto file = themes.getChildFile ("custom-theme-template.json");

    // The first call returns the folder it wrote into, and the template's \n line breaks are
    // stored as \r\n.
    EXPECT_EQ (session.writeThemeTemplate ("{\n  \"name\": \"mine\"\n}"), themes);
    EXPECT_EQ (file.loadFileAsString(), "{\r\n  \"name\": \"mine\"\r\n}");
    ASSERT_TRUE (file.deleteFile());
    // The folder exists now, so this call writes nothing even though the file is gone.
    session.writeThemeTemplate ("{}");
    EXPECT_FALSE (file.exists());

    juce::Array<juce::File> revealed;
    // Reveals are recorded here instead of shown. The function is reset right after, so the lambda
    // holding a local array does not outlive the test.
    ui::EditorSession::setRevealFunction ([&] (const juce::File& shown) { revealed.add (shown); });
    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Reveal user preset folder"));
    ui::EditorSession::setRevealFunction ({});
    const auto user = configHome.getChildFile ("Vantrel").getChildFile ("User");
    EXPECT_EQ (revealed, juce::Array<juce::File> { user });
    // Revealing the user preset folder creates it when missing.
    EXPECT_TRUE (user.isDirectory());
}
} // namespace vantrel::test
