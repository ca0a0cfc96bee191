// The Error History dialog receiving error outputs, on real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

#include "errors/ErrorHistoryDlg.h"
#include "errors/FaultGrid.h"
#include "errors/FaultGridGeometry.h"
#include "tests/support/QtWait.h"
#include "tests/support/TabWalk.h"

namespace korva {
namespace {

using testing::Eventually;

QImage Render(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_RGB32);
    widget->render(&image);
    return image;
}

// The centre pixel of a cell as the grid draws it.
QColor CellColour(CFaultGrid* grid, const QImage& image, int fault, int source) {
    const PixelRect client{0, 0, grid->width(), grid->height()};
    const PixelRect cell = FaultCellRect(grid->Layout(), client, fault, source);
    return image.pixelColor((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
}

TEST(ErrorHistoryDlgTest, MarksAddUpAcrossOutputs) {
    CErrorHistoryDlg dlg;
    dlg.show();
    CFaultGrid* grid = dlg.Grid();
    ASSERT_EQ(grid, dlg.findChild<CFaultGrid*>("errorHistory.grid"));
    auto* count = dlg.findChild<QLabel*>("errorHistory.count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "0");

    dlg.OnErrorOutput("EO12 DI0002 TE0200");
    EXPECT_EQ(count->text(), "12");
    dlg.OnErrorOutput("EO1 DI0001");
    EXPECT_EQ(count->text(), "1");
    dlg.OnErrorOutput("EO D");  // the head's echo of our request
    dlg.OnErrorOutput("EO99");  // no space: the number stays
    EXPECT_EQ(count->text(), "1");

    const QImage image = Render(grid);
    const QColor red(255, 0, 0);
    EXPECT_EQ(CellColour(grid, image, 1, 0), red);  // no current, diode
    EXPECT_EQ(CellColour(grid, image, 8, 1), red);  // too hot, TEC
    EXPECT_EQ(CellColour(grid, image, 0, 0), red);  // no function, diode
    EXPECT_NE(CellColour(grid, image, 0, 1), red);
    EXPECT_NE(CellColour(grid, image, 8, 0), red);
    EXPECT_EQ(grid->accessibleDescription(), "Diode: no function, no current; TEC: too hot");
}

TEST(ErrorHistoryDlgTest, NothingReportedDrawsNoMarks) {
    CErrorHistoryDlg dlg;
    dlg.show();
    dlg.OnErrorOutput("EO2 DI0000 TE00G1");
    const QImage image = Render(dlg.Grid());
    for (int fault = 0; fault < 9; ++fault) {
        for (int source = 0; source < 5; ++source) {
            EXPECT_NE(CellColour(dlg.Grid(), image, fault, source), QColor(255, 0, 0));
        }
    }
    EXPECT_EQ(dlg.Grid()->accessibleDescription(), "No faults reported");
    EXPECT_EQ(dlg.ErrorCountText(), "2");
}

TEST(ErrorHistoryDlgTest, CloseHidesAndUpdatesGoOn) {
    CErrorHistoryDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Error History");
    QTest::mouseClick(dlg.findChild<QPushButton*>("errorHistory.close"), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    dlg.OnErrorOutput("EO3 RT0100");
    EXPECT_TRUE(dlg.Grid()->Marks().IsMarked(7, 4));
    EXPECT_EQ(dlg.ErrorCountText(), "3");
}

// Whatever font the grid is drawn in: the whole header fits the grid, the grid fits the dialog,
// and no column line drawn runs through a fault name. The names' places come from the advances
// of the grid's font, the lines from the drawn pixels.
TEST(ErrorHistoryDlgTest, GridAndDialogTakeTheWidthTheNamesNeed) {
    CErrorHistoryDlg dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    CFaultGrid* grid = dlg.Grid();
    EXPECT_TRUE(dlg.rect().contains(QRect(grid->mapTo(&dlg, QPoint(0, 0)), grid->size())));

    const QFontMetrics metrics = grid->fontMetrics();
    const int origin = grid->Layout().headerText.left;
    const QString header = QString::fromStdString(FaultGridHeader());
    EXPECT_LT(origin + metrics.horizontalAdvance(header), grid->width());

    // The vertical lines from the name column's border on, seen below the row names' text.
    const QImage image = Render(grid);
    const int y = grid->Layout().rows[4].bottom - 2;
    std::vector<int> lines;
    for (int x = origin - 1; x < image.width(); ++x) {
        if (image.pixelColor(x, y) == QColor(0x64, 0x64, 0x64)) lines.push_back(x);
    }
    ASSERT_EQ(lines.size(), 9u);
    lines.push_back(grid->width());
    QString prefix;
    for (int k = 0; k < 9; ++k) {
        if (k > 0) prefix += QStringLiteral("  ");
        const int start = origin + metrics.horizontalAdvance(prefix);
        prefix += QLatin1String(kFaultGridFaultNames[std::size_t(k)]);
        const int end = origin + metrics.horizontalAdvance(prefix);
        EXPECT_LT(lines[std::size_t(k)], start) << kFaultGridFaultNames[std::size_t(k)];
        EXPECT_LT(end, lines[std::size_t(k) + 1]) << kFaultGridFaultNames[std::size_t(k)];
    }
}

// An error output shows the dialog at its normal size and in front, whatever the operator had
// done with it.
TEST(ErrorHistoryDlgTest, ShownRestoredAndInFrontFromEveryState) {
    const struct {
        const char* name;
        std::function<void(CErrorHistoryDlg&, QWidget&)> before;
    } cases[] = {
        {"hidden", [](CErrorHistoryDlg&, QWidget&) {}},
        {"minimised", [](CErrorHistoryDlg& dlg, QWidget&) { dlg.showMinimized(); }},
        {"maximised", [](CErrorHistoryDlg& dlg, QWidget&) { dlg.showMaximized(); }},
        {"behind another window",
         [](CErrorHistoryDlg& dlg, QWidget& other) {
             dlg.show();
             other.show();
             other.raise();
             other.activateWindow();
             ASSERT_TRUE(Eventually([&] { return QApplication::activeWindow() == &other; }));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CErrorHistoryDlg dlg;
        QWidget other;
        other.resize(200, 100);
        c.before(dlg, other);
        dlg.ShowRaised();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized),
                  Qt::WindowNoState);
        EXPECT_TRUE(Eventually([&] { return QApplication::activeWindow() == &dlg; }));
    }
}

// The grid only shows; the one Tab stop is Close, and Space closes.
TEST(ErrorHistoryDlgTest, TabReachesCloseAndSpaceClosesIt) {
    CErrorHistoryDlg dlg;
    auto* close = dlg.findChild<QPushButton*>("errorHistory.close");
    const struct { const char* stop; } rows[] = {{"errorHistory.close"}};
    testing::KeyboardRun(close, rows, [&](const auto&) {
        testing::PressKey(Qt::Key_Space);
        EXPECT_FALSE(dlg.isVisible());
        ASSERT_TRUE(testing::FocusByTab(close));  // shown again for the walk to go on
    });
}

}  // namespace
}  // namespace korva
