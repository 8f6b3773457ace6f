// Every parameter that shapes the sound or the playing has a control a musician can reach: the walk
// opens each page the way a musician does (call-outs from card headers, the hub's voicing pop-out,
// target editing with its second page of targets, each matrix slot and target, the modes that
// reveal further controls), and for every parameter moves it as a host would and watches which
// reachable control follows it there and back. Only the short list of host-only parameters below
// may be left without one.

#include "processor/ParameterLayout.h"
#include "ui/pages/FxPage.h"
#include "ui/pages/MacroAssignmentInspector.h"
#include "ui/pages/MacrosSlideOut.h"
#include "ui/pages/MatrixPage.h"
#include "ui/pages/PerformControls.h"
#include "ui/pages/sound/CardSettingsPanel.h"
#include "ui/pages/sound/CentrePanel.h"
#include "ui/pages/sound/DriveCard.h"
#include "ui/pages/sound/EnvelopesPanel.h"
#include "ui/pages/sound/OscRelationHub.h"
#include "ui/pages/sound/SingleCanvasView.h"
#include "ui/pages/sound/SmallSourceCard.h"
#include "ui/pages/sound/VoiceFilterPanel.h"
#include "ui/rig/ControlBinding.h"
#include "ui/rig/EditorRig.h"
#include "widgets/harness/Render.h"

