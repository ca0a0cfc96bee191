#pragma once
// The main window of one head: page host, COM-Port box, Exit button, the three status lines and
// the menu, around the head it is given. It turns what the head's session says into what is on
// screen and the operator's choices into the session's entry points; the conversation itself
// belongs to the head.

#include <QDialog>
#include <functional>
#include <string>

#include "head/Head.h"
#include "session/ConnectionView.h"
#include "session/StatusLines.h"

class QAction;
class QGroupBox;
class QMenuBar;
class QPushButton;

namespace korva {

class CAboutDlg;
class CErrorHistoryDlg;
class CMessagesDlg;
class CPageTabCtrl;
class CPortComboBox;
class CStatusPage;
class CTextPanel;
class CErrorTicker;
class CTrendsDlg;
class TerminalSeam;

class CMainDlg : public QDialog, private ConnectionView {
    Q_OBJECT
public:
    // Shows `head`, which must outlive the window.
    explicit CMainDlg(Head& head, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Builds the pages and status lines, reads the stored port and starts the first connection
    // attempt. Separate from construction so that a caller can plug in a terminal page first
    // (one from the page table takes precedence).
    void Initialise();
    // Before Initialise: connect to `name` instead of the stored port, and leave the stored port
    // as it is until the operator chooses one.
    void UsePortForThisRun(const QString& name) { portForThisRun_ = name; }
    void SetTerminal(TerminalSeam* terminal) { terminal_ = terminal; }
    // What Exit and Ctrl+Q do instead of letting this window's head go: the program ends every
    // head at once. With `closeHides`, closing the window only hides it (one of several heads).
    void SetExitHandler(std::function<void()> handler, bool closeHides) {
        exit_ = std::move(handler);
        closeHides_ = closeHides;
    }
    // Program -> Heads (F6) shows the Heads window; without a handler the item is hidden.
    void SetHeadsHandler(std::function<void()> handler);
    // Program -> Alarms (F9) shows the Alarms window; without a handler the item is hidden.
    void SetAlarmsHandler(std::function<void()> handler);

    // Menu commands, also for tests.
    void OnPortChoice();
    void OnExit();
    void OnAbout();
    void OnMessages();
    void OnTrends();

    Head& ShownHead() { return head_; }
    DeviceSession& Session() { return head_.Session(); }
    // The requests the pages made, by kind.
    PageRequests& Requests() { return head_.Requests(); }
    CPageTabCtrl* Tabs() const { return tabs_; }
    CPortComboBox* PortBox() const { return portBox_; }
    CTextPanel* LaserStatusLine() const { return laserLine_; }
    CTextPanel* BeamModeLine() const { return beamLine_; }
    CTextPanel* TickerLine() const;
    CMessagesDlg* Messages() const { return messages_; }
    CErrorHistoryDlg* ErrorHistory() const { return history_; }
    CAboutDlg* About() const { return about_; }
    CTrendsDlg* Trends() const { return trends_; }
    QAction* NormalAction() const { return normalAction_; }
    QAction* TerminalAction() const { return terminalAction_; }
    bool HasEnded() const { return ended_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public slots:
    // Escape leaves the window open.
    void reject() override {}

private:
    static std::string PortFromQt(const QString& name);
    static QString PortToQt(const std::string& name);
    static void ApplyLook(CTextPanel* line, const LineLook& look);
    // The port box's text as a link: "Remote" asks for the relay's addresses first (false
    // when the operator cancels).
    bool SpecForChoice(const QString& choice, std::string& spec);

    void BuildMenu();
    void ShowRunningHead();
    void BuildControls();
    void BuildPages();
    void DoLayout();
    void OnStatusTexts();

    // ConnectionView
    void StopTicker() override;
    void SetTickerAllowed(bool allowed) override;
    void ShowOnTicker(const std::string& text, int background) override;
    void OnErrorAnswer(const std::string& text) override;
    void BlankStatusLines() override;
    void ShowPage(SessionPage page) override;
    void OnOnline() override {}
    void OnOffline() override {}
    void OnConnectionLost() override {}
    void OnVersion(const DeviceVersion&) override {}
    void StorePortName(const std::string& name) override;
    void ReportDeviceNotSupported() override;
    void OnErrorOutput(const std::string& text) override;
    void ShowErrorHistory() override;
    void ShowTerminalPage(bool shown) override;
    void CheckTerminalMenu(bool terminal) override;
    void ShowTerminalLine(const std::string& line) override;
    void SetTerminalConnected(bool connected) override;
    void HideWindow() override;
    void EndProgram() override;

    Head& head_;
    bool ended_ = false;
    std::function<void()> exit_;
    std::function<void()> showHeads_;
    std::function<void()> showAlarms_;
    bool closeHides_ = false;
    bool shownRunning_ = false;  // shows a head that was started before the window

    QMenuBar* menuBar_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* messagesAction_ = nullptr;
    QAction* trendsAction_ = nullptr;
    QAction* headsAction_ = nullptr;
    QAction* alarmsAction_ = nullptr;
    QAction* normalAction_ = nullptr;
    QAction* terminalAction_ = nullptr;

    QWidget* client_ = nullptr;
    CPageTabCtrl* tabs_ = nullptr;
    QGroupBox* portGroup_ = nullptr;
    QGroupBox* programGroup_ = nullptr;
    CPortComboBox* portBox_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    CTextPanel* laserLine_ = nullptr;
    CTextPanel* beamLine_ = nullptr;
    CErrorTicker* ticker_ = nullptr;
    bool tickerAllowed_ = false;

    // Made from the page table (app/PageSet.cpp); the status page feeds the status lines.
    CStatusPage* statusPage_ = nullptr;
    QWidget* strip_ = nullptr;
    TerminalSeam* terminal_ = nullptr;

    CMessagesDlg* messages_ = nullptr;
    QString portForThisRun_;
    CErrorHistoryDlg* history_ = nullptr;
    CAboutDlg* about_ = nullptr;
    CTrendsDlg* trends_ = nullptr;
};

}  // namespace korva
