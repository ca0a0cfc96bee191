#include "timers/TimeEdit.h"

namespace korva {

CTimeEdit::CTimeEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("1014"));
}

void CTimeEdit::keyPressEvent(QKeyEvent* event) {
    keyPressed_ = true;
    QLineEdit::keyPressEvent(event);
}

}  // namespace korva