#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel::test
{
namespace
{
using ui::views::SingleCanvasView;

/** Runs every call posted so far, and the ones they post in turn, without waiting on a clock. */
void runPostedCalls()
{
    for (int round = 0; round < 3; ++round)
    {
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        const auto end = juce::Time::getMillisecondCounter() + 3000;
        while (! *reached && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }
}

/** Parameters no control needs to show, each with why. None today: every parameter has a control,
    the header's tempo and master chips included. An entry that gains a control fails the walk, so
    the list stays true. */
const std::map<juce::String, const char*> hostOnlyParameters = {};

/** A matrix route's depth bars show the depth's size with the sign of the slot's mode (down is
    negative), not the sign the host wrote. */
bool showsMagnitudeOnly (const juce::String& id)
{
    return id.startsWith ("mod") && id.contains ("Target") && id.endsWith ("Depth");
}

juce::String describe (juce::Component& c)
{
    juce::StringArray path;
    for (auto* p = &c; p != nullptr && path.size() < 3; p = p->getParentComponent())
    {
        auto name = p->getTitle().isNotEmpty() ? p->getTitle() : p->getName();
        if (auto* slider = dynamic_cast<juce::Slider*> (p); slider != nullptr && name.isEmpty())
            name = slider->getTooltip();
        if (auto* button = dynamic_cast<juce::Button*> (p); button != nullptr && name.isEmpty())
            name = button->getButtonText();
        if (name.isNotEmpty())
            path.insert (0, name);
    }
    return path.joinIntoString (" / ");
}

class ParameterWalk
{
public:
    ParameterWalk (VantrelAudioProcessor& p, ui::Editor& e) : processor (p), editor (e)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                startValues[ranged] = ranged->getValue();
    }

    /** Everything the editor's and the pages' ticks and posted calls would show by now. */
    void settle()
    {
        for (int round = 0; round < 2; ++round)
        {
            runPostedCalls();
            editor.timerCallback();
            auto& workspace = editor.getWorkspace();
            if (auto* perform = dynamic_cast<ui::widgets::MacrosSlideOut*> (workspace.getPageComponent (1)))
            {
                perform->timerCallback();
                perform->getPerformControls().timerCallback();
            }
            workspace.getPhraseStrip().timerCallback();
        }
    }

    /** Moves each parameter not yet found to the other end of its range and back, and notes the
        first control that follows it. */
    void visit (const juce::String& view)
    {
        settle();
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr || foundIn.count (ranged->getParameterID()) > 0)
                continue;
            if (auto* control = controlFollowing (editor, *ranged, [this] { settle(); }))
            {
                foundIn[ranged->getParameterID()] = view + ": " + describe (*control);
                checkInsideTheRange (*ranged, *control);
            }
        }
    }

    /** A numeric control that follows its parameter to the ends must also show the values in
        between in the parameter's own units, and a value set on a slider or stepped on a bar must
        reach the parameter in them: a control that converts through the wrong range agrees at the ends and nowhere
        else. Notes every control that shows or writes another value. */
    void checkInsideTheRange (juce::RangedAudioParameter& parameter, juce::Component& control)
    {
        const auto shown = [&control]() -> std::optional<double>
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (&control))
                return slider->getValue();
            if (auto* bar = dynamic_cast<corvel::widgets::BipolarBar*> (&control))
                return (double) bar->getValue();
            return std::nullopt;
        };
        if (! shown().has_value())
            return;
        const auto& range = parameter.getNormalisableRange();
        const auto base = parameter.getValue();
        for (const auto normalised : { 0.3f, 0.7f })
        {
            hostWriteNormalised (parameter, normalised);
            settle();
            const auto plain = (double) range.convertFrom0to1 (parameter.getValue());
            auto value = shown().value_or (plain);
            if (showsMagnitudeOnly (parameter.getParameterID()))
                value = std::abs (value) * (plain < 0.0 ? -1.0 : 1.0);
            const auto tolerance = 1.0e-3 * (double) (range.end - range.start) + (double) range.interval;
            if (std::abs (value - plain) > tolerance)
                misread[parameter.getParameterID()] = describe (control) + " shows " + juce::String (value) + " for "
                                                      + juce::String (plain);
        }

        // And the other way: a value set on the control lands on the parameter in its own units.
        if (auto* slider = dynamic_cast<juce::Slider*> (&control); slider != nullptr && slider->isEnabled())
        {
            const auto wanted = (double) range.snapToLegalValue (range.convertFrom0to1 (0.4f));
            slider->setValue (wanted, juce::sendNotificationSync);
            settle();
            const auto written = (double) range.convertFrom0to1 (parameter.getValue());
            const auto tolerance = 1.0e-3 * (double) (range.end - range.start) + (double) range.interval;
            if (std::abs (written - wanted) > tolerance)
                miswritten[parameter.getParameterID()] = describe (control) + " set to " + juce::String (wanted) + " wrote "
                                                         + juce::String (written);
        }
        // A bar takes its edit from a key (one step right) and must write what it then shows.
        if (auto* bar = dynamic_cast<corvel::widgets::BipolarBar*> (&control); bar != nullptr && bar->isInteractive())
        {
            const auto wanted = juce::jlimit (-1.0, 1.0, (double) bar->getValue() + 0.02);
            bar->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
            settle();
            auto written = (double) range.convertFrom0to1 (parameter.getValue());
            if (showsMagnitudeOnly (parameter.getParameterID()))
                written = std::abs (written) * (wanted < 0.0 ? -1.0 : 1.0);
            if (std::abs (written - wanted) > 1.0e-3)
                miswritten[parameter.getParameterID()] = describe (control) + " stepped to " + juce::String (wanted) + " wrote "
                                                         + juce::String (written);
        }
        hostWriteNormalised (parameter, base);
        settle();
    }

    /** Puts every parameter back where the walk found it. */
    void restoreParameters()
    {
        for (auto& [parameter, value] : startValues)
            if (parameter->getValue() != value)
                hostWriteNormalised (*parameter, value);
        settle();
    }

    void setPlain (const juce::String& id, float plain)
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        hostWriteNormalised (*parameter, parameter->convertTo0to1 (plain));
        settle();
    }

    std::map<juce::String, juce::String> foundIn;
    /** Parameters whose control showed another value inside the range, and what it showed. */
    std::map<juce::String, juce::String> misread;
    /** Parameters that a value set on their control did not reach in the parameter's units. */
    std::map<juce::String, juce::String> miswritten;

private:
    VantrelAudioProcessor& processor;
    ui::Editor& editor;
    std::map<juce::RangedAudioParameter*, float> startValues;
};

