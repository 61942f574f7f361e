// A bare Qt window of the console's size: the yardstick for the console's start-up.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget ventana;
    ventana.resize(1440, 900);
    ventana.show();
    return app.exec();
}
