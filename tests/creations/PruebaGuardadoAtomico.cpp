#include "creations/Galeria.h"
#include "video/model/ErrorJson.h"
#include "video/model/Json.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <optional>

#include <csignal>

namespace {

// The number that ends a name written by guarda_sin_fin ("Vuelta 12").
qint64 vuelta(const Creacion& c)
{
    return c.nombre.section(QLatin1Char(' '), -1).toLongLong();
}

} // namespace

// creacion.json is written by a process the user may kill at any moment (a crash, a power cut, a
// forced quit): whatever the moment, the record must read back whole and the gallery must list
// that creation alone.
class PruebaGuardadoAtomico : public QObject {
    Q_OBJECT
private slots:
    void registroEnteroTrasCadaMatanza()
    {
        QTemporaryDir temporal;
        QVERIFY(temporal.isValid());
        const QString raiz = temporal.filePath(QStringLiteral("Creaciones"));

        // Large enough that one save takes many writes of the disk's blocks.
        Creacion plantilla = Creacion::nueva(QUuid::fromString(QStringLiteral("{0B5E55ED-0000-4000-8000-00000000C0DE}")),
                                             Creacion::Tipo::video, QStringLiteral("Vuelta 0"));
        plantilla.archivos = {Creacion::Archivo{QStringLiteral("/home/ana/Vídeos/playa.mov"), 0, 600}};
        plantilla.edicion = Creacion::Edicion{};
        for (int i = 0; i < 40; ++i) {
            EdicionVideoTipos::Pieza p;
            p.inicio = i * 4;
            p.fin = i * 4 + 3.5;
            plantilla.edicion->piezas.append(p);
        }
        Galeria(raiz).guardar(plantilla);
        const QString ruta = raiz + QLatin1Char('/') + Json::escribirUuid(plantilla.id) + QStringLiteral("/creacion.json");

        // Every read must give a whole record that differs from the first only by what each save changes.
        const auto leer = [&]() -> std::optional<Creacion> {
            QFile archivo(ruta);
            if (!archivo.open(QIODevice::ReadOnly))
                return std::nullopt;
            Creacion c;
            try {
                c = Creacion::decodificar(archivo.readAll());
            } catch (const ErrorJson& e) {
                qWarning("creacion.json no se lee: %s", qPrintable(e.mensaje()));
                return std::nullopt;
            }
            Creacion sinCambios = c;
            sinCambios.nombre = plantilla.nombre;
            sinCambios.cambiada = plantilla.cambiada;
            if (!(sinCambios == plantilla))
                return std::nullopt;
            return c;
        };

        // One helper for the whole test; each round it forks a fresh saver.
        QProcess ayudante;
        ayudante.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ayudante.start(QStringLiteral(GUARDA_SIN_FIN), {raiz});
        QVERIFY(ayudante.waitForStarted());
        const auto linea = [&]() -> QByteArray {
            while (!ayudante.canReadLine())
                if (!ayudante.waitForReadyRead(-1))
                    return {};
            return ayudante.readLine().trimmed();
        };

        qint64 vista = 0;
        for (int matanza = 0; matanza < 50; ++matanza) {
            ayudante.write("\n");
            bool esPid = false;
            const pid_t guardador = linea().toInt(&esPid);
            QVERIFY(esPid);

            // The saver has saved once it wrote a later round than the one it found.
            const qint64 alEmpezar = vista;
            while (vista == alEmpezar) {
                ayudante.waitForReadyRead(0);
                QVERIFY2(!ayudante.canReadLine(), "el guardador terminó solo");
                const auto leida = leer();
                QVERIFY2(leida, "creacion.json a medias mientras se guarda");
                QVERIFY(vuelta(*leida) >= vista);
                vista = vuelta(*leida);
                QThread::yieldCurrentThread();
            }

            // Anywhere in the next saves: encoding, writing, renaming.
            QThread::usleep(QRandomGenerator::global()->bounded(20000));
            QCOMPARE(::kill(guardador, SIGKILL), 0);
            QCOMPARE(linea(), QByteArray("fin"));

            const auto leida = leer();
            QVERIFY2(leida, qPrintable(QStringLiteral("creacion.json a medias tras la matanza %1").arg(matanza)));
            // The round last seen or a later one: a save that was seen is never undone.
            QVERIFY(vuelta(*leida) >= vista);
            vista = vuelta(*leida);

            // Whatever the kill left beside the record, the gallery lists this one creation.
            Galeria galeria(raiz);
            galeria.cargar();
            QList<QUuid> ids;
            for (const Creacion& c : galeria.creaciones())
                ids << c.id;
            QCOMPARE(ids, QList<QUuid>{plantilla.id});
            QCOMPARE(galeria.creaciones().first().nombre, leida->nombre);
            QCOMPARE(QDir(raiz).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{Json::escribirUuid(plantilla.id)});
        }
        ayudante.closeWriteChannel();
        QVERIFY(ayudante.waitForFinished());
    }
};

QTEST_MAIN(PruebaGuardadoAtomico)
#include "PruebaGuardadoAtomico.moc"
