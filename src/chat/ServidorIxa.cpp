#include "chat/ServidorIxa.h"

#include <QCoreApplication>

ServidorIxa::ServidorIxa(QObject* padre) : QObject(padre)
{
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ServidorIxa::detener);
}

ServidorIxa::~ServidorIxa()
{
    detener();
}

void ServidorIxa::detener()
{
    if (proceso_ && proceso_->state() != QProcess::NotRunning) {
        proceso_->terminate();
        if (!proceso_->waitForFinished(2000))
            proceso_->kill();
    }
}
