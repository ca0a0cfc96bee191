// What the device session shows through the main window: the status lines and the error
// ticker, the pages, the terminal page, the Error History, the stored port and the end of the
// program.
#include <QAction>

#include "app/MainDlg.h"
#include "app/MessagesDlg.h"
#include "app/PageTabCtrl.h"
#include "errors/ErrorHistoryDlg.h"
#include "platform/Ask.h"
#include "platform/DeviceText.h"
#include "platform/Profile.h"
#include "session/StatusLines.h"
#include "status/ErrorTicker.h"
#include "terminal/TerminalSeam.h"
#include "trends/TrendsDlg.h"
#include "widgets/TextPanel.h"

namespace korva {

void CMainDlg::StopTicker() {
    ticker_->StopTicker();
}

void CMainDlg::SetTickerAllowed(bool allowed) {
    tickerAllowed_ = allowed;
    ticker_->SetAllowed(allowed);
}

void CMainDlg::ShowOnTicker(const std::string& text, int background) {
    ticker_->SetScrolling(false, 50);
    ticker_->SelectColors(0, background);
    ticker_->SetText(FromDeviceText(text));
}

void CMainDlg::OnErrorAnswer(const std::string& text) {
    ticker_->OnErrorAnswer(text);
}

void CMainDlg::BlankStatusLines() {
    ApplyLook(laserLine_, BlankLaserStatusLook());
    ApplyLook(beamLine_, BlankBeamModeLook());
}

void CMainDlg::ShowPage(SessionPage page) {
    switch (page) {
        case SessionPage::Startlogo:
            tabs_->ShowPageByName(QStringLiteral("Startlogo"));
            return;
        case SessionPage::Status:
            tabs_->ShowPageByName(QStringLiteral("Status"));
            return;
    }
}

void CMainDlg::StorePortName(const std::string& spec) {
    if (shownRunning_) return;
    // A relay is stored as the port box names it; its addresses are the Remote dialog's.
    const QString name = PortToQt(Session().Registry().PortBoxName(spec));
    // The port given for this run is not stored, as the link it names or as its box name.
    if (!portForThisRun_.isEmpty() &&
        (name == portForThisRun_ || PortToQt(spec) == portForThisRun_))
        return;
    WritePortName(name);
}

void CMainDlg::ReportDeviceNotSupported() {
    // Shown once the session's round has returned: the session goes on letting the head go
    // while the box is up.
    QMetaObject::invokeMethod(
        this,
        [this] {
            AskRequest request;
            request.parent = this;
            request.caption = QStringLiteral("Error!");
            request.text = QStringLiteral("device not supported!");
            request.buttons = AskButtons::Ok;
            request.icon = AskIcon::Error;
            Ask(request);
        },
        Qt::QueuedConnection);
}

void CMainDlg::OnErrorOutput(const std::string&) {
    // The head has taken the output into its error history already.
    history_->ShowHistory();
}

void CMainDlg::ShowErrorHistory() {
    history_->ShowRaised();
}

void CMainDlg::ShowTerminalPage(bool shown) {
    QWidget* page = terminal_ ? terminal_->Page() : nullptr;
    if (shown) {
        tabs_->ShowPage(-1);
        tabs_->hide();
        if (page) {
            page->setGeometry(tabs_->geometry());
            page->show();
        }
    } else {
        if (page) page->hide();
        tabs_->show();
    }
}

void CMainDlg::CheckTerminalMenu(bool terminal) {
    terminalAction_->setChecked(terminal);
    normalAction_->setChecked(!terminal);
}

void CMainDlg::ShowTerminalLine(const std::string& line) {
    if (terminal_) terminal_->ShowLine(line);
}

void CMainDlg::SetTerminalConnected(bool connected) {
    if (terminal_) terminal_->SetConnected(connected);
}

void CMainDlg::HideWindow() {
    hide();
}

void CMainDlg::EndProgram() {
    if (ended_) return;
    ended_ = true;
    messages_->hide();
    done(QDialog::Accepted);
}

}  // namespace korva
