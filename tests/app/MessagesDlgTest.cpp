// The Messages log as the link and the main window use it, on real widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "app/MessagesDlg.h"
#include "platform/Ask.h"
#include "platform/Clock.h"
#include "tests/support/TabWalk.h"

namespace korva {
namespace {

class MessagesDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every stamp the dialog writes is read from the fixture's `now`, so a test can move the
        // clock between two Append calls and see each line keep the time it was written at.
        SetLocalClock([this] { return now; });
    }
    void TearDown() override {
        // The clock and ask handlers are lambdas capturing this fixture or a test's locals, so
        // both are cleared before those are destroyed.
        SetLocalClock(nullptr);
        SetAskHandler(nullptr);
    }

    // A file that cannot be opened reads as an empty string, which then fails any comparison with
    // expected non-empty text.
    static QString Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    template <typename T>
    T* Control(const char* id) {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
        // returning a pointer; a missing control records a failure naming its object name and null
        // is returned.
        T* control = dlg.findChild<T*>(id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // Field order is year, month, day, hour, minute, second, matching the "2007-08-08,09:05:01"
    // stamps the tests expect.
    LocalTime now{2007, 8, 8, 9, 5, 1};
    HeadLog log;
    // Declared after `log` because members are built in declaration order and the dialog is given
    // the log at construction.
    CMessagesDlg dlg{log};
};

// Each line is prefixed "YYYY-MM-DD,hh:mm:ss, "; an empty text still gets the stamp and its
// trailing ", ".
TEST_F(MessagesDlgTest, StampsEachLineWithTheLocalTime) {
    dlg.Append("Connect!");
    now = {2024, 12, 31, 23, 59, 7};
    dlg.Append("");
    dlg.Append("Sending:?STAT\r");
    EXPECT_EQ(dlg.Lines(), (QStringList{"2007-08-08,09:05:01, Connect!", "2024-12-31,23:59:07, ",
                                        "2024-12-31,23:59:07, Sending:?STAT\r"}));
    // Written while the window was closed, shown when it opens. The carriage return is kept in
    // the line but shown as an escape, not as a line break.
    dlg.show();
    auto* list = Control<QListWidget>("messages.list");
    ASSERT_EQ(list->count(), 3);
    // Lines() keeps the raw "\r" while the list item shows the two characters backslash and r.
    EXPECT_EQ(list->item(2)->text(), "2024-12-31,23:59:07, Sending:?STAT\\r");
    // The newest line is the selected one, so the list follows it.
    EXPECT_EQ(list->currentRow(), 2);
}

TEST_F(MessagesDlgTest, KeepsTheNewest101Lines) {
    for (int i = 0; i < 150; ++i) dlg.Append("line " + std::to_string(i));
    const QStringList lines = dlg.Lines();
    ASSERT_EQ(lines.size(), 101);
    EXPECT_EQ(lines.front(), "2007-08-08,09:05:01, line 49");
    EXPECT_EQ(lines.back(), "2007-08-08,09:05:01, line 149");

    // The same in the list once open, and while open it follows every new line.
    dlg.show();
    auto* list = Control<QListWidget>("messages.list");
    ASSERT_EQ(list->count(), 101);
    EXPECT_EQ(list->item(0)->text(), "2007-08-08,09:05:01, line 49");
    EXPECT_EQ(list->currentRow(), 100);
    // Ten more make 160 written; 160 - 101 = 59 is now the oldest kept, and the selection moves to
    // each new line.
    for (int i = 150; i < 160; ++i) dlg.Append("line " + std::to_string(i));
    ASSERT_EQ(list->count(), 101);
    EXPECT_EQ(list->item(0)->text(), "2007-08-08,09:05:01, line 59");
    EXPECT_EQ(list->currentItem()->text(), "2007-08-08,09:05:01, line 159");

    // Closed again: lines written meanwhile are there when it reopens.
    dlg.hide();
    dlg.Append("while closed");
    dlg.show();
    EXPECT_EQ(list->count(), 101);
    EXPECT_EQ(list->currentItem()->text(), "2007-08-08,09:05:01, while closed");
    EXPECT_EQ(list->item(0)->text(), "2007-08-08,09:05:01, line 60");
}

TEST_F(MessagesDlgTest, StopDropsLinesUntilUnticked) {
    dlg.show();
    auto* stop = Control<QCheckBox>("messages.stop");
    dlg.Append("before");
    // A real mouse click, so the test goes through the checkbox's own toggling rather than a
    // setter.
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(stop->isChecked());
    dlg.Append("while stopped");
    QTest::mouseClick(stop, Qt::LeftButton);
    dlg.Append("after");
    // The line appended while stopped is not stored at all, so it cannot reappear after unticking.
    EXPECT_EQ(dlg.Lines(),
              (QStringList{"2007-08-08,09:05:01, before", "2007-08-08,09:05:01, after"}));
}

TEST_F(MessagesDlgTest, ClearListEmptiesAndCloseHidesKeepingLines) {
    dlg.show();
    dlg.Append("one");
    dlg.Append("two");
    // Clearing empties both the stored lines and the visible list.
    QTest::mouseClick(Control<QPushButton>("messages.clearList"), Qt::LeftButton);
    EXPECT_TRUE(dlg.Lines().isEmpty());
    EXPECT_EQ(Control<QListWidget>("messages.list")->count(), 0);

    dlg.Append("three");
    // Close only hides: "three" and the line written while hidden make two stored lines.
    QTest::mouseClick(Control<QPushButton>("messages.close"), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    dlg.Append("written while hidden");
    EXPECT_EQ(dlg.Lines().size(), 2);
}

TEST_F(MessagesDlgTest, ControlsFollowTheirAnchorsOnResize) {
    dlg.show();
    auto* list = Control<QListWidget>("messages.list");
    auto* group = Control<QWidget>("messages.group");
    auto* close = Control<QPushButton>("messages.close");
    auto* clear = Control<QPushButton>("messages.clearList");
    auto* stop = Control<QCheckBox>("messages.stop");
    auto* save = Control<QPushButton>("messages.save");
    auto* copy = Control<QPushButton>("messages.copy");
    const QSize start = dlg.size();
    const QRect listAt = list->geometry(), groupAt = group->geometry();
    const QRect closeAt = close->geometry(), clearAt = clear->geometry(), stopAt = stop->geometry();
    const QRect saveAt = save->geometry(), copyAt = copy->geometry();

    // A 200 by 100 growth: widgets anchored to the horizontal centre shift by half the width
    // change (100) and by the full height change (100).
    dlg.resize(start + QSize(200, 100));
    QCoreApplication::processEvents();
    // The list and group box grow by the whole change; the buttons keep their distance from
    // the bottom edge and the horizontal centre.
    EXPECT_EQ(list->geometry(), listAt.adjusted(0, 0, 200, 100));
    EXPECT_EQ(group->geometry(), groupAt.adjusted(0, 0, 200, 100));
    for (const auto& [widget, at] :
         {std::pair<QWidget*, QRect>{close, closeAt}, {clear, clearAt}, {stop, stopAt}}) {
        EXPECT_EQ(widget->geometry(), at.translated(100, 100))
            << widget->objectName().toStdString();
    }
    // Save… keeps to the bottom-left corner, Copy to the bottom-right.
    EXPECT_EQ(save->geometry(), saveAt.translated(0, 100));
    EXPECT_EQ(copy->geometry(), copyAt.translated(200, 100));
    // Nothing on the button row overlaps.
    const std::vector<QWidget*> row{save, clear, close, stop, copy};
    // Each unordered pair of the five row widgets is checked once, ten pairs in all.
    for (std::size_t a = 0; a < row.size(); ++a) {
        for (std::size_t b = a + 1; b < row.size(); ++b) {
            EXPECT_FALSE(row[a]->geometry().intersects(row[b]->geometry()))
                << row[a]->objectName().toStdString() << " " << row[b]->objectName().toStdString();
        }
    }

    // Shrunk to almost nothing (as when minimised) and back: everything where it was.
    dlg.resize(1, 1);
    QCoreApplication::processEvents();
    EXPECT_GE(list->width(), 0);
    dlg.resize(start);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->geometry(), listAt);
    EXPECT_EQ(group->geometry(), groupAt);
    EXPECT_EQ(close->geometry(), closeAt);
    EXPECT_EQ(clear->geometry(), clearAt);
    EXPECT_EQ(stop->geometry(), stopAt);
}

TEST_F(MessagesDlgTest, IsALogSinkAndShowsBytesHarmlessly) {
    // Calls go through the CLogSink interface, as the link uses the dialog.
    CLogSink& sink = dlg;
    // Ten bytes and the terminating zero: a zero byte inside a text must not cut it short.
    sink.Append(
        std::string("24\xB0"
                    "C \x80\t\x01\x7F\n",
                    11));
    // Byte 0xB0 is expected as U+00B0 and 0x80 as U+20AC, so bytes above 0x7F are decoded one per
    // character rather than as UTF-8.
    const QString high = QString("24") + QChar(0xB0) + "C " + QChar(0x20AC);
    // Stored lines keep tab, 0x01, 0x7F, newline and the zero as characters; only the list item
    // escapes them.
    EXPECT_EQ(dlg.Lines().front(), "2007-08-08,09:05:01, " + high + "\t\x01\x7F\n" + QChar(0));
    dlg.show();
    EXPECT_EQ(Control<QListWidget>("messages.list")->item(0)->text(),
              "2007-08-08,09:05:01, " + high + "\\t\\x01\\x7F\\n\\x00");
    EXPECT_EQ(dlg.windowTitle(), "Messages");
}

TEST_F(MessagesDlgTest, SaveAndCopyGiveTheLinesAsShown) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("saved.txt");
    dlg.show();
    dlg.Append("Send:?STAT\r");
    now = {2007, 8, 8, 9, 5, 2};
    dlg.Append(
        "24\xB0"
        "C");
    // Save and Copy produce the escaped text as shown in the list, each line ended by "\n".
    const QString expected = QString("2007-08-08,09:05:01, Send:?STAT\\r\n") +
                             "2007-08-08,09:05:02, 24" + QChar(0xB0) + "C\n";

    int asked = 0;
    // Replaces the file dialog; the counter shows it is asked once per click.
    dlg.SetSaveFileChooser([&](QWidget*) {
        ++asked;
        return path;
    });
    QTest::mouseClick(Control<QPushButton>("messages.save"), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Read(path), expected);

    QTest::mouseClick(Control<QPushButton>("messages.copy"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    // Saving again replaces the file; the list is not emptied by either.
    dlg.Append("third");
    QTest::mouseClick(Control<QPushButton>("messages.save"), Qt::LeftButton);
    // Three lines, not five: a second save rewrites the file rather than adding to it.
    EXPECT_EQ(Read(path), expected + "2007-08-08,09:05:02, third\n");
    EXPECT_EQ(dlg.Lines().size(), 3);
}

// Tab goes from the list along the buttons as they stand, left to right: Save, ClearList,
// Close, Stop, Copy; each works from the keyboard.
TEST_F(MessagesDlgTest, TabReachesEveryControlAndTheKeysWorkIt) {
    // Two lines so that Up from the selected newest row lands on row 0.
    dlg.Append("one");
    dlg.Append("two");
    dlg.show();
    auto* list = Control<QListWidget>("messages.list");
    int asked = 0;
    dlg.SetSaveFileChooser([&](QWidget*) {
        ++asked;
        // An empty path is taken as a cancelled choice: nothing is written and nothing is asked.
        return QString();  // the operator changed their mind
    });
    // Each row names the control Tab should reach next, in order, and the keys to try on it there.
    const struct {
        const char* stop;
        std::function<void()> work;
    } rows[] = {
        {"messages.list",
         [&] {
             testing::PressKey(Qt::Key_Up);
             EXPECT_EQ(list->currentRow(), 0);
         }},
        {"messages.save",
         [&] {
             testing::PressKey(Qt::Key_Space);
             EXPECT_EQ(asked, 1);
         }},
        {"messages.clearList",
         [&] {
             testing::PressKey(Qt::Key_Space);
             EXPECT_TRUE(dlg.Lines().isEmpty());
         }},
        {"messages.close",
         [&] {
             testing::PressKey(Qt::Key_Space);
             EXPECT_FALSE(dlg.isVisible());
             // Close hid the dialog, so after showing it again focus is tabbed back to Close to
             // continue the walk at Stop.
             dlg.show();
             ASSERT_TRUE(testing::FocusByTab(Control<QPushButton>("messages.close")));
         }},
        {"messages.stop",
         [&] {
             testing::PressKey(Qt::Key_Space);
             dlg.Append("dropped");
             testing::PressKey(Qt::Key_Space);
             dlg.Append("kept");
             // ClearList already emptied the lines and "dropped" came while Stop was ticked,
             // leaving only "kept".
             EXPECT_EQ(dlg.Lines(), QStringList{"2007-08-08,09:05:01, kept"});
         }},
        {"messages.copy",
         [&] {
             testing::PressKey(Qt::Key_Space);
             EXPECT_EQ(QGuiApplication::clipboard()->text(),
                       QStringLiteral("2007-08-08,09:05:01, kept\n"));
         }},
    };
    testing::KeyboardRun(list, rows, [](const auto& row) { row.work(); });
}

TEST_F(MessagesDlgTest, SaveCancelledWritesNothingAndAFailedSaveSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    dlg.Append("line");
    std::vector<AskRequest> asked;
    // Records each message box request instead of showing one, answering Ok.
    SetAskHandler([&](const AskRequest& request) {
        asked.push_back(request);
        return AskAnswer::Ok;
    });

    // OnSave is called directly; an empty choice must neither ask nor create a file.
    dlg.SetSaveFileChooser([](QWidget*) { return QString(); });
    dlg.OnSave();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // The folder does not exist, so writing fails and one error message must name the path.
    const QString missing = dir.filePath("no-such-folder/saved.txt");
    dlg.SetSaveFileChooser([&](QWidget*) { return missing; });
    dlg.OnSave();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].icon, AskIcon::Error);
    EXPECT_TRUE(asked[0].text.contains(missing)) << asked[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(MessagesDlgTest, AppendsEveryLineToTheFileAfterWhatItHeldStopOrNot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("run.log");
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
    }
    QString reason;
    // A failure would fill `reason`, which is streamed into the assertion message.
    ASSERT_TRUE(dlg.AppendToFile(path, &reason)) << reason.toStdString();
    dlg.show();
    dlg.Append("one\r");
    // Read while the dialog still holds the file open: each line is there at once.
    EXPECT_EQ(Read(path), "earlier\n2007-08-08,09:05:01, one\\r\n");
    QTest::mouseClick(Control<QCheckBox>("messages.stop"), Qt::LeftButton);
    dlg.Append("while stopped");
    // The file keeps lines that Stop drops from the list; only "one" is stored, hence the size of
    // 1 below.
    EXPECT_EQ(Read(path),
              "earlier\n2007-08-08,09:05:01, one\\r\n"
              "2007-08-08,09:05:01, while stopped\n");
    EXPECT_EQ(dlg.Lines().size(), 1);

    // An unopenable path returns false and fills `reason`.
    EXPECT_FALSE(dlg.AppendToFile(dir.filePath("no-such-folder/run.log"), &reason));
    EXPECT_FALSE(reason.isEmpty());
}

}  // namespace
}  // namespace korva
