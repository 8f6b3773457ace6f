// Importing theme documents through the editor: what each shape applies and stores, and that a
// failed import tells the user why and changes nothing (palette, widget theme, settings file).

#include "ui/Header.h"
#include "ui/SettingsPanel.h"
#include "ui/rig/EditorRig.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Oklab.h"
#include "ui/theme/PaletteGenerator.h"
#include "ui/theme/ThemeFiles.h"
#include "widgets/harness/Render.h"

#include "corvel/widgets/ScrubField.h"
#include "corvel/widgets/ThemeJson.h"
#include "corvel/widgets/Toast.h"

#include <sys/stat.h>

namespace vantrel::test
{
namespace
{
using namespace ui::theme;
using corvel::widgets::Toast;

struct ShownToast
{
    juce::String text;
    Toast::Tone tone;
    int durationMs;
};

// The toasts the editor shows, taken off it (so none is left waiting for its timer).
std::vector<ShownToast> takeToasts (ui::Editor& editor)
{
    std::vector<ShownToast> shown;
    for (auto* child : editor.getContent().getChildren())
        if (auto* toast = dynamic_cast<Toast*> (child))
            shown.push_back ({ toast->getText(), toast->getTone(), toast->getDurationMs() });
    for (int i = editor.getContent().getNumChildComponents(); --i >= 0;)
        if (auto* toast = dynamic_cast<Toast*> (editor.getContent().getChildComponent (i)))
            delete toast;
    return shown;
}

juce::String onlyToast (ui::Editor& editor, Toast::Tone tone)
{
    const auto shown = takeToasts (editor);
    if (shown.size() != 1)
        return "<" + juce::String ((int) shown.size()) + " toasts>";
    EXPECT_EQ (shown[0].tone, tone);
    EXPECT_EQ (shown[0].durationMs, 1600);
    return shown[0].text;
}

juce::String parsedText (const juce::String& json) { return juce::JSON::toString (juce::JSON::parse (json), true); }

const char* const blueAccent = R"({"schema":"vantrel.customTheme.v1","name":"Blue","accent":"#67AEFF"})";
} // namespace

class ThemeImport : public EditorRig
{
};

// Each row is one kind of refusal: not an object, unparseable text, a document of neither known
// form, a bad custom-theme accent, a token that fails the palette checks, and a bad widget-library
// role colour.
TEST_F (ThemeImport, AFailedImportTellsWhyAndChangesNothing)
{
    auto editor = openEditor();
    // The settings file must already hold text, so the later "unchanged" comparisons cannot pass
    // merely because two empty files are equal.
    const auto settingsBefore = settingsFile().loadFileAsString();
    ASSERT_TRUE (settingsBefore.isNotEmpty());
    // Palette and widget-theme colours are snapshotted so each refused row can be checked for
    // leaving both untouched.
    const auto paletteBefore = currentPalette().colours;
    const auto widgetBefore = corvel::Theme::current().colours;

    struct Row
    {
        const char* json;
        const char* message;
    };
    // Palette-check messages report the first failing check and, in brackets, how many checks
    // failed in all. Setting text.primary to 333333 fails five checks, the first being 1.19
    // contrast on bg.ground. Setting one token to another token's dark-row colour gives a
    // perceptual distance of exactly 0.000.
    const Row rows[] = {
        { "[1,2]", "Theme JSON must be an object." },
        { "not json", "Theme JSON could not be parsed." },
        { R"({"name":"x"})", "Theme JSON must use Vantrel token sections or Corvel theme roles." },
        { R"({"indicator":{"modulation":"FFFFFF"}})", "Theme JSON must use Vantrel token sections or Corvel theme roles." },
        { R"({"schema":"vantrel.customTheme.v1","accent":"#3A9AF"})", "Custom theme accent must be a #RRGGBB colour." },
        { R"({"text":{"primary":"333333"}})", "text.primary on bg.ground contrast 1.19 below 4.5 (5 issues)" },
        { R"({"source":{"dcwA":"3FB8D9"}})", "source.lfo and source.dcwA perceptual distance 0.000 below 0.030 (1 issue)" },
        { R"({"semantic":{"error":"C8F500"}})", "semantic.error and accent.primary perceptual distance 0.000 below 0.050 (1 issue)" },
        { R"({"schema":"corvel.theme.v3","colors":{"accent.primary":"#12"}})", "Theme colour accent.primary must be a #RRGGBB colour." },
    };
    for (const auto& row : rows)
    {
        // The second argument is the file name, which serves as the theme name when the document
        // gives none. Here it is never shown, because every row is refused.
        editor->applyImportedThemeJson (row.json, "x");
        EXPECT_EQ (onlyToast (*editor, Toast::warning), row.message) << row.json;
        EXPECT_EQ (settingsFile().loadFileAsString(), settingsBefore) << row.json;
        EXPECT_EQ (currentPalette().colours, paletteBefore) << row.json;
        EXPECT_EQ (corvel::Theme::current().colours, widgetBefore) << row.json;
        // The theme name stays "dark" after every refusal, so no row leaves the editor in a
        // half-applied custom state.
        EXPECT_EQ (editor->getThemeName(), "dark");
    }
}

// The first half checks refusals through the file path; the second half checks files that apply,
// what the toast says, and the text stored.
TEST_F (ThemeImport, ThemeFilesAreAppliedOnlyAsTheyRead)
{
    // Files whose lenient reading would apply something else than they describe (garbage read as
    // black, the dark palette for a file of no colours, the first of two documents) are refused,
    // and nothing changes; a byte-order mark is read past, and an accent whose palette would not
    // read is moved in lightness, with the user told.
    auto editor = openEditor();
    const auto settingsBefore = settingsFile().loadFileAsString();
    const auto paletteBefore = currentPalette().colours;
    const auto widgetBefore = corvel::Theme::current().colours;
    // The constant is held as a std::string so rows can append to it or repeat it, which builds
    // the trailing-text and two-document cases.
    const std::string blue (blueAccent);

    // Raw bytes are written rather than text, so a byte-order mark and concatenated documents
    // reach the importer exactly as given. The name becomes the file's base name, and so the
    // fallback theme name.
    const auto importBytes = [&] (const char* name, const std::string& bytes)
    {
        const auto file = home.getChildFile (juce::String (name) + ".json");
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        editor->importThemeFile (file);
    };

    // When several colours are bad, the message lists them, with at most two named and the rest
    // counted. Row five has four bad values (empty, the number 7, null, seven digits) and reads
    // "bg.ground, text.primary and 2 more". The names are not in document order: row four writes
    // accent first, yet bg.ground is named first.
    const std::pair<std::string, const char*> refused[] = {
        { R"({"schema":"vantrel.customTheme.v1","accent":"#GGHHII"})", "Custom theme accent must be a #RRGGBB colour." },
        { R"({"schema":"vantrel.customTheme.v1","accent":{"primary":"3a9afz"}})", "Custom theme accent must be a #RRGGBB colour." },
        { R"({"accent":{"primary":"#GGHHII"}})", "Theme colour accent.primary must be a #RRGGBB colour." },
        { R"({"accent":{"primary":"red"},"bg":{"ground":"#12345"}})", "Theme colours must be #RRGGBB: bg.ground, accent.primary" },
        { R"({"accent":{"primary":"#7FE0C4","live":""},"text":{"primary":7},"bg":{"ground":null},"source":{"lfo":"#1234567"}})",
          "Theme colours must be #RRGGBB: bg.ground, text.primary and 2 more" },
        { R"({"bg":{"ground2":"#101418"}})", "Section \"bg\" has no key \"ground2\": did you mean \"ground\"?" },
        { R"({"schema":"corvel.theme.v3","colors":{"surface.base":"#GGHHII"}})", "Theme colour surface.base must be a #RRGGBB colour." },
        { R"({"bgGround":"GGHHII","displayName":"Sunset"})", "Theme colour bgGround must be a #RRGGBB colour." },
        { blue + " and more", "Theme JSON could not be parsed." },
        { blue + blue, "Theme JSON could not be parsed." },
        { "A theme I like: blue on black.", "Theme JSON could not be parsed." },
        { "  \n", "Theme JSON could not be parsed." },
        { "[\"#67AEFF\"]", "Theme JSON must be an object." },
    };
    // The same four-way "nothing changed" check as in the table above, this time through
    // importThemeFile.
    for (const auto& [bytes, message] : refused)
    {
        importBytes ("Refused", bytes);
        EXPECT_EQ (onlyToast (*editor, Toast::warning), message) << bytes;
        EXPECT_EQ (settingsFile().loadFileAsString(), settingsBefore) << bytes;
        EXPECT_EQ (currentPalette().colours, paletteBefore) << bytes;
        EXPECT_EQ (corvel::Theme::current().colours, widgetBefore) << bytes;
        EXPECT_EQ (editor->getThemeName(), "dark") << bytes;
    }

    struct Applied
    {
        const char* name;
        std::string bytes;
        const char* message;
        juce::String stored;
        juce::uint32 accent;
    };
    // A byte-order mark is dropped but the trailing newline is stored. A too-dark accent is
    // applied lightened while the stored text keeps the accent as written: #3A9AFF becomes
    // #67aeff, and #000000 becomes #aeaeae.
    const Applied applied[] = {
        { "Blue", blue, "Theme applied: Blue", blueAccent, 0xff67aeff },
        { "Marked", "\xef\xbb\xbf" + blue + "\n", "Theme applied: Blue", blue + "\n", 0xff67aeff },
        { "Deep", R"({"schema":"vantrel.customTheme.v1","accent":"#3A9AFF"})", "Theme applied: Deep, accent lightened to #67aeff",
          R"({"schema":"vantrel.customTheme.v1","accent":"#3A9AFF"})", 0xff67aeff },
        { "Black", R"({"schema":"vantrel.customTheme.v1","accent":"#000000"})", "Theme applied: Black, accent lightened to #aeaeae",
          R"({"schema":"vantrel.customTheme.v1","accent":"#000000"})", 0xffaeaeae },
    };
    for (const auto& row : applied)
    {
        // Each row starts from the built-in dark theme, so no row's result depends on the one
        // before it.
        selectBuiltInTheme ("dark", true);
        importBytes (row.name, row.bytes);
        EXPECT_EQ (onlyToast (*editor, Toast::success), row.message);
        EXPECT_EQ (storedSetting ("themeName"), "custom") << row.name;
        EXPECT_EQ (storedSetting ("themeJson"), row.stored) << row.name;
        EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (row.accent)) << row.name;
        // The applied palette, lightened accent included, passes the same validatePalette check
        // that produces the refusal messages.
        EXPECT_TRUE (validatePalette (currentPalette()).ok) << row.name << ": " << validatePalette (currentPalette()).summary;
    }
}

// This covers oversized, unreadable and over-nested files, and the exact position of the nesting
// bound.
TEST_F (ThemeImport, ThemeFilesAreReadWithinBounds)
{
    auto editor = openEditor();
    const auto settingsBefore = settingsFile().loadFileAsString();

    const auto big = home.getChildFile ("big.json");
    // A 300 KiB name makes the file larger than the importer accepts, whatever its content.
    ASSERT_TRUE (big.replaceWithText ("{\"name\":\"" + juce::String::repeatedString ("x", 300 * 1024) + "\"}"));
    const auto pipe = home.getChildFile ("pipe.json");
    // A named pipe with no writer: a plain blocking read of it would wait forever, so the importer
    // must refuse it.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto deep = home.getChildFile ("deep.json");
    // 100000 nested arrays, far deeper than maxThemeJsonDepth.
    ASSERT_TRUE (deep.replaceWithText (juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000)));

    // /dev/zero never ends, so only a bounded read can refuse it.
    const std::pair<juce::File, const char*> rows[] = {
        { big, "Theme file is too large." },
        { pipe, "Theme file could not be read." },                    // must not block
        { juce::File ("/dev/zero"), "Theme file could not be read." },
        { deep, "Theme JSON could not be parsed." },                  // refused before any parser
    };
    for (const auto& [file, message] : rows)
    {
        editor->importThemeFile (file);
        EXPECT_EQ (onlyToast (*editor, Toast::warning), message) << file.getFullPathName();
    }
    EXPECT_EQ (settingsFile().loadFileAsString(), settingsBefore);

    // A file that does not exist produces no toast at all; the import is silently dropped.
    editor->importThemeFile (home.getChildFile ("gone.json"));
    EXPECT_TRUE (takeToasts (*editor).empty());

    // Nesting just within the bound is parsed (and, being no theme, refused by content).
    EXPECT_TRUE (themeTextProblem (juce::String::repeatedString ("[", maxThemeJsonDepth)).isEmpty());
    // One bracket past maxThemeJsonDepth is refused, so the depth count is exact at the boundary
    // and not approximate.
    EXPECT_EQ (themeTextProblem (juce::String::repeatedString ("[", maxThemeJsonDepth + 1)), "Theme JSON could not be parsed.");
    // Brackets inside a string are not counted, so a deep-looking string value is still accepted.
    // The next line shows single-quoted strings are recognised too.
    EXPECT_TRUE (themeTextProblem ("{\"a\":\"" + juce::String::repeatedString ("[", 100) + "\"}").isEmpty());
    EXPECT_TRUE (themeTextProblem ("{'a':'" + juce::String::repeatedString ("{", 100) + "'}").isEmpty());
    // A quote of the other kind inside a string does not hide what follows it.
    EXPECT_EQ (themeTextProblem ("['\"', " + juce::String::repeatedString ("[", 100) + "]"), "Theme JSON could not be parsed.");
}

// Each case writes one string literal with escapes and nests it to the depth bound and one past
// it. The depth check and the JSON parser must agree on where every string ends.
TEST_F (ThemeImport, TheDepthCheckEndsEveryStringWhereTheParserDoes)
{
    // Strings whose quotes and backslashes are escaped; each level of the document is
    // [string, [string, ... 0]]: a check that ends a string anywhere else hides brackets (or counts
    // ones inside a string), and a document past the bound reaches the recursive parser.
    struct Case
    {
        const char* literal;
        const char* value; // what the parser reads
    };
    const Case cases[] = {
        { R"("ab")", "ab" },               // no escape: the reference
        { R"("a\"b")", "a\"b" },          // an escaped double quote
        { R"('it\'s')", "it's" },          // an escaped single quote in a single-quoted string
        { R"("\\")", "\\" },              // only an escaped backslash
        { R"("x\\")", "x\\" },            // ends in an escaped backslash
        { R"('\\')", "\\" },
        { R"("[{\"}]")", "[{\"}]" },      // brackets and an escaped quote inside
    };
    // With depth 2 and literal "ab" this builds ["ab",["ab",0]]: one string and one nested level
    // per bracket, closed by a 0.
    const auto document = [] (const juce::String& literal, int depth)
    {
        return juce::String::repeatedString ("[" + literal + ",", depth) + "0" + juce::String::repeatedString ("]", depth);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.literal);
        // One past the bound is refused both by the bare check and by prepareThemeJson, so
        // preparing a document applies the same depth limit.
        const auto deep = document (c.literal, maxThemeJsonDepth + 1);
        EXPECT_EQ (themeTextProblem (deep), "Theme JSON could not be parsed.") << "past the bound";
        EXPECT_EQ (prepareThemeJson (deep).error, "Theme JSON could not be parsed.");

        const auto inside = document (c.literal, maxThemeJsonDepth);
        EXPECT_TRUE (themeTextProblem (inside).isEmpty()) << "just inside the bound";
        // The parser reads the same document: every level holds the string and the next level.
        auto level = juce::JSON::parse (inside);
        int depth = 0;
        // The walk descends through second elements and stops at the innermost [string, 0], whose
        // second element is not an array. This leaves depth equal to the number of levels built.
        while (level.isArray() && level.size() == 2)
        {
            ASSERT_EQ (level[0].toString(), juce::String (c.value)) << "level " << depth;
            const juce::var next = level[1]; // a copy: the assignment frees the array it sits in
            level = next;
            ++depth;
        }
        // Reaching exactly maxThemeJsonDepth levels proves the parser read every string where the
        // check ended it; a string that swallowed brackets would give fewer levels.
        EXPECT_EQ (depth, maxThemeJsonDepth);
    }
}

// Custom-theme, token-section and widget-library documents each apply and are stored verbatim as
// themeJson, with themeName "custom".
TEST_F (ThemeImport, EachShapeAppliesAndIsStored)
{
    auto editor = openEditor();

    // With an empty file name, the document's own name "Blue" is the one shown.
    editor->applyImportedThemeJson (blueAccent, "");
    EXPECT_EQ (onlyToast (*editor, Toast::success), "Theme applied: Blue");
    EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (0x67, 0xae, 0xff));
    EXPECT_EQ (editor->getThemeName(), "custom");
    EXPECT_EQ (storedSetting ("themeName"), "custom");
    EXPECT_EQ (storedSetting ("themeJson"), blueAccent);

    selectBuiltInTheme ("dark", true);
    // The accent may also be a section, and its hex may omit the "#"; the name argument is used
    // because the document names nothing.
    editor->applyImportedThemeJson (R"({"schema":"vantrel.customTheme.v1","accent":{"primary":"67aeff"}})", "Blue");
    EXPECT_EQ (onlyToast (*editor, Toast::success), "Theme applied: Blue");
    EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (0x67, 0xae, 0xff));

    // A token file that names no theme, under its own name.
    const auto nightOwl = home.getChildFile ("Night Owl.json");
    // The indicator section is accepted here, whereas a document with only an indicator section is
    // refused in the first test.
    const juce::String tokenText = R"({"accent":{"primary":"#7FE0C4"},"indicator":{"modulation":"#FF3030"}})";
    ASSERT_TRUE (nightOwl.replaceWithText (tokenText));
    editor->importThemeFile (nightOwl);
    EXPECT_EQ (onlyToast (*editor, Toast::success), "Theme applied: Night Owl");
    EXPECT_EQ (ui::tokens().indicatorModulation, juce::Colour (0xFFFF3030u));
    EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (0xFF7FE0C4u));
    EXPECT_EQ (ui::tokens().bgGround, juce::Colour (0xFF22272Cu)); // the rest from the dark row
    // Token colours also reach the widget library's current theme, under the matching role.
    EXPECT_EQ (corvel::Theme::current().colour (corvel::ColourRole::accentPrimary), juce::Colour (0xFF7FE0C4u));
    EXPECT_EQ (storedSetting ("themeJson"), tokenText);

    // A widget-library theme stays the library's theme; the palette follows its roles.
    const juce::String widgetText = R"({"schema":"corvel.theme.v3","id":"night","displayName":"Night","colors":{"accent.primary":"#3A9AFF"}})";
    // A widget-library document keeps its own id as the current theme's id, and the palette accent
    // and the custom accent both follow its accent.primary role.
    editor->applyImportedThemeJson (widgetText, "Night");
    EXPECT_EQ (onlyToast (*editor, Toast::success), "Theme applied: Night");
    EXPECT_EQ (corvel::Theme::current().id, "night");
    EXPECT_EQ (editor->customAccentColour(), juce::Colour (58, 154, 255));
    EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (58, 154, 255));
    // Palette tokens the roles do not give are filled from others; controlText, for one, equals
    // textPrimary.
    EXPECT_EQ (ui::tokens().controlText, ui::tokens().textPrimary);
    EXPECT_EQ (storedSetting ("themeJson"), widgetText);
}

TEST_F (ThemeImport, TheTemplateHoldsTheCurrentPaletteAndImportsBack)
{
    auto editor = openEditor();
    ASSERT_TRUE (selectBuiltInTheme ("dark", true));
    // The template is written as a single line.
    const auto templateText = writeTemplateJson();
    EXPECT_FALSE (templateText.containsChar ('\n'));

    const auto json = juce::JSON::parse (templateText);
    EXPECT_EQ (json["name"].toString(), "Custom");
    EXPECT_EQ (juce::JSON::toString (json["text"], true),
               parsedText (R"({"primary":"#e3e8f0","secondary":"#b2b8bf","tertiary":"#9fa5ac","disabled":"#848a91"})"));
    EXPECT_EQ (json["accent"]["primary"].toString(), "#c8f500");
    // The control section holds 22 entries, leaves fillInactive out, and the template has no
    // indicator section at all.
    EXPECT_EQ (json["control"].getDynamicObject()->getProperties().size(), 22);
    EXPECT_EQ (json["control"]["valueBg"].toString(), "#0d2a2f");
    EXPECT_FALSE (json["control"].hasProperty ("fillInactive"));
    EXPECT_FALSE (json.hasProperty ("indicator"));

    // Edited from another theme, it brings that theme's colours back but the unwritten tokens
    // from the dark row.
    ASSERT_TRUE (selectBuiltInTheme ("candyShell", true));
    // A template written under candyShell, renamed and then imported from dark, brings
    // candyShell's background back.
    auto edited = juce::JSON::parse (writeTemplateJson());
    edited.getDynamicObject()->setProperty ("name", "Candy");
    selectBuiltInTheme ("dark", true);
    editor->applyImportedThemeJson (juce::JSON::toString (edited, true), "Candy");
    EXPECT_EQ (onlyToast (*editor, Toast::success), "Theme applied: Candy");
    EXPECT_EQ (ui::tokens().bgGround, juce::Colour (0xFF180A02u));
    // textInactive is not among the tokens the template writes, so it keeps the dark row's value.
    EXPECT_EQ (ui::tokens().textInactive, juce::Colour (0xFF8E949Au));
}

TEST_F (ThemeImport, ChoosingCustomAgainKeepsAnImportedTheme)
{
    auto editor = openEditor();
    const juce::String tokenText = R"({"accent":{"primary":"#7FE0C4"},"bg":{"ground":"#101418"}})";
    editor->applyImportedThemeJson (tokenText, "Mine");
    // The import toast is discarded so it cannot be counted by a later check on this editor.
    takeToasts (*editor);

    editor->selectTheme ("dark");
    // Choosing dark replaces the imported accent with the dark row's #c8f500.
    EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (200, 245, 0));
    EXPECT_EQ (storedSetting ("themeName"), "dark");

    // Choosing custom again re-applies the stored themeJson and leaves it unchanged, rather than
    // building a new document.
    editor->selectTheme ("custom");
    EXPECT_EQ (storedSetting ("themeName"), "custom");
    EXPECT_EQ (storedSetting ("themeJson"), tokenText);
    EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (0xFF7FE0C4u));
    EXPECT_EQ (ui::tokens().bgGround, juce::Colour (0xFF101418u));
    EXPECT_EQ (editor->customAccentColour(), juce::Colour (0xFF7FE0C4u));
}

// Stored text that is not usable is replaced, on choosing custom, with a custom-theme document
// built from the current accent and named "Custom".
TEST_F (ThemeImport, CustomWithoutAUsableStoredThemeStoresTheAccentDocument)
{
    writeSettings ({ { "themeName", "dark" }, { "themeJson", "not json" } });
    auto editor = openEditor();
    editor->selectTheme ("custom");
    // Both sides are compared as reformatted JSON, so only white-space differences are forgiven.
    EXPECT_EQ (parsedText (storedSetting ("themeJson")),
               parsedText (R"({"schema":"vantrel.customTheme.v1","name":"Custom","accent":{"primary":"#c8f500"}})"));
    EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (200, 245, 0));
    EXPECT_EQ (editor->getThemeName(), "custom");
}

// The stored theme text goes through the same checks every time the editor opens, not only on
// import.
TEST_F (ThemeImport, StoredThemeTextIsCheckedAtEveryOpen)
{
    writeSettings ({ { "themeName", "custom" }, { "themeJson", blueAccent } });
    {
        // This editor is scoped so it is destroyed before the second one opens over different
        // settings.
        auto editor = openEditor();
        EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (0x67, 0xae, 0xff));
        EXPECT_EQ (editor->getThemeName(), "custom");
        EXPECT_EQ (editor->customAccentColour(), juce::Colour (0x67, 0xae, 0xff));
    }

    // Too deep for the parser: the dark theme, silently, and the file keeps the user's choice.
    writeSettings ({ { "themeName", "custom" },
                     { "themeJson", juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000) } });
    auto editor = openEditor();
    EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (200, 245, 0));
    EXPECT_EQ (ui::tokens().bgGround, juce::Colour (0xFF22272Cu));
    // An unusable stored theme opens as dark without a toast, while themeName in the file stays
    // "custom".
    EXPECT_EQ (editor->getThemeName(), "dark");
    EXPECT_EQ (storedSetting ("themeName"), "custom");
    EXPECT_TRUE (takeToasts (*editor).empty());
}

// Every colour value is tried in each of four document shapes, and each shape must accept and
// refuse the same values.
TEST_F (ThemeImport, ColoursAreReadOnlyInTheFormTheMessagesName)
{
    // Every shape takes #RRGGBB (the "#" and white space around it may be left out) and nothing
    // else; eight digits, with alpha in front or behind, are refused with what to leave out.
    auto editor = openEditor();
    struct Row
    {
        const char* value;
        juce::uint32 applied; // 0: refused
        const char* message;
    };
    const Row rows[] = {
        { "#67aeff", 0xff67aeff, nullptr },
        { "67AEFF", 0xff67aeff, nullptr },
        { " #67aeff ", 0xff67aeff, nullptr },
        { "#ff67aeff", 0, "Theme colour accent.primary must be #RRGGBB without alpha, not \"#ff67aeff\"." },
        { "#ff000080", 0, "Theme colour accent.primary must be #RRGGBB without alpha, not \"#ff000080\"." },
        { "#67aef", 0, "Theme colour accent.primary must be a #RRGGBB colour." },
        { "#f30", 0, "Theme colour accent.primary must be a #RRGGBB colour." },
        { "#67aefg", 0, "Theme colour accent.primary must be a #RRGGBB colour." },
        { "blue", 0, "Theme colour accent.primary must be a #RRGGBB colour." },
    };
    // "%" marks where each row's value is substituted into the shape.
    const char* const shapes[] = {
        R"({"accent":{"primary":"%"}})",
        R"({"schema":"corvel.theme.v3","colors":{"accent.primary":"%"}})",
        R"({"accentPrimary":"%","bgGround":"#22272c"})",
        R"({"schema":"vantrel.customTheme.v1","accent":"%"})",
    };
    for (const auto* shape : shapes)
        for (const auto& row : rows)
        {
            const auto json = juce::String (shape).replace ("%", row.value);
            SCOPED_TRACE (json);
            // The theme is reset to dark before each import, so a refused row can be checked
            // against the dark accent.
            selectBuiltInTheme ("dark", true);
            editor->applyImportedThemeJson (json, "x");
            if (row.applied != 0)
            {
                EXPECT_EQ (onlyToast (*editor, Toast::success), "Theme applied: x");
                EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (row.applied));
                continue;
            }
            auto message = juce::String (row.message);
            // The flat-key shape names the key as written (accentPrimary). The custom-theme shape
            // uses its own prefix, so "#f30" there reads "Custom theme accent must be a #RRGGBB
            // colour."
            if (juce::String (shape).contains ("accentPrimary"))
                message = message.replace ("accent.primary", "accentPrimary");
            if (juce::String (shape).contains ("customTheme"))
                message = message.replace ("Theme colour accent.primary", "Custom theme accent");
            EXPECT_EQ (onlyToast (*editor, Toast::warning), message);
            // After a refusal the accent is still dark's #c8f500 (200, 245, 0).
            EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (200, 245, 0));
        }
}

// Near-miss documents are refused with a message saying what to write instead, and the settings
// file stays unchanged.
TEST_F (ThemeImport, AFileCloseToAValidOneIsToldWhatToChange)
{
    auto editor = openEditor();
    const auto settingsBefore = settingsFile().loadFileAsString();
    // The suggestions cover a flat value where a section belongs, a dotted role name used as a
    // section key, a wrong-case or misspelt section or key, and an unknown role or schema. A key
    // with no close match lists the section's keys instead.
    const std::pair<const char*, const char*> rows[] = {
        { R"({"accent":"#ff3030"})", R"("accent" is a section: write "accent":{"primary":"#ff3030"})" },
        { R"({"name":"Mine","bg":"#101418"})", R"("bg" is a section: write "bg":{"ground":"#101418"})" },
        { R"({"accent.primary":"#ff3030"})", R"(Write "accent.primary" in its section: "accent":{"primary":"#RRGGBB"})" },
        { R"({"Accent":{"primary":"#67aeff"}})", R"(Theme JSON has no section "Accent": did you mean "accent"?)" },
        { R"({"colours":{"accent.primary":"#67aeff"}})", R"(Theme JSON has no section "colours": did you mean "colors"?)" },
        { R"({"accent":{"primery":"#67aeff"}})", R"(Section "accent" has no key "primery": did you mean "primary"?)" },
        { R"({"accent":{"primary":"#67aeff"},"bg":{"grund":"#101418"}})", R"(Section "bg" has no key "grund": did you mean "ground"?)" },
        { R"({"text":{"colour":"#e0e0e0"}})", R"(Section "text" has no key "colour"; its keys: primary, secondary, tertiary, ...)" },
        { R"({"colors":{"accent":"#67aeff"}})", R"(Theme role "accent" is unknown: did you mean "accent.primary"?)" },
        { R"({"colors":{"accent.primary":"#67aeff","glow":"#67aeff"}})", R"(Theme role "glow" is unknown: roles are named like "accent.primary".)" },
        { R"({"schema":"vantrel.customTheme.v2","accent":"#67aeff"})", R"(Theme schema "vantrel.customTheme.v2" is unknown: write "vantrel.customTheme.v1".)" },
    };
    for (const auto& [json, message] : rows)
    {
        editor->applyImportedThemeJson (json, "x");
        EXPECT_EQ (onlyToast (*editor, Toast::warning), message) << json;
        EXPECT_EQ (settingsFile().loadFileAsString(), settingsBefore) << json;
    }

    // Written as told, each applies.
    for (const auto* json : { R"({"accent":{"primary":"#ff3030"}})", R"({"colors":{"accent.primary":"#67aeff"}})" })
    {
        // The corrected forms that two of the messages suggest both apply.
        editor->applyImportedThemeJson (json, "x");
        EXPECT_EQ (onlyToast (*editor, Toast::success), "Theme applied: x") << json;
    }
}

// The toast names the theme from the document when it can, and otherwise falls back to the file
// name.
TEST_F (ThemeImport, TheToastNamesTheThemeAsItsDocumentDoes)
{
    auto editor = openEditor();
    // White space and control characters are collapsed, so the second row shows "Deep Sea". A
    // blank name, a non-string name, or the template's "Custom" all fall back to the file name. A
    // 100-character name is cut to eight words and an ellipsis.
    const std::pair<juce::String, const char*> rows[] = {
        { R"({"schema":"vantrel.customTheme.v1","name":"Deep Sea","accent":"#67aeff"})", "Theme applied: Deep Sea" },
        { R"({"name":"  Deep\n\tSea \u0007","accent":{"primary":"#67aeff"}})", "Theme applied: Deep Sea" },
        { R"({"schema":"corvel.theme.v3","displayName":"Night","colors":{"accent.primary":"#67aeff"}})", "Theme applied: Night" },
        { R"({"name":"   ","accent":{"primary":"#67aeff"}})", "Theme applied: file name" }, // blank: the file's name
        { R"({"name":7,"accent":{"primary":"#67aeff"}})", "Theme applied: file name" },
        { R"({"name":"Custom","accent":{"primary":"#67aeff"}})", "Theme applied: file name" }, // as the template has it
        { "{\"name\":\"" + juce::String::repeatedString ("long ", 20) + "\",\"accent\":{\"primary\":\"#67aeff\"}}",
          "Theme applied: long long long long long long long long\xe2\x80\xa6" },
    };
    for (const auto& [json, message] : rows)
    {
        editor->applyImportedThemeJson (json, "file name");
        // The expected text is decoded as UTF-8 because the ellipsis is written as raw UTF-8
        // bytes.
        EXPECT_EQ (onlyToast (*editor, Toast::success), juce::String::fromUTF8 (message)) << json;
    }
    // With no document name and an empty file name, the toast names no theme at all.
    editor->applyImportedThemeJson (R"({"accent":{"primary":"#67aeff"}})", "");
    EXPECT_EQ (onlyToast (*editor, Toast::success), "Custom theme applied");
}

namespace
{
/** The OKLCH hue (degrees) of the most colourful pixel of an area, and the pixel: where an accent
    is drawn, the accent. */
std::pair<double, juce::Colour> mostColourfulPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starting below zero means the first pixel is always taken, even a grey one. An area outside
    // the image leaves found as a default colour.
    double most = -1.0;
    juce::Colour found;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); oklchFromColour (pixel).C > most)
            {
                most = oklchFromColour (pixel).C;
                found = pixel;
            }
    return { oklchFromColour (found).h, found };
}

// The hue difference the short way round the circle: 350 and 10 give fmod(340) = 340, and min(340,
// 20) = 20.
double hueDistance (double a, double b)
{
    const auto d = std::fmod (std::abs (a - b), 360.0);
    return std::min (d, 360.0 - d);
}

/** The first vertical fader of the page (an envelope's stage). */
corvel::widgets::ScrubField* firstVerticalFader (juce::Component& root)
{
    // A depth-first search. Visibility is checked on the fader itself only, not on its parents.
    if (auto* field = dynamic_cast<corvel::widgets::ScrubField*> (&root);
        field != nullptr && field->getKind() == corvel::widgets::ScrubField::verticalFader && field->isVisible())
        return field;
    for (auto* child : root.getChildren())
        if (auto* found = firstVerticalFader (*child))
            return found;
    return nullptr;
}
} // namespace

// For each shape, the import case paints the editor before and after the import. The reopened case
// then opens a fresh editor over the settings the import stored.
TEST_F (ThemeImport, AnImportedAccentReachesTheLogoTheFadersAndTheSelectedButtons)
{
    // The editor is painted in the built-in theme first, then a blue accent is imported in each
    // shape (a file that names only its accent, as the issue's did) and the editor painted again.
    // Opened again over the stored theme, it paints the same.
    const auto blue = juce::Colour (0xff67aeff);
    const auto blueHue = oklchFromColour (blue).h;
    const char* const files[] = {
        R"({"schema":"vantrel.customTheme.v1","accent":"#67aeff"})",
        R"({"accent":{"primary":"#67aeff"}})",
        R"({"schema":"corvel.theme.v3","colors":{"accent.primary":"#67aeff"}})",
        R"({"accentPrimary":"#67aeff","bgGround":"#22272c"})",
    };
    for (const auto* json : files)
    {
        SCOPED_TRACE (json);
        // The reopened pass relies on the settings the imported pass just wrote, so the order
        // false, true matters.
        for (const bool reopened : { false, true })
        {
            SCOPED_TRACE (reopened ? "reopened" : "imported");
            if (! reopened)
                writeSettings ({});
            auto editor = openEditor();
            // The settings overlay is opened so that its mode, scale and tooltip tabs are painted.
            editor->setOverlay (ui::OverlayKind::settings);
            if (! reopened)
            {
                // The editor is painted once in the built-in theme before the import, so the
                // second paint must pick up the changed accent.
                widgets_test::renderComponent (*editor);
                editor->applyImportedThemeJson (json, "x");
                ASSERT_EQ (onlyToast (*editor, Toast::success), "Theme applied: x");
            }
            const auto image = widgets_test::renderComponent (*editor);
            const auto areaOf = [&editor] (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()); };

            auto& panel = editor->getSettingsPanel();
            auto* fader = firstVerticalFader (editor->getWorkspace());
            ASSERT_NE (fader, nullptr);
            // The logo is taken as the header's leftmost 216 pixels. Each area's most colourful
            // pixel is taken to be where its accent is drawn.
            const std::pair<const char*, juce::Rectangle<int>> places[] = {
                { "the logo", areaOf (editor->getHeader()).withWidth (216) },
                { "an envelope fader", areaOf (*fader) },
                { "the selected mode DARK", areaOf (panel.getModeTab (2)) },
                { "the selected scale 100%", areaOf (panel.getScaleTab (1)) },
                { "tooltips On", areaOf (panel.getTooltipsTab (true)) },
            };
            for (const auto& [place, area] : places)
            {
                const auto [hue, pixel] = mostColourfulPixel (image, area);
                // Passing means a hue within 20 degrees of the imported blue.
                EXPECT_LT (hueDistance (hue, blueHue), 20.0) << place << " shows " << pixel.toDisplayString (false);
            }
        }
    }
}
} // namespace vantrel::test

namespace vantrel::test
{
// Themes that leave surface.lifted out must not get the library's default teal on hover, and the
// hovered label must keep 4.5 contrast. One file is dark and one light.
TEST_F (ThemeImport, AThemeWithoutALiftedSurfaceHoversCommandsInItsOwnColours)
{
    // The library's default lifted surface is a dark teal: a file that leaves surface.lifted out
    // gets the hovered fill its own surfaces and texts give, under a label that reads, in either
    // appearance.
    const auto libraryDefault = juce::Colour (0xff214149);
    const char* const files[] = {
        R"({"schema":"corvel.theme.v3","displayName":"Plum","colors":{"accent.primary":"#d070ff","surface.overlay":"#3a2a40"}})",
        R"({"schema":"corvel.theme.v3","variant":"light","displayName":"Paper","colors":{"surface.base":"#f4f1ea","surface.raised":"#ebe6dc","surface.panel":"#e2dccf","surface.overlay":"#d8d1c2","text.primary":"#1a1814","text.muted":"#4a453c","text.disabled":"#6e685c","text.inactive":"#6e685c","control.fillInactive":"#e8e3d8","border.subtle":"#8a8270","accent.primary":"#2a5a9a","accent.primaryText":"#ffffff","accent.modRing":"#6a3a80","accent.secondary":"#6a3a80","accent.ember":"#8a4010","accent.live":"#2a6a30","semantic.warn":"#7a5800","semantic.error":"#a02020"}})",
    };
    for (const auto* json : files)
    {
        SCOPED_TRACE (json);
        auto editor = openEditor();
        editor->applyImportedThemeJson (json, "x");
        const auto toast = onlyToast (*editor, Toast::success);
        // Only the start of the message is checked, since text may follow "Theme applied".
        ASSERT_TRUE (toast.startsWith ("Theme applied")) << toast;

        // The modulated values beside the commands, in a colour the file leaves out too.
        const auto& theme = corvel::Theme::current();
        // Neither file gives indicatorModulation, yet it must reach 4.5 stroke contrast on each of
        // the three surfaces.
        for (const auto surface : { corvel::ColourRole::surfaceRaised, corvel::ColourRole::surfacePanel, corvel::ColourRole::surfaceOverlay })
            EXPECT_GE (corvel::strokeContrast (theme.colour (corvel::ColourRole::indicatorModulation), theme.colour (surface)), 4.5);

        const auto lifted = theme.colour (corvel::ColourRole::surfaceLifted);
        // A tolerance of 8 allows for rounding, so a lifted surface only slightly off the default
        // still counts as the default.
        EXPECT_FALSE (widgets_test::near (lifted, libraryDefault, 8)) << widgets_test::describe (lifted);

        auto& button = editor->getHeader().getSettingsButton();
        // The hover state is set directly and the button painted alone on black. The pixel at x =
        // 5, halfway down, lies in its fill.
        button.setState (juce::Button::buttonOver);
        const auto image = widgets_test::renderComponent (button, juce::Colours::black);
        const auto fill = image.getPixelAt (5, button.getHeight() / 2);
        EXPECT_FALSE (widgets_test::near (fill, libraryDefault, 8)) << widgets_test::describe (fill);
        bool labelled = false;
        // Every text painted visibly at scale 2 must reach 4.5 contrast against what lies under
        // it, and at least one such label must exist.
        for (const auto& text : widgets_test::paintedTexts (button, 2.0f, juce::Colours::black))
            if (text.shows)
            {
                labelled = true;
                EXPECT_GE (text.contrast, 4.5) << text.text << " " << widgets_test::describe (text.ink) << " on "
                                               << widgets_test::describe (text.under);
            }
        EXPECT_TRUE (labelled);
        // The button is returned to normal so the editor's later painting is unaffected.
        button.setState (juce::Button::buttonNormal);
    }
}
} // namespace vantrel::test
