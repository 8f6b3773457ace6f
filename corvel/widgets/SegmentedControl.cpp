/*
 * Binds a row of SegmentCells to a choice parameter. A click goes to choose, which writes the
 * index inside one begin/end gesture and then calls onChange. Changes from any source reach
 * ParamListener, which only triggers a coalesced call. That call re-syncs the toggle states
 * through a SafePointer. resized shares the width equally, while the ideal width sums the widths
 * the cells had when they were built.
 */
#include "corvel/widgets/SegmentedControl.h"

#include <atomic>

namespace corvel::widgets
{
namespace
{
int nextRadioGroupId()
{
    // Every control gets a group of its own, so two controls never steal each other's cells.
    static std::atomic<int> counter { 2000 };
    // The counter is atomic, so controls built on different threads still get distinct ids; the
    // first id is 2001.
    return ++counter;
}
} // namespace

SegmentedControl::ParamListener::ParamListener (juce::AudioProcessorParameter& p, std::function<void()> fn)
    : parameter (p), call (std::move (fn))
{
    // The registration lasts as long as the listener; its destructor removes it.
    parameter.addListener (this);
}

SegmentedControl::ParamListener::~ParamListener()
{
    parameter.removeListener (this);
}

void SegmentedControl::ParamListener::parameterValueChanged (int, float)
{
    // This may run on the audio thread, so it only triggers the posted call.
    call.trigger();
}

SegmentedControl::SegmentedControl (juce::AudioParameterChoice& p, juce::StringArray labels)
    : parameter (p), radioGroupId (nextRadioGroupId())
{
    for (int i = 0; i < labels.size(); ++i)
    {
        auto cell = std::make_unique<SegmentCell> (labels[i]);
        // dontSendNotification keeps joining the group from firing any click callbacks.
        cell->setRadioGroupId (radioGroupId, juce::dontSendNotification);
        cell->setClickingTogglesState (true);
        // Each cell captures its own index, which is the choice index it sets.
        cell->onClick = [this, i] { choose (i); };
        addAndMakeVisible (*cell);
        // Widths are recorded once here; later label changes do not alter the ideal width.
        cellWidths.push_back (cell->getWidth());
        cells.push_back (std::move (cell));
    }

    // A queued re-synchronisation can outlive the control; the guard makes it do nothing then.
    juce::Component::SafePointer<SegmentedControl> safe (this);
    listener = std::make_unique<ParamListener> (parameter, [safe]
                                                {
                                                    if (auto* self = safe.getComponent())
                                                        self->syncFromParameter();
                                                });
    // Lights the cell that matches the parameter before any change arrives.
    syncFromParameter();
    updateIdealWidth();
    setSize (idealWidth, 44);
}

SegmentedControl::~SegmentedControl()
{
    // Removes the parameter listener before the cells are torn down.
    listener.reset();
}

int SegmentedControl::currentIndex() const
{
    return parameter.getIndex();
}

void SegmentedControl::syncFromParameter()
{
    const auto index = currentIndex();
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setToggleState (static_cast<int> (i) == index, juce::dontSendNotification);
}

void SegmentedControl::choose (int index)
{
    // Choosing the current index sends no gesture and calls no onChange.
    if (index == currentIndex())
        return;

    parameter.beginChangeGesture();
    // Maps the index into the parameter's normalised range; with three choices, index 2 becomes
    // 1.0.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (index)));
    parameter.endChangeGesture();

    if (auto callback = onChange)
        callback (index);
}

void SegmentedControl::updateIdealWidth()
{
    idealWidth = 0;
    for (size_t i = 0; i < cellWidths.size(); ++i)
        idealWidth += cellWidths[i] + (i > 0 ? gap : 0);
}

void SegmentedControl::setGap (int pixels)
{
    if (pixels == gap)
        return;

    gap = pixels;
    updateIdealWidth();
    setSize (idealWidth, 44);
    // Re-lays the cells even when setSize leaves the size as it was.
    resized();
}

void SegmentedControl::setGapToken (SpacingToken token)
{
    setGap (spacingPixels (token));
}

void SegmentedControl::resized()
{
    const auto n = static_cast<int> (cells.size());
    if (n == 0)
        return;

    const auto r = getLocalBounds();
    // Gaps are taken first and leftover pixels go one each to the first cells; 199 pixels, three
    // cells and a gap of 4 leave 191, which gives 64, 64 and 63.
    const int available = juce::jmax (0, r.getWidth() - (n - 1) * gap);
    const int base = available / n;
    const int extra = available % n;

    int x = r.getX();
    for (int i = 0; i < n; ++i)
    {
        const int w = base + (i < extra ? 1 : 0);
        cells[static_cast<size_t> (i)]->setBounds (x, r.getY(), w, r.getHeight());
        x += w + gap;
    }
}
} // namespace corvel::widgets
