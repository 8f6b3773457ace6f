#pragma once

#include "ui/pages/cards/PageHeader.h"
#include "ui/pages/matrix/MatrixSlotInspector.h"
#include "ui/pages/matrix/RoutingRow.h"

#include "corvel/widgets/CoalescedAsyncCall.h"
#include "corvel/widgets/EmptyState.h"
#include "corvel/widgets/SectionFrame.h"

#include <array>
#include <functional>
#include <memory>

class VantrelAudioProcessor;

namespace vantrel::ui
{
class KnobRegistry;
}

namespace vantrel::ui::widgets
{
/** The modulation matrix page: the eight slots as routing rows in two columns under painted column
    heads, a route count in the header, and below them the selected slot's inspector, or an
    invitation to drag a source onto a control while no slot holds anything.

    Any number of matrix changes, from any thread, mark the page; it reads them in one posted
    refresh of the whole page (count, rows and inspector). */
class MatrixPage : public corvel::widgets::SectionFrame
{
public:
    explicit MatrixPage (VantrelAudioProcessor& processor);
    ~MatrixPage() override;

    /** Asks the editor to run the guided tutorial that shows how to route modulation. */
    std::function<void()> onShowMe;

    /** Counts the slots again and shows every value of the matrix. */
    void refresh();
    /** Shows a slot as the selected one (the registry's selected-slot handler). */
    void selectSlot (int slot);
    int getSelectedSlot() const noexcept { return selectedSlot; }

    const juce::String& getStatusText() const noexcept { return statusText; }
    int getActiveCount() const noexcept { return activeCount; }
    int getPartialCount() const noexcept { return partialCount; }
    /** How many refreshes the page has run, for the tests and the benchmark. */
    int getRefreshCount() const noexcept { return refreshCount; }

    RoutingRow& getRow (int slot) { return *rows[(size_t) juce::jlimit (1, 8, slot) - 1]; }
    MatrixSlotInspector& getInspector() noexcept { return inspector; }
    corvel::widgets::EmptyState& getEmptyState() noexcept { return emptyState; }
    primitives::PageHeader& getHeader() noexcept { return header; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Shown again: chip colours follow a theme chosen meanwhile. */
    void visibilityChanged() override;

private:
    class ChangeMarker;

    void pulseDestination (int destination);
    std::array<juce::Rectangle<int>, 2> columns (juce::Rectangle<int> area) const;

    VantrelAudioProcessor& processor;
    KnobRegistry& registry;
    primitives::PageHeader header;
    corvel::widgets::EmptyState emptyState;
    std::array<std::unique_ptr<RoutingRow>, 8> rows;
    MatrixSlotInspector inspector;
    std::unique_ptr<ChangeMarker> changeMarker;

    juce::String statusText;
    int activeCount = 0, partialCount = 0;
    int selectedSlot = 1;
    int refreshCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixPage)
};
} // namespace vantrel::ui::widgets
