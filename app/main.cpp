// korva-control: the KORVA Control Deluxe panel. It takes no command line options; the port
// last chosen is the only setting.
#include <QApplication>

#include "app/ControlApp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    korva::CControlApp::Prepare(app);
    return korva::CControlApp().Run();
}
