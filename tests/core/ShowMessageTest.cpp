/*
 * Tests the message output. By default each text goes to standard error with a newline.
 * MessageCollector objects capture texts, nest, and can forward them to the collector outside.
 * Formatted texts are kept at any length.
 */
#include "core/ShowMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace twr;

namespace {

using testing::ElementsAre;

TEST(ShowMessageTest, DefaultSinkWritesEachTextToStandardError)
{
    testing::internal::CaptureStderr();
    ShowMessage("No memory");
    ShowMessageF("Only %d file handles available!", 60);
    // Each text is followed by one newline, and the format argument is filled in.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No memory\nOnly 60 file handles available!\n");
}

TEST(ShowMessageTest, CollectorsNestAndRestoreTheSinkBefore)
{
    MessageCollector outer;
    {
        // With Forward::Yes the inner collector keeps the text and also passes it to the outer
        // one. Its destruction restores the outer collector as the sink.
        MessageCollector inner(MessageCollector::Forward::Yes);
        ShowMessage("both");
        EXPECT_THAT(inner.Texts(), ElementsAre("both"));
    }
    ShowMessage("outer only");
    EXPECT_THAT(outer.Texts(), ElementsAre("both", "outer only"));
}

TEST(ShowMessageTest, FormattedTextsAreNeverCut)
{
    MessageCollector messages;
    // A 5000-byte argument is used so the formatted text is far longer than a small fixed buffer.
    const std::string name(5000, 'n');
    ShowMessageF("Read error in File %s", name.c_str());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Read error in File " + name);
}

} // namespace
