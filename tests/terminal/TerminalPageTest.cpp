// The terminal page on the offscreen platform, with the test playing the head on the other end
// of a pseudo-terminal: what Enter puts on the wire and when, what the list shows of what the
// head sends, and the technician's conveniences (history keys, copying lines).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <functional>

#include "terminal/TerminalFont.h"
#include "terminal/TerminalPage.h"
#include "tests/support/QtWait.h"
#include "tests/support/TabWalk.h"

namespace korva {
namespace {

using testing::Becomes;
using testing::Eventually;
using Texts = std::vector<std::string>;

class TerminalPageTest : public ::testing::Test {
protected:
    TerminalPageTest() {
        page.resize(520, 320);
        page.show();
    }

    // The session's raw line, as the page sees it: what the page hands on is recorded, each
    // line ended as the line would carry it.
    void ConnectToHead() {
        page.SetSender([this](const std::string& text) { wire += text + "\r"; });
        page.SetConnected(true);
        ASSERT_TRUE(page.IsConnected());
    }
    void Show(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) page.ShowLine(line);
    }
    QLineEdit* Edit() { return page.CommandBox()->lineEdit(); }
    void TypeAndEnter(const QString& text) {
        Edit()->clear();
        QTest::keyClicks(Edit(), text);
        QTest::keyClick(Edit(), Qt::Key_Return);
    }
    // The list's items as shown (UTF-8), for readable failure messages.
    std::vector<std::string> Shown() const {
        std::vector<std::string> items;
        for (int row = 0; row < page.OutputList()->count(); ++row)
            items.push_back(page.OutputList()->item(row)->text().toStdString());
        return items;
    }
    std::vector<std::string> HistoryShown() const {
        std::vector<std::string> items;
        for (int i = 0; i < page.CommandBox()->count(); ++i)
            items.push_back(page.CommandBox()->itemText(i).toStdString());
        return items;
    }
    // Waits until what the page handed on satisfies `done`.
    template <typename Done>
    ::testing::AssertionResult WireUntil(Done done, int timeoutMs = 3000) {
        return Eventually([&] { return done(wire); }, timeoutMs);
    }

