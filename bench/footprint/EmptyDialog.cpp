// korva-bench-empty-dialog: an empty QDialog and nothing else, the baseline against which the
// panel's memory and CPU use are read (bench/panel-footprint.sh).
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("empty"));
    dialog.show();
    return app.exec();
}
