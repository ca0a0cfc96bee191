#pragma once
// The About box: what this program is, who made it, and the version of the head it talks to.

#include <QDialog>

class QLabel;

namespace korva {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    void SetVersionText(const QString& text);
    QString VersionText() const;

private:
    QLabel* version_;
};

}  // namespace korva