template <typename T>
T& pageAs (ui::Editor& editor, ui::MainPage page)
{
    auto* component = dynamic_cast<T*> (editor.getWorkspace().getPageComponent ((int) page));
    EXPECT_NE (component, nullptr);
    return *component;
}

template <typename T>
T& cardAs (ui::Editor& editor, SingleCanvasView::Card card)
{
    auto* component = dynamic_cast<T*> (pageAs<SingleCanvasView> (editor, ui::MainPage::sound).getCard (card));
    EXPECT_NE (component, nullptr);
    return *component;
}

void closeCallOuts (ui::Editor& editor)
{
    for (auto* child : editor.getContent().getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            box->dismiss();
    runPostedCalls();
}

/** A view of the editor a musician opens: a page, then what opens the rest of its controls. */
struct View
{
    const char* name;
    ui::MainPage page;
    std::function<void()> open;
};

/** Every view that together shows every control: call-outs from card headers, the hub's voicing
    pop-out, target editing with its second page of targets, the modes that reveal further
    controls (the matrix slots come after these). */
std::vector<View> musicianViews (ui::Editor& e, ParameterWalk& walk)
{
    using ui::MainPage;
    const auto click = [] (juce::Button& button) { button.triggerClick(); runPostedCalls(); };
    return {
        { "Sound", MainPage::sound, [] {} },
        { "Sound, sub settings", MainPage::sound,
          [&e, click] { click (cardAs<ui::widgets::SmallSourceCard> (e, SingleCanvasView::sub).getSettingsButton()); } },
        { "Sound, noise settings", MainPage::sound,
          [&e, click] { click (cardAs<ui::widgets::SmallSourceCard> (e, SingleCanvasView::noise).getSettingsButton()); } },
        { "Sound, drive settings", MainPage::sound,
          [&e, click] { click (cardAs<ui::widgets::DriveCard> (e, SingleCanvasView::drive).getSettings().getButton()); } },
        { "Sound, filter settings", MainPage::sound,
          [&e, click] { click (cardAs<ui::widgets::VoiceFilterPanel> (e, SingleCanvasView::voiceFilter).getSettingsButton()); } },
        { "Sound, voicing", MainPage::sound,
          [&e, click] { click (cardAs<ui::widgets::CentrePanel> (e, SingleCanvasView::centre).getHub().getVoicingButton()); } },
        { "Sound, DCW B envelope", MainPage::sound,
          [&e, click] { click (cardAs<ui::widgets::EnvelopesPanel> (e, SingleCanvasView::envelopes).getDcwChip (2)); } },
        { "Sound, PD sub", MainPage::sound, [&walk] { walk.setPlain ("subMode", 1); } },
        { "Sound, detune in Hz", MainPage::sound,
          [&e] { cardAs<ui::widgets::CentrePanel> (e, SingleCanvasView::centre).getHub().chooseDetuneUnit (1); } },
        { "Perform", MainPage::perform, [] {} },
        { "Perform, unison", MainPage::perform, [&walk] { walk.setPlain ("unisonCount", 2); } },
        { "Perform, targets 1-4", MainPage::perform,
          [&e, click] { click (pageAs<ui::widgets::MacrosSlideOut> (e, MainPage::perform).getEditTargetsButton()); } },
        { "Perform, targets 5-8", MainPage::perform,
          [&e, &walk, click]
          {
              auto& page = pageAs<ui::widgets::MacrosSlideOut> (e, MainPage::perform);
              click (page.getEditTargetsButton());
              click (page.getInspector().getPageButton());
              // A depth takes a drag once its target has a destination.
              for (int macro = 1; macro <= numMacros; ++macro)
                  for (int target = 5; target <= numMacroTargets; ++target)
                      walk.setPlain ("macro" + juce::String (macro) + "Target" + juce::String (target) + "Dest", 1);
          } },
        { "Pattern, sequencer", MainPage::pattern, [&walk] { walk.setPlain ("performMode", 1); } },
        { "Pattern, arpeggiator", MainPage::pattern, [&walk] { walk.setPlain ("performMode", 2); } },
        { "Effects", MainPage::effects, [] {} },
        { "Effects, synced", MainPage::effects,
          [&e, click]
          {
              for (auto* card : pageAs<ui::widgets::FxPage> (e, MainPage::effects).getCards())
                  if (auto* sync = card->getSyncSwitch())
                      click (*sync);
          } },
    };
}

/** Closes what a view opened. */
void leaveView (ui::Editor& e, ParameterWalk& walk)
{
    closeCallOuts (e);
    if (auto* perform = dynamic_cast<ui::widgets::MacrosSlideOut*> (e.getWorkspace().getPageComponent (1)))
        perform->setShowsTargets (false);
    walk.restoreParameters();
}

/** The editor on the desktop, so the pages refresh what shows on screen, but painting nothing
    there: the walks read controls, not frames, and the second walk paints each text itself. A
    desktop repaint of every control a walk moves cost more than the rest of the walk (most of it,
    in the sanitizers' build); what the pages paint is checked by the paint and contrast tests. */
void paintNothingOnTheDesktop (ui::Editor& editor)
{
    if (auto* context = juce::OpenGLContext::getContextAttachedTo (editor))
        context->detach();
    widgets_test::RepaintRecorder::install (editor);
}

class ParameterCoverage : public EditorRig
{
protected:
    /** An editor on the desktop, painting nothing, and a walk over its parameters. */
    ParameterWalk& openOnDesktop()
    {
        editor = openEditor();
        window = std::make_unique<EditorWindow> (*editor);
        paintNothingOnTheDesktop (*editor);
        walker = std::make_unique<ParameterWalk> (processor(), *editor);
        return *walker;
    }

    void TearDown() override
    {
        walker.reset();
        window.reset();
        editor.reset();
        EditorRig::TearDown();
    }

    std::unique_ptr<ui::Editor> editor;
    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<ParameterWalk> walker;
};

TEST_F (ParameterCoverage, EveryParameterHasAControlExceptTheHostOnlyOnes)
{
    auto& walk = openOnDesktop();
    auto& e = *editor;
    using ui::MainPage;
    const auto views = musicianViews (e, walk);

    for (const auto& view : views)
    {
        SCOPED_TRACE (view.name);
        e.setActivePage (view.page);
        view.open();
        walk.visit (view.name);
        leaveView (e, walk);
    }

    e.setActivePage (MainPage::matrix);
    auto& inspector = pageAs<ui::widgets::MatrixPage> (e, MainPage::matrix).getInspector();
    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        e.getKnobRegistry().setSelectedSlot (slot);
        for (int target = 1; target <= numSlotTargets; ++target)
        {
            inspector.getTargetChooser().setSelectedId (target, juce::sendNotificationSync);
            // A route's depth takes a drag once the route has a source and a destination.
            walk.setPlain ("mod" + juce::String (slot) + "Source", 1);
            walk.setPlain ("mod" + juce::String (slot) + "Target" + juce::String (target) + "Dest", 1);
            walk.visit ("Matrix slot " + juce::String (slot) + " target " + juce::String (target));
        }
    }

    juce::StringArray unbound;
    for (auto* parameter : processor().getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        const bool found = walk.foundIn.count (id) > 0;
        if (hostOnlyParameters.count (id) > 0)
            EXPECT_FALSE (found) << id << " is listed as host-only but has a control: " << walk.foundIn[id];
        else if (! found)
            unbound.add (id);
    }
    EXPECT_TRUE (unbound.isEmpty()) << unbound.size() << " parameters have no control: " << unbound.joinIntoString (", ");
    for (const auto& [id, what] : walk.misread)
        ADD_FAILURE() << id << ": " << what;
    for (const auto& [id, what] : walk.miswritten)
        ADD_FAILURE() << id << ": " << what;
}

