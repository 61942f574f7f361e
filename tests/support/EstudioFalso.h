#pragma once

// The cloud studio on the shared fake service: items with versions, content and resources, kept
// in memory. It adds its routes to a ServicioFalso; a route the test registers later wins.
//
//     ServicioFalso servicio;
//     EstudioFalso estudio(servicio);       // GET/POST v1/estudio, GET/PUT/DELETE v1/estudio/<id>,
//                                           // POST v1/estudio/<id>/recursos, GET /media/<id>/<n>
//     ...
//     servicio.limpiar(); estudio.limpiar(); // in init(): clears both and installs the routes again
//
// Calls without a bearer key are refused with 401. A PUT whose "version" is not the item's current
// one is refused with 409.

#include "support/ServicioFalso.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <optional>

class EstudioFalso {
public:
    struct Item {
        qint64 id = 0;
        QString tipo;
        QString titulo;
        QJsonObject contenido;
        qint64 version = 1;
        QString actualizada = QStringLiteral("2025-03-01T10:20:30Z");
        std::optional<QString> miniatura;
        QJsonArray recursos;  // {"ruta", "url"} objects
    };

    explicit EstudioFalso(ServicioFalso& servicio);

    // Adds an item as if another device had made it; returns its id (the item's own when set).
    qint64 agregar(Item item);
    // Stores a resource's bytes and names it on the item; returns its {"ruta", "url"}. The ruta is
    // "estudio/<id>/<nombre>" unless `ruta` gives another (a hostile one, "recursos/x.png").
    QJsonObject agregarRecurso(qint64 id, const QString& nombre, const QByteArray& bytes,
                               std::optional<QString> ruta = std::nullopt);
    // Names a resource on the item whose url answers 500.
    QJsonObject agregarRecursoRoto(qint64 id, const QString& ruta);
    // The broken resource at `url` answers with `bytes` from now on (the service is back).
    void arreglarRecurso(const QString& url, const QByteArray& bytes)
    {
        rotos_.remove(url);
        bytes_.insert(url, bytes);
    }

    // Misbehaviour on demand; `limpiar` clears it.
    std::optional<int> estadoGuardar;  // PUT v1/estudio/<id> answers this status
    int vecesEstadoGuardar = 0;        // only this many PUTs get it, then the studio recovers (0: all)
    bool guardarSinVersion = false;    // PUT answers 200 with no "version"
    bool leerSinVersion = false;       // GET v1/estudio/<id> answers with no "version"
    // POST v1/estudio makes the item and then answers this status (a proxy's 504: the answer is lost)
    std::optional<int> estadoCrear;
    int vecesEstadoCrear = 0;          // only this many POSTs get it (0: all)
    // With `estadoCrear`: the answer comes before the item is made; `crearRetenidos` makes it later.
    bool crearTrasResponder = false;
    // Makes the items whose creates were answered first, as version 1; their ids.
    QList<qint64> crearRetenidos();
    std::optional<Item> item(qint64 id) const;
    // Removes an item as if another device had deleted it.
    void quitar(qint64 id) { items_.remove(id); }
    QList<Item> items() const { return items_.values(); }
    // The bytes stored under a resource's url path ("/media/3/1").
    QByteArray bytes(const QString& ruta) const { return bytes_.value(ruta); }

    // Forgets every item and installs the routes again (after ServicioFalso::limpiar).
    void limpiar();
    // Installs the routes again, keeping the items (after ServicioFalso::limpiar).
    void instalar();

private:
    static qint64 idDe(const ServicioFalso::Peticion& p);
    QJsonObject resumen(const Item& item) const;

    ServicioFalso& servicio_;
    QList<Item> retenidos_;
    QMap<qint64, Item> items_;
    QHash<QString, QByteArray> bytes_;
    QHash<QString, QByteArray> tipos_;
    QSet<QString> rotos_;
    qint64 siguiente_ = 1;
    int recursos_ = 0;
};
