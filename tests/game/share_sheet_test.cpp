// The desktop sandbox of the share sheet and of the mail and text-message windows: it shows
// exactly what would be sent, and only "Send" sends it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/json_util.h"
#include "engine/test_engine.h"
#include "platform/mail.h"
#include "platform/share_sheet.h"
#include "platform/sms.h"

namespace quibbly {
namespace {

class SandboxSheetTest : public ::testing::Test {
protected:
    // Reads the log anew on each call, one JSON object per line. If the file does not exist,
    // getline fails at once and the result is empty, which is how the tests see that nothing was
    // sent.
    std::vector<nlohmann::json> outbox() {
        std::vector<nlohmann::json> out;
        std::ifstream in(te.engine().files().pathForFile("outbox.log", engine::BaseDir::documents));
        for (std::string line; std::getline(in, line);) {
            if (auto j = engine::parseJson(line)) out.push_back(*j);
        }
        return out;
    }
    // Must be declared before sheet, which is built from its engine and has to be destroyed before
    // it.
    engine::TestEngine te;
    SandboxSheet sheet{te.engine()};
};

TEST_F(SandboxSheetTest, ShowsTheShareVerbatimAndSendsOnlyOnSend) {
    SandboxShareSheet share(sheet);
    // The quotes and the line break also test the log: an unescaped line break would split the
    // record over two lines, and it would not read back as one object.
    const std::string message = "He said \"hi\"\nand left. Come play Quibbly with me!";
    // Starts unset, so a callback that did not run can be told from one that reported false.
    std::optional<bool> result;
    share.show(ShareRequest{"twitter", message, "http://q.example/dl", "/res/Icon-152.png"},
               [&](bool sent) { result = sent; });
    te.advance(20);
    EXPECT_TRUE(te.hasText("Twitter"));
    EXPECT_TRUE(te.hasText(message)) << "quotes and line breaks shown as they are";
    EXPECT_TRUE(te.hasText("http://q.example/dl"));
    EXPECT_TRUE(te.hasText("Icon-152.png"));
    EXPECT_TRUE(outbox().empty());

    ASSERT_TRUE(te.tap("Send"));
    te.advance(20);
    ASSERT_EQ(result, std::optional<bool>(true));
    EXPECT_FALSE(sheet.isOpen());
    EXPECT_FALSE(te.hasText(message));
    auto sent = outbox();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["kind"], "share");
    EXPECT_EQ(sent[0]["service"], "twitter");
    EXPECT_EQ(sent[0]["message"], message);
    EXPECT_EQ(sent[0]["url"], "http://q.example/dl");
}

TEST_F(SandboxSheetTest, CancelSendsNothing) {
    SandboxMail mail(sheet);
    std::optional<bool> result;
    mail.compose(MailRequest{{"support@example.com"}, "Quibbly Feedback", "<Enter Suggestions>"},
                 [&](bool sent) { result = sent; });
    te.advance(20);
    EXPECT_TRUE(te.hasText("New Mail"));
    EXPECT_TRUE(te.hasText("support@example.com"));
    EXPECT_TRUE(te.hasText("Quibbly Feedback"));
    EXPECT_TRUE(te.hasText("<Enter Suggestions>"));
    ASSERT_TRUE(te.tap("Cancel"));
    te.advance(20);
    // Cancel still answers the caller, with false, and does not leave it waiting.
    EXPECT_EQ(result, std::optional<bool>(false));
    EXPECT_TRUE(outbox().empty());
    EXPECT_FALSE(te.hasText("New Mail"));
}

TEST_F(SandboxSheetTest, TheSheetTakesEveryTouchAndANewSheetReplacesTheOld) {
    int beneath = 0;
    // Covers the whole 320 x 480 stage and is added before the sheet, so it would count any touch
    // the sheet let through.
    auto under = te.engine().display().newRect(&te.engine().stage().overlay(), 160, 240, 320, 480);
    under->addTouchListener([&](engine::TouchEvent&) {
        ++beneath;
        return true;
    });
    SandboxSms sms(sheet);
    std::vector<bool> results;
    sms.compose(SmsRequest{{}, "first"}, [&](bool s) { results.push_back(s); });
    // A corner of the stage, where a sheet that took touches only on its own controls would let
    // this one fall to the rectangle.
    te.tapAt(20, 20);
    EXPECT_EQ(beneath, 0);
    sms.compose(SmsRequest{{}, "second"}, [&](bool s) { results.push_back(s); });
    // The replaced sheet reports false from within the second compose call, before any time
    // passes, so its caller gets an answer too.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(te.hasText("first"));
    EXPECT_TRUE(te.hasText("second"));
    te.tap("Send");
    te.advance(20);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    // Only the second message is logged; being replaced counts as a cancel.
    ASSERT_EQ(outbox().size(), 1u);
    EXPECT_EQ(outbox()[0]["body"], "second");
}

}  // namespace
}  // namespace quibbly
