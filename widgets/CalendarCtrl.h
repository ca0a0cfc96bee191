#pragma once
// A self-drawn month calendar for picking the date that is sent to the head: a caption, month
// and year lists, a Monday-first weekday row and six weeks of day cells. A day of the shown month
// is picked with the mouse, or with the arrow keys and Enter or Space; the owner reads GetDate.

#include <QWidget>

#include "widgets/CalendarGrid.h"
#include "widgets/DateTime.h"

class QComboBox;

namespace korva {

class CTextPanel;

class CCalendarCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CCalendarCtrl(QWidget* parent = nullptr);

    // Creates the lists and the caption, lays out the grid and selects today.
    void CreateParts();
    // Shows the date's month and year and selects its day; an invalid date changes nothing.
    void SetDate(const DateTime& date);
    // The shown year and month with the selected day, at 00:00:00.
    DateTime GetDate() const;

    int Month() const { return month_; }
    int Year() const { return year_; }
    int SelectedCell() const { return selectedCell_; }
    int FocusCell() const { return focusCell_; }
    const calendar::GridLayout& Grid() const { return grid_; }
    QComboBox* MonthList() const { return monthList_; }
    QComboBox* YearList() const { return yearList_; }
    CTextPanel* CaptionPanel() const { return caption_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Layout();
    void OnMonthSelected(int index);
    void OnYearSelected(int index);
    void ShowMonth(int month, int year);
    void SelectListEntries();
    void Select(int cell);
    void Describe();

    QComboBox* yearList_ = nullptr;
    QComboBox* monthList_ = nullptr;
    CTextPanel* caption_ = nullptr;
    calendar::GridLayout grid_;
    int selectedCell_ = 1;
    int focusCell_ = 1;
    int month_ = 10;
    int year_ = 2003;
    bool settingLists_ = false;
};

}  // namespace korva
