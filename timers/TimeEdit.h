#pragma once
// The Date / Time dialog's time box: a line edit that remembers whether the operator has pressed
// a key in it, so the dialog stops running the time once the operator types a time of their own.

#include <QLineEdit>

namespace korva {

class CTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CTimeEdit(QWidget* parent = nullptr);

    // Set by the first key press that reaches the box and never cleared.
    bool KeyPressed() const { return keyPressed_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool keyPressed_ = false;
};

}  // namespace korva
