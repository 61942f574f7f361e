#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/Piezas.h"
#include "video/analysis/LectorAudio.h"
#include "video/analysis/LectorFuente.h"
#include "video/analysis/Medio.h"
#include "video/render/ConstruirComposicion.h"
#include "video/render/MezcladorAudio.h"
#include "video/render/ProductorCuadros.h"
#include "video/render/SesionExportar.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>

using namespace ComposicionVideo;
using Pieza = EdicionVideoTipos::Pieza;

namespace {

// What a frame of the edit shows in its middle.
enum class Vista { destello, negro, fondo };

Vista mirar(const QImage& cuadro)
{
    const QColor c = cuadro.pixelColor(cuadro.width() / 2, cuadro.height() / 2);
    if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
        return Vista::destello;
    if (c.red() < 40 && c.green() < 40 && c.blue() < 40)
        return Vista::negro;
    // The blue background (0.27, 0.37, 0.85).
    if (std::abs(c.red() - 69) < 30 && std::abs(c.green() - 94) < 30 && std::abs(c.blue() - 217) < 30)
        return Vista::fondo;
    return Vista::negro;
}

QString nombre(Vista v)
{
    switch (v) {
    case Vista::destello: return QStringLiteral("destello");
    case Vista::negro: return QStringLiteral("negro");
    case Vista::fondo: return QStringLiteral("fondo");
    }
    return {};
}

// The loud stretches of a stereo sound at 48 kHz: where each begins, in seconds.
QList<double> pitidos(const std::vector<float>& muestras)
{
    QList<double> r;
    qint64 ultimoFuerte = -48000;
    for (qint64 n = 0; n < qint64(muestras.size() / 2); ++n) {
        if (std::abs(muestras[size_t(2 * n)]) > 0.1) {
            if (n - ultimoFuerte > 4800)
                r.append(n / 48000.0);
            ultimoFuerte = n;
        }
    }
    return r;
}

} // namespace

// A piece at double speed whose end lies 2.5 s past the end of its 6 s source, then a piece
// from the start of the same source. The footage is black and silent but for a flash and a
// beep in the first 0.12 s of every second. The sped-up piece keeps its place of
// (8.5 − 4.5) / 2 = 2 s: its 1.5 s of footage play at double speed in the first 0.75 s, the
// rest is the background, and the next piece starts at 2 s. The preview's frames and sound and
// the exported file show the same.
class PruebaFinDeFuente : public QObject {
    Q_OBJECT

    QString ruta_;
    Resultado edicion_;

    // Flashes at source 5 s (edited 0.25 s) and 1 s (edited 2 + 0.5 s); the background where
    // the first piece has no footage.
    static QList<std::pair<double, Vista>> esperadas()
    {
        return {{0.05, Vista::negro},  {0.27, Vista::destello}, {0.5, Vista::negro},    {0.7, Vista::negro},
                {0.8, Vista::fondo},   {1.4, Vista::fondo},     {1.95, Vista::fondo},   {2.2, Vista::negro},
                {2.52, Vista::destello}, {3.0, Vista::negro}};
    }

private slots:
    void initTestCase()
    {
        ruta_ = medioPrueba(MedioPrueba::Variante::destello);
        const MedioVideo medio = MedioVideo::sondear(ruta_);
        QVERIFY(std::abs(medio.duracion - 6) < 0.05);
        Pieza rapida = pieza(4.5, 8.5);
        rapida.velocidad = 2;
        AjustesVideo ajustes;
        ajustes.fondo = AjustesVideo::Fondo::azul;
        edicion_ = esperar(construir({Fuente{medio, 0, medio.duracion}}, {rapida, pieza(0.5, 1.6)}, {}, ajustes, {}));
        QVERIFY(std::abs(edicion_.duracion - 3.1) < 1e-6);
    }

    void cuadros()
    {
        ProductorCuadros productor(edicion_.composicion, edicion_.video);
        for (const auto& [t, vista] : esperadas()) {
            const QImage cuadro = productor.cuadroEn(t);
            QVERIFY2(!cuadro.isNull(), qPrintable(QString::number(t)));
            QVERIFY2(mirar(cuadro) == vista,
                     qPrintable(QStringLiteral("%1 s: %2, se esperaba %3").arg(t).arg(nombre(mirar(cuadro)), nombre(vista))));
        }
    }

    void sonido()
    {
        MezcladorAudio mezclador(edicion_.composicion, edicion_.audio);
        const std::vector<float> muestras = mezclador.leer(0, int(std::lround(edicion_.duracion * MezcladorAudio::frecuencia)));
        const QList<double> oidos = pitidos(muestras);
        const QList<double> esperados{0.25, 2.5};
        QCOMPARE(oidos.size(), esperados.size());
        for (qsizetype i = 0; i < esperados.size(); ++i)
            QVERIFY2(std::abs(oidos.at(i) - esperados.at(i)) <= 1.0 / 30, qPrintable(QString::number(oidos.at(i))));
    }

    void archivo()
    {
        QTemporaryDir carpeta;
        SesionExportar::Pedido pedido;
        pedido.composicion = edicion_;
        pedido.fps = 30;
        pedido.destino = carpeta.filePath(QStringLiteral("rapida.mp4"));
        std::atomic<bool> cancelar{false};
        const QString ruta = SesionExportar::escribir(pedido, cancelar);
        const MedioVideo exportado = MedioVideo::sondear(ruta);
        QVERIFY2(std::abs(exportado.duracion - 3.1) <= 1.0 / 30 + 1e-6, qPrintable(QString::number(exportado.duracion)));

        LectorFuente lector(exportado);
        for (const auto& [t, vista] : esperadas()) {
            // The frame shown at t: the middle of frame round(t · 30).
            const auto cuadro = lector.cuadroEn((std::round(t * 30) + 0.5) / 30, exportado.tamanoNatural);
            QVERIFY2(cuadro, qPrintable(QString::number(t)));
            QVERIFY2(mirar(*cuadro) == vista,
                     qPrintable(QStringLiteral("%1 s: %2, se esperaba %3").arg(t).arg(nombre(mirar(*cuadro)), nombre(vista))));
        }

        LectorAudio audio(ruta);
        QVERIFY(audio.abierto());
        std::vector<float> muestras;
        std::vector<float> trozo(4800 * 2);
        for (int leidas; (leidas = audio.leer(trozo.data(), 4800)) > 0;)
            muestras.insert(muestras.end(), trozo.begin(), trozo.begin() + 2 * leidas);
        QVERIFY2(std::abs(double(muestras.size() / 2) / 48000 - 3.1) <= 1.0 / 30 + 1e-6,
                 qPrintable(QString::number(double(muestras.size() / 2) / 48000)));
        const QList<double> oidos = pitidos(muestras);
        const QList<double> esperados{0.25, 2.5};
        QCOMPARE(oidos.size(), esperados.size());
        for (qsizetype i = 0; i < esperados.size(); ++i)
            QVERIFY2(std::abs(oidos.at(i) - esperados.at(i)) <= 1.0 / 30 + 1e-6, qPrintable(QString::number(oidos.at(i))));
    }
};

QTEST_MAIN(PruebaFinDeFuente)
#include "PruebaFinDeFuente.moc"
