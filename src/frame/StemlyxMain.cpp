#include "frame/StemlyxMain.h"
#include <QApplication>
#include <QMainWindow>
namespace stemlyx {
int RunStemlyx(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.show();
    return app.exec();
}
}
