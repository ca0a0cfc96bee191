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
    trends_->Feed().OnErrorAnswer(text);
}

void CMainDlg::BlankStatusLines() {
    ApplyLook(laserLine_, BlankLaserStatusLook());
    ApplyLook(beamLine_, BlankBeamModeLook());
    // The status shown is gone: the head stopped answering or the panel let go of it.
    trends_->Feed().OnStatusLost();
}

void CMainDlg::ShowPage(const std::string& name) {
    tabs_->ShowPageByName(FromDeviceText(name));
}

void CMainDlg::StorePortName(const std::string& name) {
    if (!portForThisRun_.isEmpty() && PortToQt(name) == portForThisRun_) return;
    WritePortName(PortToQt(name));
}

void CMainDlg::ReportDeviceNotSupported() {
    AskRequest request;
    request.parent = this;
    request.caption = QStringLiteral("Error!");
    request.text = QStringLiteral("device not supported!");
    request.buttons = AskButtons::Ok;
    request.icon = AskIcon::Error;
    Ask(request);
}

void CMainDlg::OnErrorOutput(const std::string& text) {
    history_->OnErrorOutput(text);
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
    host_.ArmDeadline(kNever);
    host_.WatchLine(nullptr);
    // The link and the sequence write into the log until here; after this nobody does.
    session_.SetLogSink(nullptr);
    messages_->hide();
    done(QDialog::Accepted);
}

}  // namespace korva
