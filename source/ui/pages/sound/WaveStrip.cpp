/*
 * Binds ten WaveCells to the oscillator's "osc<N>Wave" choice parameter. Cell releases, arrow keys
 * and the mouse wheel all go through selectWave, which sends one host gesture. Cells are lit only
 * by refreshSelection, which the asynchronous parameter listener calls, so the strip always shows
 * the parameter's value rather than the last click. When that parameter is missing or is not a
 * choice, every input and refresh does nothing.
 */
#include "ui/pages/sound/WaveStrip.h"

#include "corvel/widgets/AsyncParamListener.h"

namespace vantrel::ui::widgets
{
namespace
{
// For example, oscIndex 2 gives "osc2Wave".
juce::String waveParameterId (int oscIndex) { return "osc" + juce::String (oscIndex) + "Wave"; }
} // namespace

WaveStrip::WaveStrip (juce::AudioProcessorValueTreeState& tree, int index) : state (tree), oscIndex (index)
{
    setTitle ("Oscillator " + juce::String (oscIndex) + " wave selector");
    setWantsKeyboardFocus (true);
    // Null when the ID is unknown or the parameter is not an AudioParameterChoice; every method
    // below checks for this.
    waveParameter = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (waveParameterId (oscIndex)));

    for (int i = 0; i < (int) cells.size(); ++i)
    {
        auto cell = std::make_unique<WaveCell> (i);
        cell->setClickingTogglesState (false); // the parameter, not the click, decides the lit cell
        // A press that is dragged off the cell before release selects nothing.
        cell->onRelease = [this, i] (bool inside)
        {
            if (inside)
                selectWave (i);
        };
        addAndMakeVisible (*cell);
        cells[(size_t) i] = std::move (cell);
    }

    // Notifications arrive asynchronously, so refreshSelection is also called directly to light
    // the current wave before the first notification.
    listener = corvel::widgets::AsyncParamListener::forComponent (state, { waveParameterId (oscIndex) }, *this,
                                                                  [] (WaveStrip& strip) { strip.refreshSelection(); });
    refreshSelection();
}

WaveStrip::~WaveStrip() = default;

void WaveStrip::selectWave (int index)
{
    // An unchanged wave sends no gesture, so the host never records an empty edit.
    if (waveParameter == nullptr || index == waveParameter->getIndex())
        return;
    waveParameter->beginChangeGesture();
    waveParameter->setValueNotifyingHost (waveParameter->convertTo0to1 ((float) index));
    waveParameter->endChangeGesture();
}

void WaveStrip::stepWave (int delta)
{
    if (waveParameter == nullptr)
        return;
    const int count = (int) cells.size();
    // C++ % keeps the sign of the dividend, hence the second modulo: with 10 cells, index 0 and
    // delta -1 give (-1 % 10 + 10) % 10 = 9.
    selectWave (((waveParameter->getIndex() + delta) % count + count) % count);
}

void WaveStrip::refreshSelection()
{
    if (waveParameter == nullptr)
        return;
    const int current = waveParameter->getIndex();
    for (int i = 0; i < (int) cells.size(); ++i)
        cells[(size_t) i]->setToggleState (i == current, juce::dontSendNotification);
}

bool WaveStrip::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Returning false for modified arrows leaves those key combinations to other handlers.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
    {
        stepWave (-1);
        return true;
    }
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
    {
        stepWave (1);
        return true;
    }
    return false;
}

void WaveStrip::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive deltaY (wheel up) steps backwards, like the left and down arrows.
    if (wheel.deltaY > 0.0f)
        stepWave (-1);
    else if (wheel.deltaY < 0.0f)
        stepWave (1);
}

void WaveStrip::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    constexpr float gap = 8.0f;
    // Two rows of five equally flexing cells, with fixed 8-pixel spacer items between them;
    // cells[r * 5 + c] places cells 0..4 in the top row.
    juce::FlexBox rows[2];
    for (int r = 0; r < 2; ++r)
    {
        rows[r].flexDirection = juce::FlexBox::Direction::row;
        for (int c = 0; c < 5; ++c)
        {
            if (c > 0)
                rows[r].items.add (juce::FlexItem().withWidth (gap));
            if (auto& cell = cells[(size_t) (r * 5 + c)])
                rows[r].items.add (juce::FlexItem (*cell).withFlex (1.0f));
        }
    }

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (rows[0]).withFlex (1.0f));
    column.items.add (juce::FlexItem().withHeight (gap));
    column.items.add (juce::FlexItem (rows[1]).withFlex (1.0f));
    // For a height of 104, each row gets (104 - 8) / 2 = 48 pixels.
    column.performLayout (getLocalBounds().toFloat());
}
} // namespace vantrel::ui::widgets
