// demarre-workbench: the general solver's window. It takes one optional
// argument, a study to open; Qt's own options are left to Qt.

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include "engine/process/last_resort.h"
#include "workbench/main_window.h"

int main(int argc, char* argv[]) {
    demarre::engine::InstallLastResort("demarre-workbench");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName("demarre");
    QCoreApplication::setApplicationName("demarre-workbench");
    QCoreApplication::setApplicationVersion(DEMARRE_VERSION);
    QGuiApplication::setApplicationDisplayName("DeMarre Workbench");
    QGuiApplication::setDesktopFileName("demarre-workbench");
    QApplication::setWindowIcon(QIcon(":/workbench/demarre-workbench.png"));

    QCommandLineParser parser;
    parser.setApplicationDescription("DeMarre Workbench: solve, sweep, compare shells and fit.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("study", "A study to open (*.demarre.json).", "[study]");
    parser.process(application);

    demarre::workbench::MainWindow window(parser.positionalArguments().value(0));
    window.show();
    return QApplication::exec();
}
