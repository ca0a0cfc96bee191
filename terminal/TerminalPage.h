#pragma once
// The terminal page: a technician's raw line to the head over a link of its own. Every line
// typed into the command box goes out unchanged; every line the head sends is listed, control
// bytes drawn as escapes. The main window shows it in terminal mode and hands it the port.

#include <QTimer>
#include <QWidget>
#include <string>

#include "terminal/CommandHistory.h"
#include "terminal/TerminalOutput.h"
#include "terminal/TerminalSeam.h"

class QAction;
class QComboBox;
class QListWidget;

namespace korva {

class CTerminalPage : public QWidget, public TerminalSeam, private TerminalListSink {
    Q_OBJECT
public:
    static constexpr int kSenderDelayMs = 100;

    explicit CTerminalPage(QWidget* parent = nullptr);
    ~CTerminalPage() override;

    // TerminalSeam
    QWidget* Page() override { return this; }
    void SetSender(Sender send) override { send_ = std::move(send); }
    void ShowLine(const std::string& line) override;
    void SetConnected(bool connected) override;
    bool IsConnected() const override { return connected_; }

    QListWidget* OutputList() const { return list_; }
    QComboBox* CommandBox() const { return commandBox_; }
    QAction* CopyAction() const { return copyAction_; }
    const CTerminalOutput& Output() const { return output_; }
    const CCommandHistory& History() const { return history_; }
    // The text taken from the command box at the last Enter.
    const std::string& Command() const { return command_; }
    // A command waits for the short delay after Enter before it goes out.
    bool SendPending() const { return sender_.isActive(); }

    // Enter in the command box: remember the text, send it after a short delay when the line is
    // open, and extend the history. Once sent, the text stands selected in the box.
    void OnEnter();
    // The selected output lines, as shown, one per line, to the clipboard.
    void CopySelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSenderTick();
    void StepHistory(int direction);

    // TerminalListSink
    void RemoveFirstItem() override;
    void RemoveLastItem() override;
    void AppendItem(const std::string& text) override;
    void SelectLastItem() override;

    Sender send_;
    bool connected_ = false;
    std::string command_;
    CTerminalOutput output_;
    CCommandHistory history_;
    QTimer sender_;  // the short delay between Enter and sending

    QListWidget* list_ = nullptr;
    QComboBox* commandBox_ = nullptr;
    QAction* copyAction_ = nullptr;
};

}  // namespace korva
