// The texts and pointers of knobs and scrub fields, the texts of an off panel, the fill of a depth
// bar, and the keys of the piano keyboard, stay readable in every built-in palette, dark
// and light, modulated or not, at the ends and the middle of the brightness and contrast the
// settings allow: the editor's settings choose each palette, each state is painted on the card
// surfaces and its pixels are read.

#include "ui/rig/EditorRig.h"
#include "ui/browser/BrowseView.h"
#include "ui/browser/DetailPanel.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Oklab.h"
#include "widgets/harness/Render.h"

#include "corvel/widgets/BipolarBar.h"
#include "corvel/widgets/BypassablePanel.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/PianoKeyboard.h"
#include "corvel/widgets/ScrubField.h"

#include <map>

namespace vantrel::test
{
namespace
{
constexpr float zoom = 3.0f; // stems a pixel wide at scale 1 cover whole pixels at this zoom

// What a role asks for: texts that carry a value 4.5:1, captions and graphic marks 3:1.
constexpr double valueText = 4.5, captionText = 3.0, pointerMark = 3.0;

juce::Image paintAtZoom (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * zoom),
                       juce::roundToInt ((float) component.getHeight() * zoom), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (zoom));
    component.paintEntireComponent (g, false);
    return image;
}

juce::Rectangle<int> zoomed (juce::Rectangle<float> area)
{
    return (area * zoom).getSmallestIntegerContainer();
}

// The ground of an area is its most common colour; what is drawn on it is measured by the pixel
// that stands out from that ground the most. Nothing drawn at all reads as a ratio of 1.
double drawnContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    if (counts.empty())
        return 0.0;

    juce::uint32 ground = counts.begin()->first;
    for (const auto& [argb, count] : counts)
        if (count > counts[ground])
            ground = argb;

    double best = 1.0;
    for (const auto& entry : counts)
        best = std::max (best, ui::theme::contrastRatio (juce::Colour (entry.first), juce::Colour (ground)));
    return best;
}

struct Case
{
    const char* theme;
    bool dark;
    float brightness, contrast;
    juce::String name() const
    {
        return juce::String (theme) + (dark ? " dark" : " light") + " b=" + juce::String (brightness) + " c="
               + juce::String (contrast);
    }
};

std::vector<Case> everyCase()
{
    std::vector<Case> cases;
    for (int row = 0; row < ui::theme::numBuiltInThemes; ++row)
        for (const bool dark : { true, false })
            for (const float brightness : { -0.1f, 0.0f, 0.1f })
                for (const float contrast : { 0.8f, 1.0f, 1.2f })
                    cases.push_back ({ ui::theme::builtInThemeAt (row).id, dark, brightness, contrast });
    return cases;
}

// As the settings panel's controls do it.
void applyCase (ui::Editor& editor, const Case& c)
{
    auto& panel = editor.getSettingsPanel();
    panel.onAppearanceModeChanged (c.dark ? "dark" : "light");
    editor.selectTheme (c.theme);
    panel.onBrightnessChanged (c.brightness);
    panel.onContrastChanged (c.contrast);
}

void wireModulation (corvel::widgets::Knob& knob)
{
    knob.setModulated (true);
    knob.setModulatedValue (0.8);
    knob.setDepthCallbacks ([] { return 0.3f; }, [] {}, [] (float) {}, [] {});
}
} // namespace

using ControlContrast = EditorRig;

TEST_F (ControlContrast, KnobTextsAndPointerStandOutInEveryPaletteAndAdjustment)
{
    widgets_test::ScopedLight noLight;
    auto editor = openEditor();
    for (const auto& c : everyCase())
    {
        applyCase (*editor, c);
        for (const bool modulated : { false, true })
        {
            corvel::widgets::Knob knob (corvel::widgets::Knob::standard);
            knob.setSize (corvel::widgets::Knob::defaultSizeForKind (corvel::widgets::Knob::standard).getWidth(),
                          corvel::widgets::Knob::defaultSizeForKind (corvel::widgets::Knob::standard).getHeight());
            knob.setRange (0.0, 1.0);
            knob.setValue (0.5, juce::dontSendNotification); // the pointer straight up
            knob.setLabel ("CUTOFF");
            if (modulated)
                wireModulation (knob);

            for (const auto card : { ui::tokens().bgSurface, ui::tokens().bgSurface2 })
            {
                SCOPED_TRACE (c.name() + (modulated ? " modulated" : " plain") + " on " + card.toDisplayString (false));
                const auto image = paintAtZoom (knob, card);

                const auto valueRow = knob.getValueTextBounds().reduced (4, 2).toFloat();
                ASSERT_FALSE (valueRow.isEmpty());
                EXPECT_GE (drawnContrast (image, zoomed (valueRow)), valueText) << "value text";

                const auto captionRow = valueRow.translated (0.0f, -valueRow.getHeight());
                EXPECT_GE (drawnContrast (image, zoomed (captionRow)), captionText) << "caption";

                // The pointer dot sits straight above the centre; the body around it is its ground.
                const auto geometry = knob.getScaledGeometry();
                const auto pointer = knob.getDialCentre().translated (0.0f, -0.31f * geometry.trackDiameter);
                const auto dot = juce::Rectangle<float> (12.0f, 4.0f).withCentre (pointer);
                EXPECT_GE (drawnContrast (image, zoomed (dot)), pointerMark) << "pointer";
            }
        }
    }
}