/** Notes every component showing under the root whose own text is cut at the scale: shortened
    with an ellipsis, or with a glyph reaching past the part of the component that shows (its
    bounds within its parents', and any clip it paints under). */
void findCutTexts (juce::Component& root, float scale, const juce::String& where, std::map<juce::String, juce::String>& cuts)
{
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    std::function<void (juce::Component&, juce::Rectangle<int>)> visit = [&] (juce::Component& c, juce::Rectangle<int> shownInRoot)
    {
        if (! c.isVisible() || shownInRoot.isEmpty())
            return;
        const auto shown = c.getLocalArea (&root, shownInRoot);
        const auto glyphs = widgets_test::glyphsPaintedBy (c, scale);
        const auto text = widgets_test::charactersOf (glyphs);
        juce::StringArray faults;
        if (text.contains ("...") || text.contains (ellipsis))
            faults.add ("shortened");
        for (const auto& painted : glyphs)
        {
            // A pixel's slack at the edges: outlines reach a little past the line they sit on.
            const auto visible = shown.getIntersection (painted.clip).toFloat().expanded (1.0f);
            if (! painted.area.isEmpty() && ! visible.contains (painted.area))
            {
                faults.add ("cut at " + painted.area.toString() + " outside " + visible.toString());
                break;
            }
        }
        if (! faults.isEmpty())
            cuts.emplace (describe (c) + " \"" + text + "\"", where + ": " + faults.joinIntoString (", "));
        for (auto* child : c.getChildren())
            visit (*child, shownInRoot.getIntersection (root.getLocalArea (child, child->getLocalBounds())));
    };
    visit (root, root.getLocalBounds());
}

