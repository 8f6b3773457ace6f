// The editor's side of the CLAP GUI extension on its own, around a small processor whose editor
// the test resizes directly, as an editor does when the user drags its corner or changes its scale.

#include <gtest/gtest.h>

#include "targets/clap/ClapEditorHost.cpp"
#include "tests/common/NullProcessor.h"
#include "tests/common/SkipOrFail.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace vantrel::test
{
namespace
{
class ResizableEditor final : public juce::AudioProcessorEditor
{
public:
    explicit ResizableEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
    {
        setResizable (true, false);
        setResizeLimits (200, 100, 800, 600);
        setSize (300, 200);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

class ProcessorWithEditor final : public vantrel::test::NullProcessor
{
public:
    ProcessorWithEditor() : NullProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)) {}
    const juce::String getName() const override { return "editor host test"; }
    juce::AudioProcessorEditor* createEditor() override { return new ResizableEditor (*this); }
    bool hasEditor() const override { return true; }
};

struct ResizeRequests
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> requests;
    bool accept = true;
};

ResizeRequests* currentRequests = nullptr;

/** As X11 hosts do, keeps a protocol error about a window property the bare test server has no
    window manager for from ending the process. */
struct ScopedXErrorTolerance
{
    ScopedXErrorTolerance()
    {
        juce::XWindowSystem::getInstance(); // loads the X library's functions
        previous = juce::X11Symbols::getInstance()->xSetErrorHandler ([] (::Display*, ::XErrorEvent*) { return 0; });
    }
    ~ScopedXErrorTolerance() { juce::X11Symbols::getInstance()->xSetErrorHandler (previous); }

    ::XErrorHandler previous = nullptr;
};
} // namespace

TEST (ClapEditorHost, EditorResizesGoToTheHostAndARefusedOneIsUndone)
{
    if (std::getenv ("DISPLAY") == nullptr)
        VANTREL_SKIP_OR_FAIL ("no X display");

    const ScopedXErrorTolerance tolerateXErrors;
    ResizeRequests record;
    currentRequests = &record;

    clap::Host host {};
    clap::HostGui gui {};
    gui.requestResize = [] (const clap::Host*, std::uint32_t w, std::uint32_t h) {
        currentRequests->requests.emplace_back (w, h);
        return currentRequests->accept;
    };

    // The host's window, made here with the framework for brevity.
    juce::Component hostWindow;
    hostWindow.setBounds (0, 0, 900, 700);
    hostWindow.addToDesktop (0);
    ASSERT_NE (hostWindow.getWindowHandle(), nullptr);

    ProcessorWithEditor processor;
    {
        clap::ClapEditorHost editorHost (processor, &host, &gui);
        ASSERT_TRUE (editorHost.isValid());
        auto* editor = editorHost.getEditor();

        // Sizes the host sets are constrained and not requested back.
        ASSERT_TRUE (editorHost.setSize (1000, 50));
        EXPECT_EQ (editor->getWidth(), 800);
        EXPECT_EQ (editor->getHeight(), 100);
        ASSERT_TRUE (editorHost.setParent ((unsigned long) (juce::pointer_sized_uint) hostWindow.getWindowHandle()));
        EXPECT_TRUE (record.requests.empty());

        // The editor sizes itself: the host is asked, and accepts.
        editor->setSize (400, 300);
        ASSERT_EQ (record.requests.size(), 1u);
        EXPECT_EQ (record.requests.back(), std::make_pair (400u, 300u));
        EXPECT_EQ (editor->getWidth(), 400);

        // A host that refuses keeps its window, and the editor goes back to fit it.
        record.accept = false;
        editor->setSize (500, 350);
        ASSERT_EQ (record.requests.size(), 2u);
        EXPECT_EQ (record.requests.back(), std::make_pair (500u, 350u));
        EXPECT_EQ (editor->getWidth(), 400);
        EXPECT_EQ (editor->getHeight(), 300);
        EXPECT_EQ (record.requests.size(), 2u) << "undoing is not another request";

        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE (editorHost.getSize (w, h));
        EXPECT_EQ (std::make_pair (w, h), std::make_pair (400u, 300u));
    }
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    currentRequests = nullptr;
}
} // namespace vantrel::test
