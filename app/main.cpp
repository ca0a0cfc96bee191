// korva-control: the KORVA Control Deluxe panel. `korva-control --help` lists its options.
#include <QApplication>

#include "app/CommandLine.h"
#include "app/ControlApp.h"
#include "platform/QuitRequests.h"

namespace {
QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
}  // namespace

int main(int argc, char** argv) {
    using korva::CommandLine;
    // --help, --version and a bad option are answered without a window system, so they work on
    // a machine without a display, such as where the package is installed.
    const CommandLine first = korva::ParseCommandLine(ArgumentsOf(argc, argv));
    if (first.action != CommandLine::Action::Run && !first.toolkitOptions) {
        QCoreApplication core(argc, argv);
        korva::CControlApp::Prepare(core);
        return korva::Answer(korva::ParseCommandLine(core.arguments()));
    }
    QApplication app(argc, argv);
    korva::CControlApp::Prepare(app);
    // The application object has taken the toolkit's own options (-platform, -style, ...).
    const CommandLine line = korva::ParseCommandLine(app.arguments());
    if (line.action != CommandLine::Action::Run) return korva::Answer(line);
    const int status = korva::CControlApp(line.options).Run();
    // The head has been let go; a program ended by a signal ends as that signal would have.
    korva::CQuitRequests::EndAsSignalled();
    return status;
}
