// The desktop sandbox of the share sheet and of the mail and text-message windows: it shows
// exactly what would be sent, and only "Send" sends it.
#include "platform/share_sheet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/json_util.h"
#include "platform/mail.h"
#include "platform/sms.h"
#include "support/test_engine.h"

namespace quibbly {
namespace {

// Opens share, mail and text-message windows on one shared SandboxSheet, works them by taps and
// keys, and reads outbox.log to see what was really sent. Send writes one entry and calls back
// with true; Cancel, or a newer sheet taking the place, calls back with false and writes nothing.
// Tests advance the engine by 20 ms after opening or closing so that the screen is up to date
// before they look at it.
class SandboxSheetTest : public ::testing::Test {
protected:
    // Each line of the log is one JSON value. Lines that do not parse are skipped, and a missing
    // file yields an empty list, which is how "nothing sent" appears before the first Send.
    std::vector<nlohmann::json> outbox() {
        std::vector<nlohmann::json> out;
        std::ifstream in(te.engine().files().pathForFile("outbox.log", engine::BaseDir::documents));
        for (std::string line; std::getline(in, line);) {
            if (auto j = engine::parseJson(line)) out.push_back(*j);
        }
        return out;
    }
    // Must stay above the sheet: members are built in declaration order and destroyed in reverse,
    // and the sheet is built from this engine.
    engine::TestEngine te;
    SandboxSheet sheet{te.engine()};
};

TEST_F(SandboxSheetTest, ShowsTheShareVerbatimAndSendsOnlyOnSend) {
    SandboxShareSheet share(sheet);
    const std::string message = "He said \"hi\"\nand left. Come play Quibbly with me!";
    // The optional tells three cases apart: no callback yet, cancelled, and sent.
    std::optional<bool> result;
    share.show(ShareRequest{"twitter", message, "http://q.example/dl", "/res/Icon-152.png"},
               [&](bool sent) { result = sent; });
    te.advance(20);
    EXPECT_TRUE(te.hasText("Twitter"));
    EXPECT_TRUE(te.hasText(message)) << "quotes and line breaks shown as they are";
    EXPECT_TRUE(te.hasText("http://q.example/dl"));
    // Only the last part of the path is shown here. For the packaged picture, the last test
    // expects the image in place of the name.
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
    // The message holds quotes and a line break, so this also proves the escaping: a raw line
    // break would split the entry over two lines of the log.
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
    EXPECT_EQ(result, std::optional<bool>(false));
    EXPECT_TRUE(outbox().empty());
    EXPECT_FALSE(te.hasText("New Mail"));
}

TEST_F(SandboxSheetTest, TheSheetTakesEveryTouchAndANewSheetReplacesTheOld) {
    int beneath = 0;
    // Centred at 160,240 and 320 by 480 in size, the rect reaches from 0,0 to 320,480, so the tap
    // at 20,20 lies within it and would be counted if the sheet let it through.
    auto under = te.engine().display().newRect(&te.engine().stage().overlay(), 160, 240, 320, 480);
    under->addTouchListener([&](engine::TouchEvent&) {
        ++beneath;
        return true;
    });
    SandboxSms sms(sheet);
    std::vector<bool> results;
    sms.compose(SmsRequest{{}, "first"}, [&](bool s) { results.push_back(s); });
    te.tapAt(20, 20);
    EXPECT_EQ(beneath, 0);
    sms.compose(SmsRequest{{}, "second"}, [&](bool s) { results.push_back(s); });
    // The replaced sheet reports false at once, before any time passes, so its caller is not left
    // waiting. The later Send then belongs to the second sheet alone.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(te.hasText("first"));
    EXPECT_TRUE(te.hasText("second"));
    te.tap("Send");
    te.advance(20);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    ASSERT_EQ(outbox().size(), 1u);
    EXPECT_EQ(outbox()[0]["body"], "second");
}

// The packaged picture is shown as a picture; the mail's subject and text take typed text,
// which is what is sent; Return sends, Escape cancels.
TEST_F(SandboxSheetTest, ThePictureIsShownAndTheTextFieldsTakeTypedText) {
    SandboxShareSheet share(sheet);
    const std::string icon = te.engine().files().pathForFile("Icon-152.png");
    share.show(ShareRequest{"", "Hi", "", icon});
    te.advance(20);
    EXPECT_TRUE(te.findImage("Icon-152.png")) << "the picture, not its file name";
    EXPECT_FALSE(te.hasText("Icon-152.png"));
    // Closes the sheet from code, without a tap, so the mail below does not start by replacing an
    // open share.
    sheet.cancel();

    SandboxMail mail(sheet);
    std::optional<bool> result;
    mail.compose(MailRequest{{"help@q.example"}, "Feedback", "Dear team,"}, [&](bool sent) { result = sent; });
    te.advance(20);
    auto key = [&](const std::string& name) {
        te.engine().injectKey(engine::KeyEvent{name, "down"});
        te.engine().injectKey(engine::KeyEvent{name, "up"});
        te.advance(20);
    };
    auto& keyboard = te.engine().keyboard();
    key("tab");  // Subject: the first field that takes text (To does not)
    ASSERT_TRUE(keyboard.focused());
    EXPECT_EQ(keyboard.focused()->name, "sheet field Subject");
    // Typed text goes to the end of what the field already holds: "Feedback" becomes "Feedback
    // about the game".
    te.engine().injectText(" about the game");
    key("tab");
    EXPECT_EQ(keyboard.focused()->name, "sheet field Message");
    te.engine().injectText(" it is fun.");
    // Backspace removes just the final full stop, and the "!" takes its place.
    key("backspace");
    te.engine().injectText("!");
    EXPECT_TRUE(te.hasText("Dear team, it is fun!"));
    // Return sends even while the message field has the focus; it does not add a line break to the
    // text.
    key("return");
    te.advance(20);
    ASSERT_EQ(result, std::optional<bool>(true));
    auto sent = outbox();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["subject"], "Feedback about the game");
    EXPECT_EQ(sent[0]["body"], "Dear team, it is fun!");
    EXPECT_EQ(sent[0]["to"], nlohmann::json::array({"help@q.example"}));

    // Clears the true left by the first mail, so the false below can only come from this one.
    result.reset();
    mail.compose(MailRequest{{"help@q.example"}, "Again", "x"}, [&](bool sent) { result = sent; });
    te.advance(20);
    key("escape");
    te.advance(20);
    EXPECT_EQ(result, std::optional<bool>(false));
    EXPECT_EQ(outbox().size(), 1u);
}

}  // namespace
}  // namespace quibbly
