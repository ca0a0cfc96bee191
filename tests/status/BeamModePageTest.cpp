// The beam mode page on the offscreen platform with a real level request: the FIXED warning,
// what is sent, and how the two radio buttons are enabled and checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include "platform/Ask.h"
#include "platform/Queued.h"
#include "status/BeamModePage.h"
#include "status/LevelRequest.h"
#include "tests/support/TabWalk.h"

namespace korva {
namespace {

// A level request that also remembers every command the page gave it.
class RecordingLevelRequest : public CLevelRequest {
public:
    void SetCommand(const std::string& text) override {
        sent.push_back(text);
        CLevelRequest::SetCommand(text);
    }
    std::vector<std::string> sent;
};

class BeamModePageTest : public ::testing::Test {
protected:
    BeamModePageTest() {
        request.SetLineHandler(
            QueuedLine(&page, [this](const std::string& line) { page.OnReply(line); }));
        page.SetRequest(&request);
        page.show();
        SetAskHandler([this](const AskRequest& question) {
            questions.push_back(question);
            return answer;
        });
    }
    ~BeamModePageTest() override { SetAskHandler({}); }

    QRadioButton* Modulated() {
        return page.findChild<QRadioButton*>(QStringLiteral("beamMode.modulated"));
    }
    QRadioButton* Fixed() {
        return page.findChild<QRadioButton*>(QStringLiteral("beamMode.fixed"));
    }
    void Click(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void Receive(const std::string& line) {
        request.OnReply(line);
        QCoreApplication::processEvents();
    }

    // "M" / "F" for each checked button, "-" for each enabled one.
    std::string Look() {
        std::string look;
        look += Modulated()->isChecked() ? "M" : ".";
        look += Modulated()->isEnabled() ? "-" : " ";
        look += Fixed()->isChecked() ? "F" : ".";
        look += Fixed()->isEnabled() ? "-" : " ";
        return look;
    }

    RecordingLevelRequest request;
    CBeamModePage page;
    std::vector<AskRequest> questions;
    AskAnswer answer = AskAnswer::Cancel;
};

TEST_F(BeamModePageTest, FixedAsksAndCancelRestoresModulated) {
    EXPECT_EQ(Look(), ".-.-");
    Click(Fixed());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(questions[0].icon, AskIcon::Question);
    EXPECT_EQ(questions[0].buttons, AskButtons::OkCancel);
    EXPECT_EQ(questions[0].text,
              QStringLiteral("A STEADY BEAM WILL BE EMITTED \nIN FIXED MODE REGARDLESS OF \n"
                             "MODULATION INPUT,\nSCANFAIL AND BEAMSTOP!\n\n ARE YOU SURE?"));
    EXPECT_EQ(questions[0].parent, page.window());
    EXPECT_TRUE(request.sent.empty());
    EXPECT_EQ(Look(), "M-.-");
    EXPECT_TRUE(page.IsConfirmationArmed());

    Click(Fixed());
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_TRUE(request.sent.empty());
}

TEST_F(BeamModePageTest, FixedConfirmedSendsOnceAndWaitsForTheHead) {
    answer = AskAnswer::Ok;
    Click(Fixed());
    EXPECT_EQ(request.sent, std::vector<std::string>{"!FIXED"});
    EXPECT_EQ(request.CommandText(), "!FIXED");
    EXPECT_TRUE(request.IsActive());
    EXPECT_EQ(Look(), ". F ");

    // A disabled button cannot be clicked at all.
    Click(Fixed());
    EXPECT_EQ(questions.size(), 1u);

    Receive("!FIXED ACK");
    EXPECT_EQ(Look(), ".-F-");

    // Disarmed: FIXED neither asks nor sends, only moves its own mark.
    Click(Modulated());
    EXPECT_EQ(request.sent, (std::vector<std::string>{"!FIXED", "!MODUL"}));
    EXPECT_EQ(Look(), "M . ");
    Receive("!MODUL ACK");
    EXPECT_EQ(Look(), "M-.-");
    // MODULATED armed the confirmation again.
    Click(Fixed());
    EXPECT_EQ(questions.size(), 2u);
}

TEST_F(BeamModePageTest, DisarmedFixedIsIgnored) {
    answer = AskAnswer::Ok;
    Click(Fixed());
    Receive("!FIXED ACK");
    Receive("?LEV X050 M ACK");
    EXPECT_EQ(Look(), "M-F-");  // the report sets only its own mark
    Click(Fixed());
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(request.sent, std::vector<std::string>{"!FIXED"});
    EXPECT_EQ(Look(), ".-F-");  // the operator's click keeps the marks exclusive
}

TEST_F(BeamModePageTest, LevelReportChecksTheReportedMode) {
    Click(Modulated());
    Receive("?LEV X050 F ACK");
    EXPECT_EQ(Look(), "M-F-");
    Click(Modulated());
    EXPECT_EQ(Look(), "M . ");
    Receive("?LEV X050 Q ACK");  // unknown letter: nothing changes
    EXPECT_EQ(Look(), "M . ");
    Receive("?LEV X050 M ACK");
    EXPECT_EQ(Look(), "M-.-");
}

TEST(BeamModePageWithoutRequestTest, AsksButSendsNothing) {
    CBeamModePage page;
    page.show();
    int asked = 0;
    SetAskHandler([&](const AskRequest&) {
        ++asked;
        return AskAnswer::Ok;
    });
    auto* modulated = page.findChild<QRadioButton*>(QStringLiteral("beamMode.modulated"));
    auto* fixed = page.findChild<QRadioButton*>(QStringLiteral("beamMode.fixed"));
    QTest::mouseClick(fixed, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(modulated->isEnabled());
    EXPECT_FALSE(fixed->isEnabled());
    // Replies are not read without a request either.
    page.OnReply("!MODUL ACK");
    EXPECT_FALSE(modulated->isEnabled());
    SetAskHandler({});
}

// Tab goes MODULATED, FIXED; Space chooses. Both wait for the head's answer disabled, so the
// keyboard's focus is put back on the button once the answer has come.
TEST_F(BeamModePageTest, TabReachesBothModesAndSpaceChoosesThem) {
    answer = AskAnswer::Ok;
    const struct {
        const char* stop;
        std::string sent;
        std::string answer;
        std::string look;
    } rows[] = {
        {"beamMode.modulated", "!MODUL", "?LEV X050 M ACK", "M-.-"},
        {"beamMode.fixed", "!FIXED", "?LEV X050 F ACK", ".-F-"},
    };
    testing::KeyboardRun(Modulated(), rows, [&](const auto& row) {
        QWidget* button = QApplication::focusWidget();
        testing::PressKey(Qt::Key_Space);
        ASSERT_FALSE(request.sent.empty());
        EXPECT_EQ(request.sent.back(), row.sent);
        Receive(row.answer);
        EXPECT_EQ(Look(), row.look);
        button->setFocus(Qt::TabFocusReason);
    });
    EXPECT_EQ(questions.size(), 1u);  // the FIXED warning
}

}  // namespace
}  // namespace korva
