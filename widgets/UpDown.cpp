/*
 * Pairs two auto-repeating arrow buttons with an optional CDragEdit buddy. Each click, and each Up
 * or Down key caught in the buddy by an event filter, steps by one from the number in the buddy's
 * text and writes the result back through SetPos. The position is passed through ClampTo with
 * minimum_ and maximum_ by both SetRange and SetPos.
 */
#include "widgets/UpDown.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/DragEdit.h"
#include "widgets/DragEditRules.h"

namespace korva {

CUpDown::CUpDown(QWidget* parent) : QWidget(parent) {
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {up_, down_}) {
        button->setAutoRepeat(true);
        // Tab reaches the buttons, but a click does not take the focus from the field.
        button->setFocusPolicy(Qt::TabFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setFixedWidth(16);
        layout->addWidget(button);
    }
    // Names them "up" and "down" until a group is set; a group "Gain" would give "Gain up".
    SetAccessibleGroup(QString());
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDown::SetBuddy(CDragEdit* buddy) {
    // The old buddy stops sending its arrow keys here.
    if (buddy_) buddy_->removeEventFilter(this);
    buddy_ = buddy;
    if (buddy_) buddy_->installEventFilter(this);
}

void CUpDown::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = dragedit::ClampTo(position_, minimum_, maximum_);
}

void CUpDown::SetPos(int position) {
    position_ = dragedit::ClampTo(position, minimum_, maximum_);
    if (buddy_) buddy_->setText(QString::number(position_));
}

void CUpDown::SetAccessibleGroup(const QString& group) {
    const QString prefix = group.isEmpty() ? QString() : group + QLatin1Char(' ');
    up_->setAccessibleName(prefix + QStringLiteral("up"));
    down_->setAccessibleName(prefix + QStringLiteral("down"));
}

void CUpDown::Step(int delta) {
    // The field's number is the starting point: the operator may have typed or dragged it.
    const int from = buddy_ ? dragedit::ReadInt(buddy_->text().toStdString()) : position_;
    // Summed in long long so that, say, 2147483647 + 1 is clamped to maximum_ instead of
    // overflowing int.
    const long long to = static_cast<long long>(from) + delta;
    SetPos(static_cast<int>(to < minimum_ ? minimum_ : (to > maximum_ ? maximum_ : to)));
}

bool CUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consumed, so the field does not act on the arrow key too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korva
