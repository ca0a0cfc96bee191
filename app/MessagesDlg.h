#pragma once
// The Messages log: the program's diagnostic window, a list of time-stamped lines written by the
// link and the main window. Keeps at most 101 lines, drops them while Stop is ticked, and keeps
// its controls anchored to the edges when resized.

#include <QDialog>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "link/LogSink.h"
#include "widgets/AnchorLayout.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace korva {

class CMessagesDlg : public QDialog, public CLogSink {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 101;

    explicit CMessagesDlg(QWidget* parent = nullptr);

    // Adds "YYYY-MM-DD,hh:mm:ss, " and the text as the last line and scrolls to it; the text is
    // stored unchanged (a carriage return stays in it and is shown as "\r").
    void Append(const std::string& text) override;

    // The stored lines, oldest first, exactly as appended after their time stamps.
    QStringList Lines() const;
    bool IsStopped() const { return stop_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void AddAnchor(QWidget* control, AnchorPoint topLeft, AnchorPoint bottomRight);

    QGroupBox* group_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* close_ = nullptr;
    QCheckBox* stopBox_ = nullptr;
    bool stop_ = false;
    std::vector<std::pair<QWidget*, AnchorItem>> layout_;
};

}  // namespace korva
