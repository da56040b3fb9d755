// The baseline of the idle figures: an empty Qt main window of the program's size, in the program's
// style, shown and left alone until it is ended.
#include <QApplication>
#include <QMainWindow>
#include <QStyle>
#include <QStyleFactory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QApplication::style()->objectName() == QLatin1String("fusion"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QMainWindow window;
    window.resize(1178, 800);
    window.show();
    return app.exec();
}
