/*
 * Dims a bypassable panel's children to its hierarchy tier's active or inactive child alpha, and
 * reapplies that alpha whenever the active state or the child list changes.
 */
#include "ui/pages/cards/SectionPanel.h"

#include "ui/theme/HierarchyTier.h"

namespace vantrel::ui::widgets
{
SectionPanel::SectionPanel (const juce::String& title) : corvel::widgets::BypassablePanel (title) {}

SectionPanel::~SectionPanel() = default;

void SectionPanel::applyActiveAlpha (bool active)
{
    const auto style = hierarchyTierStyle (hierarchyTierOf (*this));
    const auto alpha = active ? style.activeChildAlpha : style.inactiveChildAlpha;
    auto* chip = getBypassChip();
    // The bypass chip and children marked to ignore their parent's alpha are skipped, so the
    // control that re-enables the card keeps full visibility.
    for (auto* child : getChildren())
        if (child != chip && ! ignoresParentAlpha (*child))
            dimTo (*child, alpha);
}

void SectionPanel::childrenChanged()
{
    corvel::widgets::BypassablePanel::childrenChanged();
    applyActiveAlpha (isActive());
}

void SectionPanel::activeStateChanged (bool active) { applyActiveAlpha (active); }
} // namespace vantrel::ui::widgets
