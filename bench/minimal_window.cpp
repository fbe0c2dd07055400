// The yardstick for the calculator's start-up: the least a Qt Widgets
// program can do to show a window with one line edit.

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit);
    window.show();
    return QApplication::exec();
}
