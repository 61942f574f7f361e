#pragma once

// A vision engine that sees nothing and sound files made on the spot, for the tests of the edits.

#include "video/analysis/MotorVision.h"

#include <QDataStream>
#include <QFile>
#include <QString>

#include <cmath>

// Sees nothing in any frame, quickly.
class MotorCiego : public MotorVision {
public:
    Observaciones observar(const QImage&) override { return {}; }
};

// A PCM sine file: 8 kHz mono, half of full scale.
inline void escribirWav(const QString& ruta, double segundos)
{
    const int frecuencia = 8000;
    const qint32 muestras = qint32(std::lround(segundos * frecuencia));
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly))
        qFatal("no se pudo escribir %s", qPrintable(ruta));
    QDataStream datos(&archivo);
    datos.setByteOrder(QDataStream::LittleEndian);
    archivo.write("RIFF");
    datos << qint32(36 + muestras * 2);
    archivo.write("WAVEfmt ");
    datos << qint32(16) << qint16(1) << qint16(1) << qint32(frecuencia) << qint32(frecuencia * 2) << qint16(2) << qint16(16);
    archivo.write("data");
    datos << qint32(muestras * 2);
    for (qint32 i = 0; i < muestras; ++i)
        datos << qint16(std::lround(16000 * std::sin(2 * M_PI * 440 * i / frecuencia)));
}
