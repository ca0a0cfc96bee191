#pragma once
// The program's only top-level window: page host, COM-Port box, Exit button, the three status
// lines and the menu, around the device session that talks to the head. It turns the session's
// wishes into what is on screen.

#include <QDialog>
#include <string>

#include "app/PageRequests.h"
#include "platform/QtCommandTarget.h"
#include "platform/QtSessionHost.h"
#include "session/ConnectionView.h"
#include "session/DeviceSession.h"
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
class CRemoteTransport;
class CTextPanel;
class CErrorTicker;
class CTrendsDlg;
class TerminalSeam;

class CMainDlg : public QDialog, private ConnectionView {
    Q_OBJECT
public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Builds the pages and status lines, reads the stored port and starts the first connection
    // attempt. Separate from construction so that a caller can plug in a terminal page first
    // (one from the page table takes precedence).
    void Initialise();
    // Before Initialise: connect to `name` instead of the stored port, and leave the stored port
    // as it is until the operator chooses one.
    void UsePortForThisRun(const QString& name) { portForThisRun_ = name; }
    void SetTerminal(TerminalSeam* terminal) { terminal_ = terminal; }

    // Notifications from the pages (112: new status texts).
    void OnCommand(int id);
    CommandTarget* Target() { return &target_; }

    // Menu commands, also for tests.
    void OnPortChoice();
    void OnExit();
    void OnAbout();
    void OnMessages();
    void OnTrends();

    DeviceSession& Session() { return session_; }
    // The requests the pages made, by kind.
    PageRequests& Requests() { return pageRequests_; }
    CQtSessionHost& SessionHost() { return host_; }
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

    void BuildMenu();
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
    void ShowPage(const std::string& name) override;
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

    CQtCommandTarget target_;
    CQtSessionHost host_;
    // Before the session, which serves them until it ends.
    PageRequests pageRequests_;
    DeviceSession session_;
    bool ended_ = false;

    QMenuBar* menuBar_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* messagesAction_ = nullptr;
    QAction* trendsAction_ = nullptr;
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
    CRemoteTransport* remote_ = nullptr;  // the line behind the port name "Remote"

    CMessagesDlg* messages_ = nullptr;
    QString portForThisRun_;
    CErrorHistoryDlg* history_ = nullptr;
    CAboutDlg* about_ = nullptr;
    CTrendsDlg* trends_ = nullptr;
};

}  // namespace korva
