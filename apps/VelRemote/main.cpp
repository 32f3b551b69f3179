/*
 * Sets up Qt, then exits with whatever RunVelRemote returns for the program folder and arguments.
 */
#include "remote/RemoteProgram.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VelRemote"));
    return RunVelRemote(QCoreApplication::applicationDirPath(), QCoreApplication::arguments().mid(1));
}
