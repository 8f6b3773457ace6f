/*
 * Maps each page to its display title and to its key in the learning catalogue.
 */
#include "ui/MainPage.h"

namespace vantrel::ui
{
juce::String pageTitle (MainPage page)
{
    switch (page)
    {
        case MainPage::perform: return "Perform";
        case MainPage::pattern: return "Pattern";
        case MainPage::effects: return "Effects";
        case MainPage::matrix:  return "Matrix";
        // Breaks out so that sound shares the fallback return with any value outside the enum.
        case MainPage::sound:   break;
    }
    return "Sound";
}

juce::String learningPageKey (MainPage page)
{
    switch (page)
    {
        case MainPage::perform: return "macros";
        case MainPage::pattern: return "pattern";
        case MainPage::effects: return "fx";
        case MainPage::matrix:  return "matrix";
        case MainPage::sound:   break;
    }
    return "sound";
}
} // namespace vantrel::ui
