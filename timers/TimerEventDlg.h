#pragma once
// The notice that one of the head's time switches has fired ("Timer 3 active!"). The page keeps
// at most one per timer number and brings it to the front when the same switch fires again.

#include <QDialog>

class QLabel;

namespace korva {

class CTimerEventDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTimerEventDlg(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;

private:
    QLabel* text_ = nullptr;
};

}  // namespace korva