    CTerminalPage page;
    std::string wire;
};

TEST_F(TerminalPageTest, EnterSendsTheTypedTextAfterADelayAndNothingElse) {
    ConnectToHead();
    TypeAndEnter(QStringLiteral("?STAT"));
    // Nothing leaves with the key itself: the sender waits for its timer.
    EXPECT_EQ(wire, "");
    ASSERT_TRUE(WireUntil([](const std::string& w) { return w.find('\r') != std::string::npos; }))
        << "wire: " << wire;
    EXPECT_EQ(wire, "?STAT\r");

    // "?ST" is sent too, but only "?STAT" stays in the history.
    TypeAndEnter(QStringLiteral("?ST"));
    ASSERT_TRUE(WireUntil([](const std::string& w) { return w.size() >= 10; })) << wire;
    // No checksum, and with the delay over nothing more is on its way.
    EXPECT_FALSE(page.SendPending());
    EXPECT_EQ(wire, "?STAT\r?ST\r");
    EXPECT_EQ(HistoryShown(), Texts{"?STAT"});
    EXPECT_EQ(page.Command(), "?ST");
}

// Once sent, the command stands selected: the next typing replaces it, and Enter alone sends it
// again.
TEST_F(TerminalPageTest, TheSentCommandIsSelectedSoTypingReplacesIt) {
    ConnectToHead();
    TypeAndEnter(QStringLiteral("?STAT"));
    ASSERT_TRUE(WireUntil([](const std::string& w) { return w == "?STAT\r"; })) << wire;
    EXPECT_EQ(Edit()->selectedText(), QStringLiteral("?STAT"));

    QTest::keyClicks(Edit(), QStringLiteral("?ERROR"));
    QTest::keyClick(Edit(), Qt::Key_Return);
    ASSERT_TRUE(WireUntil([](const std::string& w) { return w.size() >= 13; })) << wire;
    EXPECT_EQ(wire, "?STAT\r?ERROR\r");

    QTest::keyClick(Edit(), Qt::Key_Return);
    ASSERT_TRUE(WireUntil([](const std::string& w) { return w.size() >= 20; })) << wire;
    EXPECT_EQ(wire, "?STAT\r?ERROR\r?ERROR\r");
    EXPECT_EQ(Edit()->text(), QStringLiteral("?ERROR"));
}

TEST_F(TerminalPageTest, TextIsSentExactlyAsTyped) {
    ConnectToHead();
    // Lower case, blanks and a character beyond ASCII (Windows-1252 0xB0) go out unchanged.
    TypeAndEnter(QStringLiteral("!lev  60 \u00B0"));
    ASSERT_TRUE(WireUntil([](const std::string& w) { return w.find('\r') != std::string::npos; }))
        << wire;
    EXPECT_EQ(wire, "!lev  60 \xB0\r");
}

TEST_F(TerminalPageTest, EnterWithThePortClosedSendsNothingButExtendsTheHistory) {
    ConnectToHead();
    page.SetConnected(false);
    EXPECT_FALSE(page.IsConnected());
    TypeAndEnter(QStringLiteral("?VER"));
    TypeAndEnter(QStringLiteral("?BL"));
    // Nothing waits to go out, so nothing will.
    EXPECT_FALSE(page.SendPending());
    EXPECT_EQ(wire, "");
    EXPECT_EQ(HistoryShown(), (Texts{"?BL", "?VER"}));
}

TEST_F(TerminalPageTest, ReceivedLinesAreListedWithControlBytesVisible) {
    ConnectToHead();
    Show({"?STAT MDOF ACK", "\x1B[1mX\tY"});
    EXPECT_TRUE(Becomes([&] { return Shown(); }, Texts{"?STAT MDOF ACK", "\\x1B[1mX    Y"}));
    // The newest line is selected, which keeps it in view.
    EXPECT_EQ(page.OutputList()->currentRow(), 1);

    // A head that ends its lines with CR LF ("A\r\nB\r\n"): an empty item before each text.
    Show({"A", "\nB"});
    EXPECT_TRUE(Becomes(
        [&] {
            const Texts shown = Shown();
            return shown.size() > 2 ? Texts(shown.begin() + 2, shown.end()) : Texts();
        },
        Texts{"A", "", "B"}));
}

TEST_F(TerminalPageTest, ABurstIsListedLineByLineWhileACommandGoesOut) {
    ConnectToHead();
    std::vector<std::string> expected;
    for (int i = 10; i < 40; ++i) expected.push_back("EO" + std::to_string(i) + " DI0012");
    Show(expected);
    // The command goes out while the burst is being listed; no line may be glued to the next.
    ASSERT_TRUE(Eventually([&] { return page.OutputList()->count() > 0; }));
    TypeAndEnter(QStringLiteral("?STAT"));
    EXPECT_TRUE(Becomes([&] { return Shown(); }, expected, 10000));
    ASSERT_TRUE(WireUntil([](const std::string& w) { return w == "?STAT\r"; })) << wire;
}

TEST_F(TerminalPageTest, UpAndDownWalkTheHistory) {
    for (const char* command : {"?STAT", "?BL", "?LEV"}) TypeAndEnter(QLatin1String(command));
    ASSERT_EQ(HistoryShown(), (Texts{"?BL", "?LEV", "?STAT"}));
    Edit()->clear();
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_EQ(Edit()->text(), QStringLiteral("?BL"));
    QTest::keyClick(Edit(), Qt::Key_Down);
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_EQ(Edit()->text(), QStringLiteral("?STAT"));
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_EQ(Edit()->text(), QStringLiteral("?STAT"));
    QTest::keyClick(Edit(), Qt::Key_Up);
    EXPECT_EQ(Edit()->text(), QStringLiteral("?LEV"));
    // Typed text that is no item: Up goes to the item sorted before it.
    Edit()->setText(QStringLiteral("?GAIN"));
    QTest::keyClick(Edit(), Qt::Key_Up);
    EXPECT_EQ(Edit()->text(), QStringLiteral("?BL"));
}

TEST_F(TerminalPageTest, TypingDoesNotCompleteFromTheHistory) {
    ConnectToHead();
    TypeAndEnter(QStringLiteral("?STAT"));
    ASSERT_TRUE(WireUntil([](const std::string& w) { return w == "?STAT\r"; })) << wire;
    TypeAndEnter(QStringLiteral("?S"));
    ASSERT_TRUE(WireUntil([](const std::string& w) { return w.size() >= 9; })) << wire;
    EXPECT_EQ(wire, "?STAT\r?S\r");
}

TEST_F(TerminalPageTest, SelectedLinesAreCopiedAsShown) {
    ConnectToHead();
    Show({"ONE", "TWO\x07", "THREE"});
    ASSERT_EQ(page.OutputList()->count(), 3);
    // The shortcut needs the window active and the list focused.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QListWidget* list = page.OutputList();
    list->clearSelection();
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    list->setFocus();
    QApplication::clipboard()->clear();
    QTest::keySequence(list, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ONE\nTWO\\x07"));

    // The context menu offers the same.
    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_TRUE(list->actions().contains(page.CopyAction()));
    EXPECT_EQ(page.CopyAction()->text(), QStringLiteral("Copy"));
    list->clearSelection();
    list->item(2)->setSelected(true);
    page.CopyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("THREE"));
}

// What the operator sees of a font: does a run of narrow letters take as much room as a run
// of wide ones, digits and punctuation? (A font's spacing flag is no answer: Noto Sans Mono,
// Debian's fonts-noto-mono, has equal advances but calls itself proportional.)
::testing::AssertionResult ColumnsLineUp(const QFontMetricsF& metrics) {
    const qreal width = metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii"));
    for (const char* run : {"WWWWWWWWWW", "MMMMMMMMMM", "0000000000", "..........", "  ?STAT   "}) {
        const qreal other = metrics.horizontalAdvance(QString::fromLatin1(run));
        if (std::abs(other - width) > 0.1)
            return ::testing::AssertionFailure()
                   << '"' << run << "\" takes " << other << " px, ten 'i' take " << width;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(TerminalPageTest, FixedFontNamesAndSidewaysScrolling) {
    QListWidget* list = page.OutputList();
    EXPECT_TRUE(ColumnsLineUp(QFontMetricsF(list->font())))
        << QFontInfo(list->font()).family().toStdString();
    EXPECT_EQ(list->font().pointSize(), 9);
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Terminal"));
    EXPECT_EQ(page.CommandBox()->accessibleName(), QStringLiteral("Command"));
    EXPECT_EQ(list->objectName(), QStringLiteral("terminal.output"));
    EXPECT_EQ(page.CommandBox()->objectName(), QStringLiteral("terminal.command"));

    ConnectToHead();
    const std::string wide(300, 'W');
    Show({"short", wide});
    ASSERT_TRUE(Becomes([&] { return list->count(); }, 2));
    QCoreApplication::processEvents();
    const int extent = list->horizontalScrollBar()->maximum() + list->viewport()->width();
    EXPECT_GE(extent, list->fontMetrics().horizontalAdvance(QString::fromStdString(wide)));
}

// Tab goes from the output list to the command box: in the list the arrows pick a line and
// Ctrl+C copies it; in the box Enter sends what was typed.
TEST_F(TerminalPageTest, TabReachesTheListAndTheCommandBoxAndKeysWorkThem) {
    ConnectToHead();
    Show({"ONE", "TWO"});
    ASSERT_EQ(page.OutputList()->count(), 2);
    const struct {
        const char* stop;
        std::function<void()> work;
    } rows[] = {
        {"terminal.output",
         [&] {
             testing::PressKey(Qt::Key_Up);
             testing::PressKey(Qt::Key_C, Qt::ControlModifier);
             EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ONE"));
         }},
        {"terminal.command",
         [&] {
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("?VER"));
             testing::PressKey(Qt::Key_Return);
             ASSERT_TRUE(WireUntil([](const std::string& w) { return w == "?VER\r"; })) << wire;
         }},
    };
    testing::KeyboardRun(page.OutputList(), rows, [](const auto& row) { row.work(); });
}

// Whatever the desktop names as its monospace font, the terminal ends up with one whose columns
// line up, and keeps the desktop's choice when it already does. (Where the proportional request
// resolves to a proportional face, as with Debian's usual fonts, the fallback is what shows.)
TEST(TerminalFontTest, ColumnsLineUpWhateverTheDesktopOffers) {
    QFont proportional(QStringLiteral("Sans Serif"));
    proportional.setStyleHint(QFont::SansSerif);
    const struct {
        const char* name;
        QFont preferred;
    } cases[] = {
        {"the desktop's fixed font", QFontDatabase::systemFont(QFontDatabase::FixedFont)},
        {"Noto Sans Mono (or what stands in for it)", QFont(QStringLiteral("Noto Sans Mono"))},
        {"a proportional font", proportional},
        {"a family that is not installed", QFont(QStringLiteral("No Such Font Family"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font = TerminalFont(c.preferred, 9);
        EXPECT_EQ(font.pointSize(), 9);
        EXPECT_TRUE(ColumnsLineUp(QFontMetricsF(font))) << QFontInfo(font).family().toStdString();
        QFont preferred = c.preferred;
        preferred.setPointSize(9);
        if (ColumnsLineUp(QFontMetricsF(preferred))) {
            EXPECT_EQ(QFontInfo(font).family(), QFontInfo(preferred).family());
        }
    }
}

}  // namespace
}  // namespace korva
