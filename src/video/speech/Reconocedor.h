#pragma once

#include "video/model/EdicionVideoTipos.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The older speech recogniser: a file is recognised in one task that calls back, on a thread of its
// own, with partial or final results and errors. Linux has none; the session works without it.
class Reconocedor {
public:
    struct Segmento {
        QString texto;
        double inicio = 0;    // seconds
        double duracion = 0;
    };
    struct Resultado {
        bool final = false;
        QList<Segmento> segmentos;  // of the best transcription
    };
    struct Error {
        int codigo = 0;
        QString descripcion;
    };
    // What to recognise and how.
    struct Solicitud {
        QString archivo;
        bool parciales = false;
        bool puntuacion = true;
        bool enDispositivo = false;
    };
    using Manejador = std::function<void(const std::optional<Resultado>&, const std::optional<Error>&)>;

    // The error code of a recogniser that heard no speech.
    static constexpr int sinVoz = 1110;

    // A recogniser error passed on to the caller; `mensaje` is the recogniser's own description.
    class Falla : public std::exception {
    public:
        explicit Falla(Error error) : error_(std::move(error)), utf8_(error_.descripcion.toUtf8()) {}
        const Error& error() const { return error_; }
        const QString& mensaje() const { return error_.descripcion; }
        const char* what() const noexcept override { return utf8_.constData(); }

    private:
        Error error_;
        QByteArray utf8_;
    };

    virtual ~Reconocedor() = default;
    virtual bool disponible() const = 0;
    virtual bool reconoceEnDispositivo() const = 0;
    // Starts recognising; `manejador` may be called any number of times, from any thread.
    virtual void iniciar(const Solicitud& solicitud, Manejador manejador) = 0;
};

// The platform's side of the recogniser: the user's permission and the recognisers it has.
class ServicioReconocimiento {
public:
    // The permission states; only `autorizado` lets a recogniser run.
    enum class Permiso { noDecidido = 0, negado = 1, restringido = 2, autorizado = 3 };

    virtual ~ServicioReconocimiento() = default;
    // Asks the user; `respuesta` is called once with the status, from any thread.
    virtual void pedirAutorizacion(std::function<void(Permiso)> respuesta) = 0;
    // The recogniser for a locale; none when the platform has none for it.
    virtual std::shared_ptr<Reconocedor> crear(const QString& locale) = 0;
    // The recogniser of the system's default language; none when there is none.
    virtual std::shared_ptr<Reconocedor> crearPredeterminado() = 0;
};

// Shared by one recognition and its handler: the first final result or error resumes the waiting
// task, and only the first.
struct Una {
    QMutex cerrojo;
    bool hecha = false;

    // Sets `hecha` and says whether it was already set.
    bool marcar();
};

// The words of the first final result (each segment's text as given), or an empty list when the
// recogniser heard no speech; any other error is thrown as `Reconocedor::Falla`. Resumes on the
// calling thread's event loop.
QCoro::Task<QList<EdicionVideoTipos::Palabra>> reconocer(std::shared_ptr<Reconocedor> reconocedor,
                                                         Reconocedor::Solicitud solicitud);

// The user's answer to the permission request.
QCoro::Task<ServicioReconocimiento::Permiso> permiso(std::shared_ptr<ServicioReconocimiento> servicio);