TEST_F (ParameterCoverage, EveryValueShowsWholeAtEveryScale)
{
    auto& walk = openOnDesktop();
    auto& e = *editor;

    // The numeric parameters (choices and switches change which controls show, so the views set
    // those): every value text at both ends of its range, at its default and where the
    // parameter's own text is longest.
    std::vector<juce::RangedAudioParameter*> numeric;
    for (auto* parameter : processor().getParameters())
        if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr || dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr)
            numeric.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));
    ASSERT_FALSE (numeric.empty());

    struct Setting
    {
        const char* name;
        std::function<float (juce::RangedAudioParameter&)> value;
    };
    const Setting settings[] = { { "lowest", [] (auto&) { return 0.0f; } },
                                 { "highest", [] (auto&) { return 1.0f; } },
                                 { "default", [] (auto& p) { return p.getDefaultValue(); } },
                                 { "longest text", [] (auto& p)
                                   {
                                       // Not always at an end: "-9.5 dB" is longer than "-60 dB".
                                       auto longest = 0.0f;
                                       for (int step = 0; step <= 40; ++step)
                                           if (p.getText (step / 40.0f, 64).length() > p.getText (longest, 64).length())
                                               longest = step / 40.0f;
                                       return longest;
                                   } } };

    std::map<juce::String, juce::String> cuts;
    const auto checkView = [&] (const juce::String& name)
    {
        for (const auto& setting : settings)
        {
            for (auto* parameter : numeric)
                hostWriteNormalised (*parameter, setting.value (*parameter));
            walk.settle();
            for (const auto scale : { 0.75f, 1.0f, 1.5f })
            {
                e.setDisplayScale (scale);
                findCutTexts (e.getContent(), scale, name + ", " + setting.name + ", " + juce::String (juce::roundToInt (scale * 100.0f)) + "%", cuts);
            }
        }
    };

    for (const auto& view : musicianViews (e, walk))
    {
        e.setActivePage (view.page);
        view.open();
        checkView (view.name);
        leaveView (e, walk);
    }

    e.setActivePage (ui::MainPage::matrix);
    auto& inspector = pageAs<ui::widgets::MatrixPage> (e, ui::MainPage::matrix).getInspector();
    e.getKnobRegistry().setSelectedSlot (1);
    walk.setPlain ("mod1Source", 1);
    for (int target = 1; target <= numSlotTargets; ++target)
    {
        inspector.getTargetChooser().setSelectedId (target, juce::sendNotificationSync);
        walk.setPlain ("mod1Target" + juce::String (target) + "Dest", 1);
    }
    checkView ("Matrix slot 1");

    for (const auto& [what, where] : cuts)
        ADD_FAILURE() << what << " at " << where;
}
} // namespace
} // namespace vantrel::test