TEST_F (ControlContrast, ScrubFieldTextsStandOutInEveryPaletteAndAdjustment)
{
    widgets_test::ScopedLight noLight;
    auto editor = openEditor();
    for (const auto& c : everyCase())
    {
        applyCase (*editor, c);
        for (const bool modulated : { false, true })
        {
            corvel::widgets::ScrubField field (corvel::widgets::ScrubField::stacked);
            const auto size = corvel::widgets::ScrubField::defaultSizeForKind (corvel::widgets::ScrubField::stacked);
            field.setSize (size.getWidth(), size.getHeight());
            field.setRange (0.0, 1.0);
            field.setValue (0.25, juce::dontSendNotification);
            field.setLabel ("AMOUNT");
            if (modulated)
                field.setModulationDescription ([] { return juce::String ("LFO"); }, [] {});

            for (const auto card : { ui::tokens().bgSurface, ui::tokens().bgSurface2 })
            {
                SCOPED_TRACE (c.name() + (modulated ? " modulated" : " plain") + " on " + card.toDisplayString (false));
                const auto image = paintAtZoom (field, card);
                const auto valueArea = field.getValueTextBounds().toFloat();
                ASSERT_FALSE (valueArea.isEmpty());
                EXPECT_GE (drawnContrast (image, zoomed (valueArea)), valueText) << "value text";
                const auto labelArea = field.getLocalBounds().toFloat().withBottom (valueArea.getY());
                if (! labelArea.isEmpty())
                {
                    EXPECT_GE (drawnContrast (image, zoomed (labelArea.reduced (2.0f, 0.0f))), captionText) << "label";
                }
            }
        }
    }
}
TEST_F (ControlContrast, DepthBarFillStandsOutFromItsTrackInEveryPaletteAndAdjustment)
{
    widgets_test::ScopedLight noLight;
    auto editor = openEditor();
    for (const auto& c : everyCase())
    {
        applyCase (*editor, c);
        SCOPED_TRACE (c.name());
        corvel::widgets::BipolarBar bar;
        bar.setShowsReadout (false);
        bar.setTrackWidth (200);
        bar.setSize (200, 24);
        bar.setValue (0.6f);
        const auto image = paintAtZoom (bar, ui::tokens().bgSurface);
        const auto at = [&] (float x) { return image.getPixelAt (juce::roundToInt (x * zoom), juce::roundToInt (12.0f * zoom)); };
        const auto filled = at (140.0f), empty = at (50.0f);
        EXPECT_GE (ui::theme::contrastRatio (filled, empty), pointerMark)
            << "fill " << widgets_test::describe (filled) << " on track " << widgets_test::describe (empty);
    }
}

TEST_F (ControlContrast, BrowserDetailBarsStandOutFromTheirTracksInEveryPaletteAndAdjustment)
{
    widgets_test::ScopedLight noLight;
    auto editor = openEditor();
    // A preset with a route at half depth, a negative one, and an assigned and an unassigned macro
    // half up.
    juce::TemporaryFile file (".xml");
    ASSERT_TRUE (file.getFile().replaceWithText (
        "<PARAMS><PARAM id=\"mod1Source\" value=\"5\"/><PARAM id=\"mod1Target1Dest\" value=\"1\"/>"
        "<PARAM id=\"mod1Target1Depth\" value=\"0.5\"/><PARAM id=\"mod1Target2Dest\" value=\"2\"/>"
        "<PARAM id=\"mod1Target2Depth\" value=\"-0.5\"/><MACROS><MACRO name=\"a\" dest=\"filterCutoff\" value=\"0.5\"/>"
        "<MACRO name=\"b\" dest=\"unassigned\" value=\"0.5\"/></MACROS></PARAMS>"));
    PresetEntry entry;
    entry.xml = file.getFile().getFullPathName();
    ui::views::DetailPanel panel (processor());
    panel.setBounds (0, 0, ui::views::BrowseView::detailWidth, 776);
    panel.setEntry (&entry, "BASS", false, false);
    for (const auto& c : everyCase())
    {
        applyCase (*editor, c);
        SCOPED_TRACE (c.name());
        const auto image = paintAtZoom (panel, ui::tokens().bgSurface);
        int halfFilled = 0;
        for (const auto& bar : panel.getBars())
        {
            if (std::abs (bar.proportion - 0.5f) > 0.01f)
                continue;
            ++halfFilled;
            const auto at = [&] (float along) { return image.getPixelAt (juce::roundToInt ((bar.track.getX() + bar.track.getWidth() * along) * zoom),
                                                                         juce::roundToInt (bar.track.getCentreY() * zoom)); };
            const auto filled = at (0.25f), empty = at (0.75f);
            EXPECT_GE (ui::theme::contrastRatio (filled, empty), pointerMark)
                << "fill " << widgets_test::describe (filled) << " on track " << widgets_test::describe (empty) << " in " << bar.track.toString();
        }
        EXPECT_EQ (halfFilled, 4);
    }
}

