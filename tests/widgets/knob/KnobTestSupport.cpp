/*
 * Supplies the knob and scrub-field tests with hand-built mouse events and a fake modulation
 * routing. FakeRouting holds one route's state in hasRoute and depth. install gives a widget
 * lambdas that capture this and read or change that state, so the routing must outlive the widget.
 * Each hook call appends a tag to log, so tests can check the order of calls. begin, set and end
 * forward to the optional depth parameter as a host change gesture, and closeMenus makes sure no
 * popup stays open for the next step.
 */
#include "widgets/knob/KnobTestSupport.h"

#include "widgets/harness/Input.h"

namespace knob_test
{
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                             juce::Point<float> downPosition, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    // Pressure, orientation, rotation and both tilts are zero, and the target is both the event
    // and the originating component. The drag flag is true exactly when position differs from
    // downPosition.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &target, &target, now, downPosition, now, clicks, position != downPosition);
}

FakeRouting::FakeRouting (juce::RangedAudioParameter* p) : depthParameter (p) {}

juce::String FakeRouting::describe() const
{
    // Depth is shown as a rounded percentage, so 0.4 gives "Modulating: Velocity 40%". With no
    // route the text is empty.
    return hasRoute ? "Modulating: Velocity " + juce::String (juce::roundToInt (depth * 100.0f)) + "%" : juce::String();
}

void FakeRouting::begin()
{
    log.add ("begin");
    if (depthParameter != nullptr)
        depthParameter->beginChangeGesture();
}

void FakeRouting::set (float newDepth)
{
    depth = newDepth;
    log.add ("set " + juce::String (newDepth, 3));
    if (depthParameter != nullptr)
        depthParameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, std::abs (newDepth)));
}

void FakeRouting::end()
{
    log.add ("end");
    if (depthParameter != nullptr)
        depthParameter->endChangeGesture();
}

void FakeRouting::install (corvel::widgets::Knob& knob)
{
    // Only the knob's remove hook also zeroes depth; the scrub field's version below leaves depth
    // as it was.
    knob.setModulationDescription ([this] { return describe(); },
                                   [this]
                                   {
                                       log.add ("remove");
                                       hasRoute = false;
                                       depth = 0.0f;
                                   });
    // The depth getter reports 0 while there is no route, whatever depth holds.
    knob.setDepthCallbacks ([this] { return hasRoute ? depth : 0.0f; }, [this] { begin(); },
                            [this] (float d) { set (d); }, [this] { end(); });
    knob.setModulationSources (sourceNames,
                               [this] (int source)
                               {
                                   log.add ("assign " + juce::String (source));
                                   hasRoute = true;
                               });
    knob.setModulationColourProvider ([this] { return hasRoute ? colour : juce::Colours::transparentBlack; });
    knob.setMidiLearnCallback ([this] { log.add ("learn"); });
    knob.setRevealInMatrixCallback ([this] { log.add ("reveal"); });
}

void FakeRouting::install (corvel::widgets::ScrubField& field)
{
    field.setModulationDescription ([this] { return describe(); },
                                    [this]
                                    {
                                        log.add ("remove");
                                        hasRoute = false;
                                    });
    field.setDepthCallbacks ([this] { return hasRoute ? depth : 0.0f; }, [this] { begin(); },
                             [this] (float d) { set (d); }, [this] { end(); });
    field.setModulationSources (sourceNames,
                                [this] (int source)
                                {
                                    log.add ("assign " + juce::String (source));
                                    hasRoute = true;
                                });
    field.setModulationColourProvider ([this] { return hasRoute ? colour : juce::Colours::transparentBlack; });
    field.setMidiLearnCallback ([this] { log.add ("learn"); });
    field.setRevealInMatrixCallback ([this] { log.add ("reveal"); });
}

bool closeMenus()
{
    // The result is true when a menu was open; the pump lets the dismissal run before the caller
    // goes on.
    const auto had = juce::PopupMenu::dismissAllActiveMenus();
    widgets_test::pumpMessages (30);
    return had;
}
} // namespace knob_test
