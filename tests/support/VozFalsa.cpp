/*
 * Plays scripted speech results without a real engine and keeps a record of what was asked. The
 * analyser works on the caller's thread and returns the answer for the locale, while the
 * recogniser and the permission request call back from threads of their own. Each object guards
 * its records with its mutex, and the accessors return copies, so a test can read them while work
 * goes on. Destructors join the threads, so destroying one of these objects waits for its
 * callbacks to end.
 */
#include "support/VozFalsa.h"

#include "video/analysis/Medio.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QMutexLocker>

#include <stdexcept>

std::optional<QString> MotorVozFalso::buscarLocaleSoportado(const QString& locale)
{
    QMutexLocker bloqueo(&cerrojo_);
    if (soportados.isEmpty() || soportados.contains(locale))
        return locale;
    return std::nullopt;
}

QStringList MotorVozFalso::localesInstalados()
{
    QMutexLocker bloqueo(&cerrojo_);
    return instalados;
}

std::optional<QString> MotorVozFalso::aviso()
{
    QMutexLocker bloqueo(&cerrojo_);
    return sinModelo;
}

bool MotorVozFalso::faltaModeloDescargable()
{
    QMutexLocker bloqueo(&cerrojo_);
    // descargable alone means nothing: without a notice in sinModelo the engine counts as working
    // and this is false.
    return sinModelo && descargable;
}

MotorVoz::Transcripcion MotorVozFalso::transcribir(const QString& archivo, const QString& locale,
                                                   const std::atomic<bool>* cancelar)
{
    // Runs before the mutex is taken, so the hook may call the locking methods of this object
    // without a deadlock.
    if (alTranscribir)
        alTranscribir();
    Llamada llamada{archivo, locale, QFileInfo::exists(archivo), false, 0, false};
    // The wait also stays outside the mutex, so other threads can query the engine meanwhile. If
    // the flag is not set within 30 seconds the call goes on, and cancelada below comes out false.
    if (hastaCancelar && cancelar) {
        ++enCurso;
        QDeadlineTimer limite(std::chrono::seconds(30));
        while (!cancelar->load() && !limite.hasExpired())
            QThread::msleep(2);
        --enCurso;
    }
    llamada.cancelada = cancelar && cancelar->load();
    const QFileInfo carpeta(QFileInfo(archivo).absolutePath());
    // The match is exact: 0700 passes, while 0755 fails for its group and other bits. Qt reports
    // the owner's rights a second time as User flags when the owner is the current user, hence
    // both sets.
    llamada.carpetaPrivada = carpeta.permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    try {
        llamada.largo = MedioVideo::sondear(archivo).duracion;
    } catch (const MedioVideo::Falla&) {
    }
    QMutexLocker bloqueo(&cerrojo_);
    // Recorded before the throw, so failed calls appear in llamadas() too. A cancelled call is
    // recorded and answered like the rest.
    llamadas_.append(llamada);
    if (fallan.contains(locale))
        throw std::runtime_error("el motor falló");
    return respuestas.value(locale);
}

QList<MotorVozFalso::Llamada> MotorVozFalso::llamadas() const
{
    QMutexLocker bloqueo(&cerrojo_);
    return llamadas_;
}

ReconocedorFalso::~ReconocedorFalso()
{
    // Destroying a thread that was not joined would end the program. The last reference must not
    // be dropped inside a handler, since a thread cannot join itself.
    for (std::thread& hilo : hilos_)
        hilo.join();
}

void ReconocedorFalso::iniciar(const Solicitud& solicitud, Manejador manejador)
{
    QMutexLocker bloqueo(&cerrojo_);
    solicitudes_.append(solicitud);
    // The thread gets its own copy of the script, so each start plays it from the beginning and
    // needs no lock.
    hilos_.emplace_back([guion = guion_, manejador = std::move(manejador)] {
        for (const Llamada& llamada : guion)
            manejador(llamada.resultado, llamada.error);
    });
}

QList<Reconocedor::Solicitud> ReconocedorFalso::solicitudes() const
{
    QMutexLocker bloqueo(&cerrojo_);
    return solicitudes_;
}

void ReconocimientoFalso::pedirAutorizacion(std::function<void(Permiso)> responder)
{
    QMutexLocker bloqueo(&cerrojo_);
    ++permisos_;
    // The answer is copied at the time of the request; changing respuesta later affects only later
    // requests. The callback may run before this method returns.
    hilos_.emplace_back([responder = std::move(responder), estado = respuesta] { responder(estado); });
}

std::shared_ptr<Reconocedor> ReconocimientoFalso::crear(const QString& locale)
{
    QMutexLocker bloqueo(&cerrojo_);
    // Noted even when porLocale has no entry, in which case the caller gets a null pointer.
    creados_.append(locale);
    return porLocale.value(locale);
}

std::shared_ptr<Reconocedor> ReconocimientoFalso::crearPredeterminado()
{
    QMutexLocker bloqueo(&cerrojo_);
    creados_.append(QStringLiteral("*"));
    return predeterminado;
}

int ReconocimientoFalso::permisosPedidos() const
{
    QMutexLocker bloqueo(&cerrojo_);
    return permisos_;
}

QStringList ReconocimientoFalso::creados() const
{
    QMutexLocker bloqueo(&cerrojo_);
    return creados_;
}

ReconocimientoFalso::~ReconocimientoFalso()
{
    for (std::thread& hilo : hilos_)
        hilo.join();
}
