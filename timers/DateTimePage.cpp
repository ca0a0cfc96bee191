#include "timers/DateTimePage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>

#include "platform/DeviceText.h"
#include "timers/ClockText.h"
#include "timers/DateTimeDlg.h"
#include "timers/DateTimeRequest.h"
#include "widgets/ControlName.h"
#include "widgets/ReadoutLabel.h"

namespace korva {
namespace {

CReadoutLabel* Text(const char* name, int controlId, QWidget* parent) {
    // Copied with a click and Ctrl+C; a screen reader reads them with their captions.
    auto* label = new CReadoutLabel(parent);
    NameControl(label, name, controlId);
    // The time changes every second: a label that fills its own (window-coloured) background
    // is repainted alone, without the group box and its title behind it.
    label->setAutoFillBackground(true);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00 ")));
    return label;
}

}  // namespace

CDateTimePage::CDateTimePage(QWidget* parent) : QWidget(parent) {
    NameControl(this, "dateTime", 107);

    auto* group = new QGroupBox(QStringLiteral("Date/Time"), this);
    NameControl(group, "dateTime.group", 1192);
    auto* dateCaption = new QLabel(QStringLiteral("Date:"), group);
    dateLabel_ = Text("dateTime.date", 1175, group);
    dateLabel_->SetCaption(QStringLiteral("Date: "));
    auto* timeCaption = new QLabel(QStringLiteral("Time:"), group);
    NameControl(timeCaption, "dateTime.timeCaption", 1177);
    timeLabel_ = Text("dateTime.time", 1127, group);
    timeLabel_->SetCaption(QStringLiteral("Time: "));
    dateCaption->setBuddy(dateLabel_);
    timeCaption->setBuddy(timeLabel_);
    clockButton_ = new QPushButton(QStringLiteral("Clock"), group);
    NameControl(clockButton_, "dateTime.clock", 1015);
    clockButton_->setAutoDefault(false);

    auto* row = new QHBoxLayout(group);
    row->addWidget(dateCaption);
    row->addWidget(dateLabel_);
    row->addSpacing(12);
    row->addWidget(timeCaption);
    row->addWidget(timeLabel_);
    row->addStretch(1);
    row->addWidget(clockButton_);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(group);

    connect(clockButton_, &QPushButton::clicked, this, &CDateTimePage::OnClock);

    shown_ = DateTime::PcNow();
    lastTick_ = shown_;
    reportedYear_ = shown_.Year();
    reportedMonth_ = shown_.Month();
    reportedDay_ = shown_.Day();
    reportedTime_ = {shown_.Hour(), shown_.Minute(), shown_.Second()};
    dateText_ = clocktext::DateText(shown_);
    timeText_ = clocktext::TimeText(shown_);
    timer_.start(1000, this);
    PushTexts();
}

QString CDateTimePage::DateText() const {
    return dateLabel_->text();
}

QString CDateTimePage::TimeText() const {
    return timeLabel_->text();
}

void CDateTimePage::PushTexts() {
    dateLabel_->setText(FromDeviceText(dateText_));
    SetTimeLabel(FromDeviceText(timeText_));
}

void CDateTimePage::SetTimeLabel(const QString& text) {
    // The time changes every second, and a label that may change its size has the strip laid
    // out again for every new text. Once laid out, the label keeps the size it was given while
    // the text fits in it (every ordinary time does: it is as wide as a date) and lets go of
    // it for one that does not.
    const bool fits =
        timeLabel_->fontMetrics().horizontalAdvance(text) <= timeLabel_->contentsRect().width();
    if (!fits && timeSizeFixed_) {
        timeLabel_->setMinimumSize(timeMinimumWidth_, 0);
        timeLabel_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        timeSizeFixed_ = false;
    } else if (fits && !timeSizeFixed_ && timeLabel_->isVisible()) {
        timeMinimumWidth_ = timeLabel_->minimumWidth();
        timeLabel_->setFixedSize(timeLabel_->size());
        timeSizeFixed_ = true;
    }
    timeLabel_->setText(text);
}

void CDateTimePage::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) return QWidget::timerEvent(event);
    const DateTime now = DateTime::PcNow();
    shown_ = shown_ + (now - lastTick_);
    lastTick_ = now;
    // A head line with an impossible date or time leaves no time to run: its numbers stay on
    // show rather than a made-up "-1:-1:-1".
    if (!shown_.IsValid()) return;
    timeText_ = clocktext::TimeText(shown_);
    PushTexts();
}

void CDateTimePage::OnReply(const std::string& text) {
    if (!request_) return;
    const clocktext::ClockReply reply = clocktext::ReadClockReply(text);
    switch (reply.kind) {
        case clocktext::ReplyKind::DateSet: {
            // The head has the date: now the time, as it has run on since the confirmation.
            if (!shown_.IsValid()) return;  // never send an impossible time
            request_->OperatorQueue(
                "clock",
                Command(clocktext::TimeCommand(shown_.Hour(), shown_.Minute(), shown_.Second()))
                    .CoalescedBy("/TIME")
                    .AwaitingAcknowledge("/TIME"));
            request_->SetActive(true);
            return;
        }
        case clocktext::ReplyKind::DateReport:
        case clocktext::ReplyKind::TimeReport: {
            // The running value goes on from what it has counted since the last report when
            // that is a real moment, else from the last report of the other half.
            if (shown_.IsValid()) {
                reportedYear_ = shown_.Year();
                reportedMonth_ = shown_.Month();
                reportedDay_ = shown_.Day();
                reportedTime_ = {shown_.Hour(), shown_.Minute(), shown_.Second()};
            }
            if (reply.kind == clocktext::ReplyKind::DateReport) {
                dateText_ = clocktext::DateText(reply.third, reply.second, reply.first);
                reportedYear_ = reply.third;
                reportedMonth_ = reply.second;
                reportedDay_ = reply.first;
            } else {
                timeText_ = clocktext::TimeText(reply.first, reply.second, reply.third);
                reportedTime_ = {reply.first, reply.second, reply.third};
            }
            shown_ =
                DateTime::FromParts(reportedYear_, reportedMonth_, reportedDay_, reportedTime_.hour,
                                    reportedTime_.minute, reportedTime_.second);
            PushTexts();
            return;
        }
        case clocktext::ReplyKind::TimeSet:
        case clocktext::ReplyKind::None:
            return;
    }
}

void CDateTimePage::OnClock() {
    CDateTimeDlg dialog(this);
    // After a head line with an impossible date or time there is nothing to start from but the
    // PC's clock; an invalid value would give the calendar no month and the head no date.
    dialog.SetClockValue(shown_.IsValid() ? shown_ : DateTime::PcNow());
    if (dialog.exec() != QDialog::Accepted) return;
    const DateTime value = dialog.GetClockValue();
    if (!value.IsValid()) return;
    shown_ = value;
    dateText_ = clocktext::DateText(shown_);
    timeText_ = clocktext::TimeText(shown_);
    PushTexts();
    if (!request_) return;
    request_->OperatorQueue(
        "clock", Command(clocktext::DateCommand(shown_.Day(), shown_.Month(), shown_.Year()))
                     .CoalescedBy("/DATE")
                     .AwaitingAcknowledge("/DATE"));
    request_->SetActive(true);
}

}  // namespace korva
