#include "app/ControlApp.h"

#include <QApplication>
#include <QEventLoop>
#include <cstdio>

#include "app/MainDlg.h"
#include "app/MessagesDlg.h"
#include "platform/QtHead.h"
#include "platform/QuitRequests.h"
#include "trends/TrendsDlg.h"
#include "widgets/CursorBlinkLimit.h"

namespace korva {

void CControlApp::Prepare(QCoreApplication& app) {
    app.setOrganizationName(QLatin1String(kOrganisation));
    app.setApplicationName(QLatin1String(kApplicationName));
    app.setApplicationVersion(QLatin1String(kVersion));
    // The exit sequence hides the window while it says goodbye to the head; hiding it must not
    // end the program before that.
    if (auto* gui = qobject_cast<QApplication*>(&app)) gui->setQuitOnLastWindowClosed(false);
}

void EndOnQuitRequest(CQuitRequests& requests, CMainDlg& window) {
    QObject::connect(&requests, &CQuitRequests::quitRequested, &window, [&window] {
        // A dialog or question open at the time runs a loop of its own, which would hold the
        // program after the exit sequence has ended: it is answered as Cancel or Escape would.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            if (QApplication::activeModalWidget() == modal) break;  // it would not go
        }
        window.OnExit();
    });
}

int CControlApp::Run() {
    // From before the port is opened: a signal or the session's end lets the head go as Ctrl+Q
    // does.
    CQuitRequests quitRequests;
    CCursorBlinkLimit blinkLimit;
    CQtHead head("KORVA");
    CMainDlg dialog(head.Get());
    EndOnQuitRequest(quitRequests, dialog);
    if (!options_.logFile.isEmpty()) {
        QString reason;
        if (!dialog.Messages()->AppendToFile(options_.logFile, &reason)) {
            std::fprintf(stderr, "korva-control: cannot append to the log file '%s': %s\n",
                         qPrintable(options_.logFile), qPrintable(reason));
            return 1;
        }
    }
    std::string reason;
    if (!options_.recordFile.isEmpty() &&
        !head.Get().Trends().RecordTo(options_.recordFile.toLocal8Bit().toStdString(), &reason)) {
        std::fprintf(stderr, "korva-control: cannot append to the record file '%s': %s\n",
                     qPrintable(options_.recordFile), reason.c_str());
        return 1;
    }
    if (!options_.port.isEmpty()) dialog.UsePortForThisRun(options_.port);
    dialog.Initialise();
    // Not exec(): a dialog run by exec() ends its loop as soon as it is hidden, and the exit
    // sequence hides it first and ends it only when the head has answered.
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
    return 0;
}

}  // namespace korva
