#include "app/ControlApp.h"

#include <QApplication>
#include <QEventLoop>

#include "app/MainDlg.h"

namespace korva {

void CControlApp::Prepare(QApplication& app) {
    app.setOrganizationName(QLatin1String(kOrganisation));
    app.setApplicationName(QLatin1String(kApplicationName));
    // The exit sequence hides the window while it says goodbye to the head; hiding it must not
    // end the program before that.
    app.setQuitOnLastWindowClosed(false);
}

int CControlApp::Run() {
    CMainDlg dialog;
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
