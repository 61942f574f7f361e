#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

// The client of the service's cloud studio: items with an id, a kind, a title, a JSON content
// object and a version, plus resources (image files) attached to an item. Every call reads the
// process-wide API key (`API::llaveCompartida`) when it builds its request.
//
// Failures: `API::Falla` for a refusal of the service, `API::ErrorRed` for a transfer that
// failed, `ErrorJson` for a reply that is not the JSON the call reads.
namespace Nube {

// One item of the list reply.
struct Resumen {
    struct Portada {
        std::optional<QString> titulo;
        friend bool operator==(const Portada&, const Portada&) = default;
    };

    qint64 id = 0;
    QString tipo;        // "presentacion", "video", "imagen", or whatever the creator sent
    QString titulo;
    qint64 version = 0;
    QString actualizada; // the service's text, not parsed here
    std::optional<QString> miniatura;
    std::optional<qint64> diapositivas;
    std::optional<Portada> portada;

    static Resumen fromJson(const QJsonValue& valor);
    friend bool operator==(const Resumen&, const Resumen&) = default;
};

struct Creado {
    qint64 id = 0;
    qint64 version = 1;
};

struct Recurso {
    QString ruta;  // the reference the content object names it by
    QString url;   // where its bytes are fetched
};

// Every item of that kind ("todo" for all), in the service's order. Empty, without a request,
// while signed out.
QCoro::Task<QList<Resumen>> listar(QString tipo);
// The item as a JSON object (an array reply gives an empty object).
QCoro::Task<QJsonObject> traer(qint64 id);
// Throws `API::Falla` "Sin id" when the reply names no integer id.
QCoro::Task<Creado> crear(QString tipo, QString titulo, std::optional<QJsonObject> contenido);
// The item's new version. A refusal with 409 is retried once with the service's current version,
// so this computer's content wins.
QCoro::Task<qint64> actualizar(qint64 id, QJsonObject contenido, qint64 version);
QCoro::Task<> borrar(qint64 id);
// Throws `API::Falla` "No se pudo subir" when refused or when the reply lacks "ruta" or "url".
QCoro::Task<Recurso> subirRecurso(qint64 id, QByteArray bytes, QString tipoContenido, QString nombre);
// A path on the service or a full URL. Throws `API::Falla` "No se pudo descargar" for a reply
// outside 200 to 299.
QCoro::Task<QByteArray> descargar(QString referencia);
// The web editor of an item: <web base>/show/editor/?id=<id>.
QUrl crearEnlaceEditor(qint64 id);
// The setting "guardarImagenesNube": true unless it holds false.
bool guardarImagenes();

} // namespace Nube
