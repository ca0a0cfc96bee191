#pragma once
// The Messages log window of one head: the head's time-stamped lines (its HeadLog keeps the last
// 101, none while Stop is ticked), with its controls anchored to the edges when resized. The
// lines can be saved to a file or copied, and an unattended run can have every line appended
// to a file as it is written.

#include <QDialog>
#include <QFile>
#include <QStringList>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "head/HeadLog.h"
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
    static constexpr int kMaxLines = HeadLog::kMaxLines;

    // Shows `log`, which must outlive the window.
    explicit CMessagesDlg(HeadLog& log, QWidget* parent = nullptr);
    ~CMessagesDlg() override;

    // Writes to the log: "YYYY-MM-DD,hh:mm:ss, " and the text as the last line, scrolled to;
    // the text is stored unchanged (a carriage return stays in it and is shown as "\r").
    void Append(const std::string& text) override { log_.Append(text); }

    // The stored lines, oldest first, exactly as appended after their time stamps.
    QStringList Lines() const;
    // The stored lines as the list shows them (control characters as escapes), one per line,
    // each ended by a newline: what Save… writes and Copy puts on the clipboard.
    QString ShownText() const;
    bool IsStopped() const { return log_.IsStopped(); }

    // From now on every appended line, as shown, also goes to the end of `path` (created if
    // missing), Stop or not: a record of an unattended run must not have holes. False, with
    // the reason in `error`, when the file cannot be opened for appending.
    bool AppendToFile(const QString& path, QString* error);

    // Asks for the file Save… writes; an empty answer cancels. Tests install their own; an
    // empty function restores the file dialog.
    using SaveFileChooser = std::function<QString(QWidget* parent)>;
    void SetSaveFileChooser(SaveFileChooser chooser) { chooseSaveFile_ = std::move(chooser); }

    void OnSave();
    void OnCopy();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnLogLine(const std::string& line);
    void AddItem(const std::string& line);
    void RefillList();
    void OnClearList();
    void AddAnchor(QWidget* control, AnchorPoint topLeft, AnchorPoint bottomRight);

    QGroupBox* group_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* close_ = nullptr;
    QCheckBox* stopBox_ = nullptr;
    // The log itself. The list shows its lines only while the window is open: the link writes
    // several lines a second for a window that is mostly closed, and a list widget kept up to
    // date unseen costs more than the rest of the idle panel. Opening the window fills the list
    // from the log.
    HeadLog& log_;
    int listener_ = 0;
    bool listStale_ = false;
    SaveFileChooser chooseSaveFile_;
    QFile appendFile_;
    std::vector<std::pair<QWidget*, AnchorItem>> layout_;
};

}  // namespace korva
