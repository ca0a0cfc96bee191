/*
 * Flags the first key press in the time box, then lets the line edit handle the key.
 */
#include "timers/TimeEdit.h"

#include "widgets/ControlName.h"

namespace korva {

CTimeEdit::CTimeEdit(QWidget* parent) : QLineEdit(parent) {
    NameControl(this, "dateTimeDlg.time", 1014);
}

void CTimeEdit::keyPressEvent(QKeyEvent* event) {
    keyPressed_ = true;
    QLineEdit::keyPressEvent(event);
}

}  // namespace korva
