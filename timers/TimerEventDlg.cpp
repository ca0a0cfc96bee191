/*
 * Builds the timer-event notice: a centred plain-text label inside a titled group, and a Close
 * button that accepts the dialog. SetText puts the same words into the label's text and its
 * accessible name, so a screen reader announces what is shown. Text reads the label back.
 */
#include "timers/TimerEventDlg.h"
#include "widgets/ControlName.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

CTimerEventDlg::CTimerEventDlg(QWidget* parent) : QDialog(parent) {
    NameControl(this, "timerEvent", 169);
    setWindowTitle(QStringLiteral("TimerEvent"));

    auto* group = new QGroupBox(QStringLiteral("Timer Event"), this);
    text_ = new QLabel(group);
    NameControl(text_, "timerEvent.text", 1041);
    text_->setAlignment(Qt::AlignCenter);
    text_->setTextFormat(Qt::PlainText);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(text_);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    NameControl(close, "timerEvent.close", 1);
    // Default, so Enter closes the notice.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(close, 0, Qt::AlignHCenter);
}

void CTimerEventDlg::SetText(const QString& text) {
    text_->setText(text);
    text_->setAccessibleName(text);
}

QString CTimerEventDlg::Text() const {
    return text_->text();
}

}  // namespace korva
