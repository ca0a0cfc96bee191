/*
 * A self-drawn month picker whose state is the shown month and year plus a selected cell and a
 * keyboard cursor cell. CreateParts must run once before anything shows, since painting, layout,
 * clicks and keys are ignored or passed on until the caption exists. The lists, clicks, keys and
 * SetDate change that state, and each change goes through Describe for the caption and accessible
 * text and through update for a repaint. Date arithmetic and geometry come from the calendar
 * functions; this class only turns them into Qt rectangles, painting and events.
 */
#include "widgets/CalendarCtrl.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/Colors.h"
#include "widgets/ControlName.h"
#include "widgets/TextPanel.h"

namespace korva {
namespace {

PixelRect ToPixelRect(const QRect& r) {
    // Adding the width to the left edge makes right and bottom exclusive, e.g. a 310-pixel-wide
    // rect at 0 gives right = 310.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Exclusive right and bottom edges become Qt's inclusive ones.
QRect ToQRect(const PixelRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Fill and one-pixel black border inside the rectangle, as a framed cell is drawn.
void FrameCell(QPainter& painter, const PixelRect& r, const QColor& fill) {
    painter.setPen(Qt::black);
    painter.setBrush(fill);
    // One pixel less each way, because a one-pixel pen draws the outline one pixel past the given
    // size, which would spill into the next cell.
    painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

// "8 September 2003"; a grey day is named with its own month and year.
QString DayName(const calendar::CellContent& content, int shownMonth, int shownYear) {
    int year = shownYear;
    // E.g. with January 2004 shown, a grey December cell is named with 2003; a grey January cell
    // under December gets the next year.
    if (!content.shownMonth && content.month == 12 && shownMonth == 1) --year;
    if (!content.shownMonth && content.month == 1 && shownMonth == 12) ++year;
    return QStringLiteral("%1 %2 %3")
        .arg(content.day)
        .arg(QLatin1String(calendar::MonthListName(content.month)))
        .arg(year);
}

}  // namespace

CCalendarCtrl::CCalendarCtrl(QWidget* parent) : QWidget(parent) {
    NameControl(this, "dateTimeDlg.calendar", 1015);
    // StrongFocus lets both Tab and a click give the control the keyboard focus its arrow keys
    // need.
    setFocusPolicy(Qt::StrongFocus);
}

QSize CCalendarCtrl::sizeHint() const {
    return QSize(310, 180);
}

void CCalendarCtrl::CreateParts() {
    if (caption_) return;  // once per control
    const DateTime today = DateTime::PcNow();
    // If the PC clock gives no valid date, the member defaults for month, year and cell stay.
    if (today.IsValid()) {
        month_ = today.Month();
        year_ = today.Year();
        // Today's own cell, so that the grid never starts on another month's day.
        selectedCell_ = calendar::CellOfDay(today.Day(), month_, year_);
    }
    focusCell_ = selectedCell_;

    yearList_ = new QComboBox(this);
    NameControl(yearList_, "dateTimeDlg.year", 110);
    yearList_->setAccessibleName(QStringLiteral("Year"));
    monthList_ = new QComboBox(this);
    NameControl(monthList_, "dateTimeDlg.month", 109);
    monthList_->setAccessibleName(QStringLiteral("Month"));
    for (int year = calendar::kFirstYear; year <= calendar::kLastYear; ++year)
        yearList_->addItem(QString::number(year));
    for (int month = 1; month <= 12; ++month)
        monthList_->addItem(QLatin1String(calendar::MonthListName(month)));
    // The opened lists are about 120 pixels high.
    yearList_->setMaxVisibleItems(6);
    monthList_->setMaxVisibleItems(6);

    caption_ = new CTextPanel(this);
    NameControl(caption_, "dateTimeDlg.caption", 111);
    caption_->SetText(QStringLiteral("Zorb"));
    caption_->SetText(QStringLiteral("September 2003"));
    const QColor captionText = FromColorRef(calendar::kCaptionTextColor);
    const QColor face = colors::ButtonFace();
    caption_->SetPalette(captionText, captionText, face, face, face);
    caption_->SetScrolling(false, 100);

    // Layout needs the lists and caption to exist, so it runs only after they are made.
    Layout();
    yearList_->show();
    monthList_->show();
    caption_->show();
    // Tab from the days to the month list and on to the year list, which stands right of it.
    QWidget::setTabOrder(monthList_, yearList_);
    // The lists are filled and selected before their signals are connected, so those index changes
    // never reach ShowMonth.
    SelectListEntries();
    connect(monthList_, &QComboBox::currentIndexChanged, this, &CCalendarCtrl::OnMonthSelected);
    connect(yearList_, &QComboBox::currentIndexChanged, this, &CCalendarCtrl::OnYearSelected);
    Describe();
}

void CCalendarCtrl::Layout() {
    if (!caption_) return;
    const PixelRect client = ToPixelRect(rect());
    // The grid starts below the caption, whose height is the month field's, so the cell rows shift
    // with the platform's combo box height.
    const int fieldHeight = monthList_->sizeHint().height();
    const calendar::PartRects parts = calendar::LayoutParts(client, fieldHeight);
    // A closed list shows only its field; the 120 pixels are the opened list's.
    yearList_->setGeometry(parts.yearList.left, parts.yearList.top, parts.yearList.Width(),
                           fieldHeight);
    monthList_->setGeometry(parts.monthList.left, parts.monthList.top, parts.monthList.Width(),
                            fieldHeight);
    caption_->setGeometry(ToQRect(parts.caption));
    grid_ = calendar::LayoutGrid(client, parts.caption.Height());
}

void CCalendarCtrl::SetDate(const DateTime& date) {
    // An invalid value has no month to show; the calendar keeps what it shows.
    if (!date.IsValid()) return;
    month_ = date.Month();
    year_ = date.Year();
    selectedCell_ = calendar::CellOfDay(date.Day(), month_, year_);
    focusCell_ = selectedCell_;
    // SelectListEntries raises settingLists_, so the lists' change signals do not recompute the
    // cell just set.
    SelectListEntries();
    Describe();
    update();
}

DateTime CCalendarCtrl::GetDate() const {
    const calendar::CellContent content = calendar::CellDay(selectedCell_, month_, year_);
    // The day is the number shown in the selected cell; the time parts are zero.
    return DateTime::FromParts(year_, month_, content.day, 0, 0, 0);
}

void CCalendarCtrl::SelectListEntries() {
    if (!monthList_) return;
    settingLists_ = true;
    monthList_->setCurrentIndex(month_ - 1);
    // A year outside the list leaves it without a selection.
    const int yearIndex = year_ - calendar::kFirstYear;
    // E.g. year_ one before kFirstYear gives index -1, which clears the list's selection.
    yearList_->setCurrentIndex(yearIndex >= 0 && yearIndex < yearList_->count() ? yearIndex : -1);
    settingLists_ = false;
}

void CCalendarCtrl::OnMonthSelected(int index) {
    // Changes made by SelectListEntries, and a cleared selection (index -1), are ignored.
    if (settingLists_ || index < 0) return;
    ShowMonth(index + 1, year_);
}

void CCalendarCtrl::OnYearSelected(int index) {
    if (settingLists_ || index < 0) return;
    // The list holds consecutive years from kFirstYear, so index 0 stands for kFirstYear.
    ShowMonth(month_, index + calendar::kFirstYear);
}

void CCalendarCtrl::ShowMonth(int month, int year) {
    // The selected day number moves with the month (clamped to its last day): keeping the grid
    // position instead could name a grey day, and with it an impossible date such as
    // 31 February.
    selectedCell_ = calendar::CellAfterMonthChange(selectedCell_, month_, year_, month, year);
    // A month change also brings the keyboard cursor back to the selected day.
    focusCell_ = selectedCell_;
    month_ = month;
    year_ = year;
    Describe();
    update();
}

void CCalendarCtrl::Select(int cell) {
    // HitTest's -1 for misses and grey days ends here, so a click on another month's day changes
    // nothing.
    if (cell < 0 || cell >= calendar::kCells) return;
    if (!calendar::CellDay(cell, month_, year_).shownMonth) return;
    selectedCell_ = cell;
    focusCell_ = cell;
    Describe();
    update();
}

void CCalendarCtrl::Describe() {
    // The caption follows every change of month or year (a repaint would show the same).
    const QString caption = QString::fromStdString(calendar::Caption(month_, year_));
    if (caption_) caption_->SetText(caption);
    setAccessibleName(caption);
    const calendar::CellContent selected = calendar::CellDay(selectedCell_, month_, year_);
    QString description = QStringLiteral("Selected: ") + DayName(selected, month_, year_);
    // The cursor is named only while it differs from the selection, that is after arrow keys have
    // moved it.
    if (focusCell_ != selectedCell_) {
        const calendar::CellContent focus = calendar::CellDay(focusCell_, month_, year_);
        description += QStringLiteral("; cursor: ") + DayName(focus, month_, year_);
        if (!focus.shownMonth) description += QStringLiteral(" (other month)");
    }
    setAccessibleDescription(description);
}

void CCalendarCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void CCalendarCtrl::paintEvent(QPaintEvent*) {
    if (!caption_) return;  // nothing to show before CreateParts
    QPainter painter(this);
    const QColor face = colors::ButtonFace();
    const QColor selection = FromColorRef(calendar::kSelectionColor);

    PixelRect background = ToPixelRect(rect());
    // The framed background starts at the header row; the caption and lists cover the band above
    // it.
    background.top = grid_.gridTop;
    FrameCell(painter, background, face);

    for (int c = 0; c < calendar::kColumns; ++c) {
        const PixelRect& cell = grid_.header[c];
        FrameCell(painter, cell, face);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(cell.left, cell.top + 1, cell.Width(), cell.Height() - 1),
                         Qt::AlignCenter | Qt::TextSingleLine,
                         QLatin1String(calendar::WeekdayName(c)));
    }

    for (int i = 0; i < calendar::kCells; ++i) {
        const PixelRect& cell = grid_.cells[i];
        // The selection shows by fill colour alone; the day number's colour comes from the cell's
        // content.
        FrameCell(painter, cell, i == selectedCell_ ? selection : face);
        const calendar::CellContent content = calendar::CellDay(i, month_, year_);
        painter.setPen(FromColorRef(content.color));
        painter.drawText(QRect(cell.left + 3, cell.top + 1, cell.Width() - 3, cell.Height() - 1),
                         Qt::AlignCenter | Qt::TextSingleLine, QString::number(content.day));
    }

    // The dotted focus mark, inset two pixels, is drawn only while the control has focus;
    // focusInEvent and focusOutEvent repaint to add or remove it.
    if (hasFocus() && focusCell_ >= 0 && focusCell_ < calendar::kCells) {
        const PixelRect& cell = grid_.cells[focusCell_];
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(cell.left + 2, cell.top + 2, cell.Width() - 5, cell.Height() - 5));
    }
}

void CCalendarCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && caption_) {
        const QPoint p = event->position().toPoint();
        Select(calendar::HitTest(grid_, p.x(), p.y(), month_, year_));
    }
    QWidget::mousePressEvent(event);
}

void CCalendarCtrl::keyPressEvent(QKeyEvent* event) {
    if (!caption_) return QWidget::keyPressEvent(event);
    // Arrow keys move only the dotted cursor; the selection changes when Return, Enter or Space
    // selects the cursor's cell, which Select refuses if it is a grey day.
    calendar::Move move;
    switch (event->key()) {
        case Qt::Key_Left:
            move = calendar::Move::Left;
            break;
        case Qt::Key_Right:
            move = calendar::Move::Right;
            break;
        case Qt::Key_Up:
            move = calendar::Move::Up;
            break;
        case Qt::Key_Down:
            move = calendar::Move::Down;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            Select(focusCell_);
            return;
        default:
            // Other keys go to QWidget's handler, which passes them on to the parent.
            return QWidget::keyPressEvent(event);
    }
    focusCell_ = calendar::MoveFocus(focusCell_, move);
    Describe();
    update();
}

void CCalendarCtrl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void CCalendarCtrl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace korva
