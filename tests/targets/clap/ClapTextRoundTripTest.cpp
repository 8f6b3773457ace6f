// A CLAP host's text round trip: for every parameter, value -> text -> value -> text gives the same
// text twice, and no text shows a negative zero.

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "targets/clap/ClapTestHost.h"
#include "tests/common/TextRoundTripValues.h"

#include <string>
#include <vector>

namespace vantrel::test
{
// Checks each parameter the CLAP instance reports against an in-process processor's list, matched
// by index and id. For each of that parameter's round-trip values, it turns the value to text,
// reads the text back, and turns the result to text again. A failure is counted when the two texts
// differ or the text shows a negative zero.
TEST (ClapParameters, EveryTextReadsBackToTheSameText)
{
    TestHost host;
    PluginInstance p (host);
    ASSERT_TRUE (p.isValid());
    VantrelAudioProcessor reference; // the same layout in-process, for the values to try

    const auto count = p.params->count (p.plugin);
    ASSERT_EQ (count, reference.parameterList.size());

    auto textOf = [&p] (clap::ClapId id, double value) {
        std::vector<char> buffer (256, 'x');
        return p.params->valueToText (p.plugin, id, value, buffer.data(), (std::uint32_t) buffer.size()) ? std::string (buffer.data())
                                                                                                       : std::string ("<failed>");
    };

    int failures = 0;
    for (std::uint32_t index = 0; index < count; ++index)
    {
        clap::ParamInfo info {};
        ASSERT_TRUE (p.params->getInfo (p.plugin, index, &info));
        auto* own = reference.parameterList[index];
        ASSERT_EQ (info.id, p.idOf (own->getParameterID().toRawUTF8()));

        for (const auto value : textRoundTripValues (*own))
        {
            const auto text = textOf (info.id, value);
            // Starts as NaN, so a value that textToValue never writes shows as nan in the failure
            // message.
            double back = std::nan ("");
            const bool read = p.params->textToValue (p.plugin, info.id, text.c_str(), &back);
            const auto again = read ? textOf (info.id, back) : std::string ("<unread>");
            // Only the first 20 failures are reported one by one, but the count keeps growing for
            // the final check.
            if ((text != again || showsNegativeZero (text)) && ++failures <= 20)
                ADD_FAILURE() << own->getParameterID() << " at " << value << ": \"" << text << "\" reads back as " << back
                              << ", shown \"" << again << "\"";
        }
    }
    EXPECT_EQ (failures, 0);
}
} // namespace vantrel::test
