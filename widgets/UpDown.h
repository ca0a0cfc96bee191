#pragma once
// The up and down arrows beside a number field: each click (or the Up and Down keys in the
// field) moves the number by one within the range and writes it into the field as if typed, so
// the field's owner handles it like any other change.

#include <QWidget>

class QToolButton;

namespace korva {

class CDragEdit;

class CUpDown : public QWidget {
    Q_OBJECT
public:
    explicit CUpDown(QWidget* parent = nullptr);

    // The field this control steps; its Up and Down keys step it too.
    void SetBuddy(CDragEdit* buddy);
    void SetRange(int minimum, int maximum);
    // Sets the position (clamped) and writes it into the field.
    void SetPos(int position);
    int Pos() const { return position_; }
    // Names the arrows for assistive technology after the field's group ("Left up").
    void SetAccessibleGroup(const QString& group);

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

    void Step(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    CDragEdit* buddy_ = nullptr;
    int minimum_ = -100;
    int maximum_ = 100;
    int position_ = 0;
};

}  // namespace korva
