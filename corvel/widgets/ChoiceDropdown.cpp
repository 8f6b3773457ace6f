/*
 * Wraps a combo box in a component that it fills. The box is either filled from a choice parameter
 * and bound to it through an attachment, or left empty for the owner to fill. The inner box
 * overrides the popup: it copies the box's item menu, ticks items by the owner's isItemTicked hook
 * or by the selected ID, and shows it through showMenuFrom with a guarded result callback. Style
 * and compact flags are stored as properties on the box for the look and feel, and getIdealWidth
 * measures the items against them.
 */
#include "corvel/widgets/ChoiceDropdown.h"

#include "corvel/widgets/MenuFrom.h"
#include "corvel/widgets/Typography.h"

#include <cmath>

namespace corvel::widgets
{
ChoiceDropdown::ContainedComboBox::ContainedComboBox (ChoiceDropdown& owner) : dropdown (owner)
{
}

juce::PopupMenu ChoiceDropdown::ContainedComboBox::buildPopupMenu()
{
    juce::PopupMenu menu;
    // Copied, so the ticking below changes only this popup and not the box's own menu.
    if (auto* root = getRootMenu())
        menu = *root;

    // An empty box still opens, showing one disabled, unticked item with ID 1 and the no-choices
    // text.
    if (menu.getNumItems() == 0)
    {
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
        return menu;
    }

    const auto selected = getSelectedId();
    // Passing true also visits submenus; items with ID 0, such as separators and headers, are left
    // as they are.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();
        if (item.itemID != 0)
            item.isTicked = dropdown.isItemTicked ? dropdown.isItemTicked (item.itemID) : item.itemID == selected;
    }
    return menu;
}

void ChoiceDropdown::ContainedComboBox::showPopup()
{
    if (! isEnabled())
        return;

    // Sized from the box: at least its width, one column, and items as tall as the box.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withItemThatMustBeVisible (getSelectedId())
                             .withInitiallySelectedItem (getSelectedId())
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (getHeight());

    // The menu may finish after the box is deleted; the safe pointer turns that case into a no-op.
    juce::Component::SafePointer<ContainedComboBox> safe (this);
    showMenuFrom (*this, buildPopupMenu(), options, [safe] (int result)
    {
        auto* self = safe.getComponent();
        if (self == nullptr)
            return;

        self->hidePopup();
        // Result 0 means the menu was dismissed without a choice, so the selection stays as it
        // was.
        if (result != 0)
            self->setSelectedId (result, juce::sendNotificationAsync);

        // Focus returns to the box's accessibility handler after the menu closes.
        if (auto* handler = self->getAccessibilityHandler())
            handler->grabFocus();
    });
}

ChoiceDropdown::ChoiceDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                const juce::String& label)
{
    box = std::make_unique<ContainedComboBox> (*this);
    configureBox (label);

    // Item IDs are index + 1 because a combo box treats ID 0 as no selection; for example, choices
    // A, B and C get IDs 1, 2 and 3.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId)))
        for (int i = 0; i < choice->choices.size(); ++i)
            box->addItem (choice->choices[i].toUpperCase(), i + 1);

    addAndMakeVisible (*box);

    // The attachment is made after the items exist. Any existing parameter is attached, including
    // one that is not a choice and so left the box empty.
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterId,
                                                                                                *box);
}

ChoiceDropdown::ChoiceDropdown (const juce::String& label)
{
    box = std::make_unique<ContainedComboBox> (*this);
    configureBox (label);
    addAndMakeVisible (*box);
}

ChoiceDropdown::~ChoiceDropdown()
{
    // The attachment refers to the box, so it is released first.
    attachment.reset();
    box.reset();
}

void ChoiceDropdown::configureBox (const juce::String& label)
{
    box->setWantsKeyboardFocus (true);
    box->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    box->setTitle (label);
    box->setTooltip (label);
    box->setHelpText ("Choose " + label.toLowerCase() + ".");
    box->setJustificationType (juce::Justification::centredLeft);
    box->setScrollWheelEnabled (false);
}

void ChoiceDropdown::addItem (const juce::String& text, int itemId)
{
    box->addItem (text, itemId);
}

void ChoiceDropdown::clear()
{
    box->clear (juce::sendNotificationAsync);
}

int ChoiceDropdown::getSelectedId() const
{
    return box->getSelectedId();
}

void ChoiceDropdown::setSelectedId (int itemId, juce::NotificationType notification)
{
    box->setSelectedId (itemId, notification);
}

void ChoiceDropdown::setJustification (juce::Justification justification)
{
    box->setJustificationType (justification);
}

void ChoiceDropdown::setCompact (bool compact)
{
    // Both property names carry the same flag, but getIdealWidth reads only the corvel one.
    box->getProperties().set ("corvel.compactChoice", compact);
    box->getProperties().set ("vantrel.compactChoice", compact);
    resized();
    repaint();
}

void ChoiceDropdown::setStyle (int newStyle)
{
    if (newStyle == style)
        return;

    style = newStyle;
    // Only style 1 sets the header flag; any other value clears it.
    box->getProperties().set ("corvel.headerChoice", style == 1);
    // Justification is set only on entering style 1; other styles keep whatever justification the
    // box already has.
    if (style == 1)
        box->setJustificationType (juce::Justification::centredRight);
    resized();
    repaint();
}

int ChoiceDropdown::getIdealWidth() const
{
    const bool compact = static_cast<bool> (box->getProperties().getWithDefault ("corvel.compactChoice", false));
    const auto font = typography::font (style == 1 ? TextStyle::eyebrow : TextStyle::value);

    int widest = 0;
    for (int i = 0; i < box->getNumItems(); ++i)
        widest = juce::jmax (widest, static_cast<int> (std::ceil (measureTextWidth (font, box->getItemText (i)))));

    return idealWidthFor (widest, style, compact);
}

// Adds the arrow column and padding to the text width, with a floor. Header adds 28 with a minimum
// of 52, compact adds 28 with a minimum of 56, and normal adds 42 with a minimum of 88. Header
// wins over compact. For example, a 50 px widest text gives 78 for header, 78 for compact and 92
// for normal.
int ChoiceDropdown::idealWidthFor (int widest, int style, bool compact)
{
    if (style == 1)
        return juce::jmax (widest + 28, 52);
    if (compact)
        return juce::jmax (widest + 28, 56);
    return juce::jmax (widest + 42, 88);
}

void ChoiceDropdown::resized()
{
    box->setBounds (getLocalBounds());
}
} // namespace corvel::widgets
