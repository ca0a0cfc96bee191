/*
 * Dialog that edits one DateTime value_ through a calendar, a clock face and a time box.
 * SetClockValue stores the value and its time text; the first showEvent calls Initialise, which
 * fills the box, builds the calendar's parts, sets the tab order and starts a one-second timer.
 * Each tick adds the PC time elapsed to value_ and rewrites the box, which also runs
 * OnTimeBoxChanged; a keypress in the box stops the timer. OK combines the calendar's date with
 * value_'s time of day.
 */
#include "timers/DateTimeDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "timers/ClockText.h"
#include "timers/TimeEdit.h"
#include "widgets/CalendarCtrl.h"
#include "widgets/ClockCtrl.h"
#include "widgets/ControlName.h"
#include "widgets/TabOrder.h"

namespace korva {
namespace {

QString TimeBoxText(const DateTime& value) {
    return QString::fromStdString(clocktext::TimeText(value));
}

// Not auto-default, so Return in the time box does not press one of these buttons.
QPushButton* Button(const QString& text, const char* name, int controlId, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    NameControl(button, name, controlId);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CDateTimeDlg::CDateTimeDlg(QWidget* parent) : QDialog(parent) {
    NameControl(this, "dateTimeDlg", 161);
    setWindowTitle(QStringLiteral("Date / Time"));

    auto* dateGroup = new QGroupBox(QStringLiteral("Date"), this);
    calendar_ = new CCalendarCtrl(dateGroup);
    calendar_->setFixedSize(calendar_->sizeHint());
    // The PC's clock: on this system its date and time are the system's.
    systemDate_ =
        Button(QStringLiteral("GetSystemDate"), "dateTimeDlg.systemDate", 1012, dateGroup);
    auto* dateLayout = new QVBoxLayout(dateGroup);
    dateLayout->addWidget(calendar_);
    dateLayout->addWidget(systemDate_, 0, Qt::AlignLeft);

    auto* timeGroup = new QGroupBox(QStringLiteral("Time"), this);
    clock_ = new CClockCtrl(timeGroup);
    clock_->setMinimumSize(clock_->sizeHint());
    timeBox_ = new CTimeEdit(timeGroup);
    timeBox_->setAccessibleName(QStringLiteral("Time"));
    systemTime_ =
        Button(QStringLiteral("GetSystemTime"), "dateTimeDlg.systemTime", 1013, timeGroup);
    auto* timeLayout = new QGridLayout(timeGroup);
    timeLayout->addWidget(clock_, 0, 0, 1, 2);
    timeLayout->addWidget(timeBox_, 1, 0);
    timeLayout->addWidget(systemTime_, 1, 1);

    auto* buttons = new QDialogButtonBox(this);
    // Kept for the tab order that Initialise sets.
    buttons_ = buttons;
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    NameControl(ok, "dateTimeDlg.ok", 1);
    ok->setText(QStringLiteral("OK"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    NameControl(cancel, "dateTimeDlg.cancel", 2);
    cancel->setText(QStringLiteral("Cancel"));

    auto* groups = new QHBoxLayout;
    groups->addWidget(dateGroup);
    groups->addWidget(timeGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(systemDate_, &QPushButton::clicked, this, &CDateTimeDlg::OnSystemDate);
    connect(systemTime_, &QPushButton::clicked, this, &CDateTimeDlg::OnSystemTime);
    connect(ok, &QPushButton::clicked, this, &CDateTimeDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged also fires for setText from code, so each tick's rewrite passes through
    // OnTimeBoxChanged too.
    connect(timeBox_, &QLineEdit::textChanged, this, &CDateTimeDlg::OnTimeBoxChanged);
}

// Only the clock face is set here; the box text and the calendar are filled by Initialise at the
// first show.
void CDateTimeDlg::SetClockValue(const DateTime& value) {
    value_ = value;
    clock_->SetTime(value);
    timeText_ = TimeBoxText(value);
}

void CDateTimeDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only once, so showing the dialog again does not reset the box or restart the count.
    if (!initialised_) Initialise();
}

void CDateTimeDlg::Initialise() {
    initialised_ = true;
    timeBox_->setText(timeText_);
    calendar_->CreateParts();
    // The calendar's month and year lists come into being only now; Tab goes through the date
    // (days, month, year), then the time, then OK and Cancel.
    SetTabOrder({calendar_, systemDate_, timeBox_, systemTime_, buttons_});
    calendar_->SetDate(value_);
    clock_->SetTime(value_);
    // Taken now, so the first tick adds only the time since the dialog was shown.
    lastTick_ = DateTime::PcNow();
    timer_.start(1000, this);
}

void CDateTimeDlg::timerEvent(QTimerEvent* event) {
    // Other timers are passed to the base class.
    if (event->timerId() != timer_.timerId()) return QDialog::timerEvent(event);
    const DateTime now = DateTime::PcNow();
    // The span is measured on the PC clock rather than assumed to be one second, so a late tick
    // still moves the value by the time that really passed.
    const DateTimeSpan span = now - lastTick_;
    lastTick_ = now;
    clock_->Advance(span);
    value_ = value_ + span;
    // The operator may be selecting in the box while the time runs: keep the selection.
    const int start = timeBox_->selectionStart();
    const int length = timeBox_->selectionLength();
    const int cursor = timeBox_->cursorPosition();
    // setText would drop the selection and cursor; selectionStart is −1 when nothing is selected,
    // and then only the cursor is put back.
    timeBox_->setText(TimeBoxText(value_));
    if (start >= 0)
        timeBox_->setSelection(start, length);
    else
        timeBox_->setCursorPosition(cursor);
}

// Keeps the date and replaces the time of day; per SplitTimeBox, "25:10" gives 00:10:00. Typing
// stops the timer, so the next tick does not overwrite the text; text set by a tick leaves it
// running.
void CDateTimeDlg::OnTimeBoxChanged(const QString& text) {
    timeText_ = text;
    const clocktext::TimeOfDay time = clocktext::SplitTimeBox(text.toStdString());
    value_ = value_.WithTimeOfDay(time.hour, time.minute, time.second);
    clock_->SetTime(value_);
    if (timeBox_->KeyPressed())
        timer_.stop();  // what the operator typed stays
    else
        clock_->StartTimer();
}

// Only the time of day comes from the PC; the date picked so far stays.
void CDateTimeDlg::OnSystemTime() {
    value_ = value_.WithTimeOf(DateTime::PcNow());
    timeBox_->setText(TimeBoxText(value_));
    clock_->SetTime(value_);
}

// Only the date comes from the PC and only the calendar is updated; the time of day in value_
// stays.
void CDateTimeDlg::OnSystemDate() {
    value_ = DateTime::PcNow().WithTimeOf(value_);
    calendar_->SetDate(value_);
}

void CDateTimeDlg::OnOk() {
    // The operator may have changed the calendar without value_ following, so the date is read
    // from the calendar here.
    value_ = calendar_->GetDate().WithTimeOf(value_);
    accept();
}

}  // namespace korva