TEST_F (ControlContrast, PianoWhiteKeysAreLightAndTheirNamesStandOutInEveryPaletteAndAdjustment)
{
    widgets_test::ScopedLight noLight;
    auto editor = openEditor();
    for (const auto& c : everyCase())
    {
        applyCase (*editor, c);
        const auto accent = corvel::Theme::current().colour (corvel::ColourRole::accentPrimary);
        for (const bool inScale : { true, false })
        {
            SCOPED_TRACE (c.name() + (inScale ? " in scale" : " C out of scale"));
            corvel::widgets::PianoKeyboard keyboard; // C2 to B3
            keyboard.setScale (0, inScale ? 0xFFF : 0xFFE);
            keyboard.setKeyActive (48, true); // C3 held
            keyboard.setKeyMarked (40, true); // E2 marked
            const auto image = paintAtZoom (keyboard, juce::Colours::black);
            const auto at = [&] (int note, float y) { return image.getPixelAt (juce::roundToInt (keyboard.getKeyArea (note).getCentreX() * zoom), juce::roundToInt (y * zoom)); };

            // D2 against C#2 and D#2, where each key shows its own fill.
            const auto white = at (38, 70.0f);
            for (const auto black : { at (37, 30.0f), at (39, 30.0f) })
                EXPECT_GE (ui::theme::contrastRatio (white, black), 3.0)
                    << "white " << widgets_test::describe (white) << ", black " << widgets_test::describe (black);
            EXPECT_GT (ui::theme::relativeLuminance (white), ui::theme::relativeLuminance (at (37, 30.0f)));

            // The held key and the marked key's ring keep the accent.
            EXPECT_TRUE (widgets_test::near (at (48, 40.0f), accent, 2)) << widgets_test::describe (at (48, 40.0f));
            const auto ring = image.getPixelAt (juce::roundToInt ((keyboard.getKeyArea (40).getX() + 2.5f) * zoom),
                                                juce::roundToInt (75.0f * zoom));
            EXPECT_TRUE (widgets_test::near (ring, widgets_test::blend (white, accent, 0.9f), 12)) << widgets_test::describe (ring);

            // C2 on a white key (a caption's ratio when it is out of the scale), C3 on the accent.
            int names = 0;
            for (const auto& text : widgets_test::paintedTexts (keyboard, zoom, juce::Colours::black))
            {
                ++names;
                const auto minimum = text.text == "C2" && ! inScale ? captionText : valueText;
                EXPECT_GE (text.contrast, minimum - 0.1) << text.text << ": " << widgets_test::describe (text.ink)
                                                          << " on " << widgets_test::describe (text.under);
            }
            EXPECT_EQ (names, 2);
        }
    }
}

TEST_F (ControlContrast, OffPanelTextsStandOutInEveryPaletteAndAdjustment)
{
    // The editor's light: the sheen of an active panel lifts its top and shades its bottom.
    widgets_test::ScopedLight light ({ true, 200.0f, 0.0f, 600.0f, 1.0f });
    auto editor = openEditor();
    for (const auto& c : everyCase())
    {
        applyCase (*editor, c);
        SCOPED_TRACE (c.name());
        juce::Component window; // the sheen needs a top-level component above the panel
        window.setSize (400, 220);
        corvel::widgets::BypassablePanel panel ("OSCILLATOR B");
        window.addAndMakeVisible (panel);
        panel.setBounds (window.getLocalBounds());
        panel.setActive (false);
        corvel::widgets::Knob plain (corvel::widgets::Knob::standard), modulated (corvel::widgets::Knob::standard);
        for (auto* knob : { &plain, &modulated })
        {
            knob->setSize (corvel::widgets::Knob::defaultSizeForKind (corvel::widgets::Knob::standard).getWidth(),
                           corvel::widgets::Knob::defaultSizeForKind (corvel::widgets::Knob::standard).getHeight());
            knob->setRange (0.0, 1.0);
            knob->setValue (0.5, juce::dontSendNotification);
            knob->setLabel ("DEPTH");
            panel.addAndMakeVisible (*knob);
        }
        wireModulation (modulated);
        // Low in the panel, where the sheen of an active one would shade it most.
        plain.setTopLeftPosition (40, panel.getHeight() - plain.getHeight() - 8);
        modulated.setTopLeftPosition (200, panel.getHeight() - modulated.getHeight() - 8);

        int values = 0;
        for (const auto& text : widgets_test::paintedTexts (window, 2.0f, juce::Colours::black))
        {
            const bool value = text.text.containsAnyOf ("0123456789");
            values += value ? 1 : 0;
            EXPECT_GE (text.contrast, (value ? valueText : captionText) - 0.1)
                << text.text << ": " << widgets_test::describe (text.ink) << " on " << widgets_test::describe (text.under);
        }
        EXPECT_EQ (values, 2);
    }
}
} // namespace vantrel::test
