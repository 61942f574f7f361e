/*
 * Plays a cloud studio from memory: the routes put on the shared ServicioFalso read and change the
 * same maps that tests fill and inspect directly. Each v1 route checks the key before anything
 * else, and those that name an item answer 404 before they look at a failure the test ordered.
 * Resource bytes are kept by url, apart from the items, whose entries carry just the ruta and the
 * url. The routes capture this object, so it must stay in place while the service can still call
 * them.
 */
#include "support/EstudioFalso.h"

namespace {

ServicioFalso::Respuesta detalle(const QString& texto, int estado)
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), texto}}, estado);
}

} // namespace

EstudioFalso::EstudioFalso(ServicioFalso& servicio) : servicio_(servicio)
{
    instalar();
}

void EstudioFalso::limpiar()
{
    items_.clear();
    bytes_.clear();
    tipos_.clear();
    rotos_.clear();
    // Ids and url numbers start again, so a test gets the same ones whatever ran before it.
    siguiente_ = 1;
    recursos_ = 0;
    estadoGuardar.reset();
    vecesEstadoGuardar = 0;
    guardarSinVersion = false;
    leerSinVersion = false;
    estadoCrear.reset();
    vecesEstadoCrear = 0;
    crearTrasResponder = false;
    retenidos_.clear();
    instalar();
}

// Ids are given here and not when the POST was answered, so an item added in between takes the
// lower one.
QList<qint64> EstudioFalso::crearRetenidos()
{
    QList<qint64> ids;
    for (Item& item : retenidos_)
        ids.append(agregar(std::move(item)));
    retenidos_.clear();
    return ids;
}

// An id of 0 takes the next free one; a given id pushes the counter past it. With the counter at
// 1, adding id 7 moves it to 8, and adding id 3 afterwards leaves it there. An id already present
// is replaced.
qint64 EstudioFalso::agregar(Item item)
{
    if (item.id == 0)
        item.id = siguiente_;
    siguiente_ = std::max(siguiente_, item.id + 1);
    items_.insert(item.id, item);
    return item.id;
}

// The number in the url comes from one counter for all items, so two resources of the same name
// never share bytes: the first two may be /media/3/1 and /media/5/2.
QJsonObject EstudioFalso::agregarRecurso(qint64 id, const QString& nombre, const QByteArray& bytes,
                                         std::optional<QString> ruta)
{
    const QString url = QStringLiteral("/media/%1/%2").arg(id).arg(++recursos_);
    const QJsonObject recurso{{QStringLiteral("ruta"), ruta.value_or(QStringLiteral("estudio/%1/%2").arg(id).arg(nombre))},
                              {QStringLiteral("url"), url}};
    bytes_.insert(url, bytes);
    // Indexing a QMap with an unknown id would create an empty item, hence the check; the bytes
    // are stored either way.
    if (items_.contains(id))
        items_[id].recursos.append(recurso);
    return recurso;
}

// Takes its number from the same counter as the good ones, as in /media/3/roto2, and stores no
// bytes.
QJsonObject EstudioFalso::agregarRecursoRoto(qint64 id, const QString& ruta)
{
    const QString url = QStringLiteral("/media/%1/roto%2").arg(id).arg(++recursos_);
    rotos_.insert(url);
    const QJsonObject recurso{{QStringLiteral("ruta"), ruta}, {QStringLiteral("url"), url}};
    if (items_.contains(id))
        items_[id].recursos.append(recurso);
    return recurso;
}

std::optional<EstudioFalso::Item> EstudioFalso::item(qint64 id) const
{
    const auto it = items_.constFind(id);
    if (it == items_.constEnd())
        return std::nullopt;
    return *it;
}

// Splitting "/v1/estudio/12/recursos" at the slashes gives an empty section 0, so the id is
// section 3. Text that is no number reads as 0, an id that agregar never stores.
qint64 EstudioFalso::idDe(const ServicioFalso::Peticion& p)
{
    return p.ruta.section(QLatin1Char('/'), 3, 3).toLongLong();
}

// What the list shows of an item. The single GET starts from this and adds the content and
// resources.
QJsonObject EstudioFalso::resumen(const Item& item) const
{
    QJsonObject o{
        {QStringLiteral("id"), item.id},           {QStringLiteral("tipo"), item.tipo},
        {QStringLiteral("titulo"), item.titulo},   {QStringLiteral("version"), item.version},
        {QStringLiteral("actualizada"), item.actualizada},
    };
    if (item.miniatura)
        o.insert(QStringLiteral("miniatura"), *item.miniatura);
    return o;
}

void EstudioFalso::instalar()
{
    using P = ServicioFalso::Peticion;
    servicio_.responder(QStringLiteral("GET"), QStringLiteral("/v1/estudio"), [this](const P& p) {
        if (p.llave().isEmpty() || servicio_.llaveRevocada(p.llave()))
            return detalle(QStringLiteral("Inicia sesión de nuevo."), 401);
        const QString tipo = p.consulta.queryItemValue(QStringLiteral("tipo"));
        QJsonArray lista;
        for (const Item& item : std::as_const(items_)) {
            if (tipo == QLatin1String("todo") || item.tipo == tipo)
                lista.append(resumen(item));
        }
        return ServicioFalso::json(lista);
    });
    servicio_.responder(QStringLiteral("POST"), QStringLiteral("/v1/estudio"), [this](const P& p) {
        if (p.llave().isEmpty() || servicio_.llaveRevocada(p.llave()))
            return detalle(QStringLiteral("Inicia sesión de nuevo."), 401);
        const QJsonObject cuerpo = p.json();
        Item item;
        item.tipo = cuerpo.value(QStringLiteral("tipo")).toString();
        item.titulo = cuerpo.value(QStringLiteral("titulo")).toString();
        item.contenido = cuerpo.value(QStringLiteral("contenido")).toObject();
        // The status is copied first because the reset empties it. With the count at 2, the first
        // POST leaves 1 and the second reaches 0 and ends the failure; a count that starts at 0 is
        // never lowered, so the failure stays.
        if (estadoCrear) {
            const int estado = *estadoCrear;
            if (vecesEstadoCrear > 0 && --vecesEstadoCrear == 0)
                estadoCrear.reset();
            if (crearTrasResponder)
                retenidos_.append(item);
            else
                agregar(item);
            return detalle(QStringLiteral("Gateway Timeout"), estado);
        }
        // A new item keeps the default version of its struct, which is the 1 answered below.
        const qint64 id = agregar(item);
        return ServicioFalso::json(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("version"), 1}}, 201);
    });
    servicio_.responder(QStringLiteral("GET"), QStringLiteral("/v1/estudio/*"), [this](const P& p) {
        if (p.llave().isEmpty() || servicio_.llaveRevocada(p.llave()))
            return detalle(QStringLiteral("Inicia sesión de nuevo."), 401);
        const auto it = items_.constFind(idDe(p));
        if (it == items_.constEnd())
            return detalle(QStringLiteral("No existe."), 404);
        QJsonObject o = resumen(*it);
        if (leerSinVersion)
            o.remove(QStringLiteral("version"));
        o.insert(QStringLiteral("contenido"), it->contenido);
        o.insert(QStringLiteral("recursos"), it->recursos);
        return ServicioFalso::json(o);
    });
    servicio_.responder(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/*"), [this](const P& p) {
        if (p.llave().isEmpty() || servicio_.llaveRevocada(p.llave()))
            return detalle(QStringLiteral("Inicia sesión de nuevo."), 401);
        const auto it = items_.find(idDe(p));
        if (it == items_.end())
            return detalle(QStringLiteral("No existe."), 404);
        // Answered before the body is read, so a failed save leaves the content and version as
        // they were.
        if (estadoGuardar) {
            const int estado = *estadoGuardar;
            if (vecesEstadoGuardar > 0 && --vecesEstadoGuardar == 0)
                estadoGuardar.reset();
            return detalle(QStringLiteral("El estudio falló."), estado);
        }
        const QJsonObject cuerpo = p.json();
        // A missing version reads as 0 and so conflicts with an item at version 1 or later.
        if (cuerpo.value(QStringLiteral("version")).toInteger() != it->version)
            return detalle(QStringLiteral("Otra versión llegó antes."), 409);
        it->contenido = cuerpo.value(QStringLiteral("contenido")).toObject();
        // The title follows the one inside the content; content without a title keeps the old one.
        it->titulo = it->contenido.value(QStringLiteral("titulo")).toString(it->titulo);
        ++it->version;
        // The save has already happened and the version moved on; only the answer hides it.
        if (guardarSinVersion)
            return ServicioFalso::json(QJsonObject{{QStringLiteral("ok"), true}});
        return ServicioFalso::json(QJsonObject{{QStringLiteral("version"), it->version}});
    });
    servicio_.responder(QStringLiteral("DELETE"), QStringLiteral("/v1/estudio/*"), [this](const P& p) {
        if (p.llave().isEmpty() || servicio_.llaveRevocada(p.llave()))
            return detalle(QStringLiteral("Inicia sesión de nuevo."), 401);
        if (!items_.remove(idDe(p)))
            return detalle(QStringLiteral("No existe."), 404);
        return ServicioFalso::vacia(204);
    });
    servicio_.responder(QStringLiteral("POST"), QStringLiteral("/v1/estudio/*/recursos"), [this](const P& p) {
        if (p.llave().isEmpty() || servicio_.llaveRevocada(p.llave()))
            return detalle(QStringLiteral("Inicia sesión de nuevo."), 401);
        const qint64 id = idDe(p);
        if (!items_.contains(id))
            return detalle(QStringLiteral("No existe."), 404);
        const QJsonObject recurso = agregarRecurso(id, QString::fromUtf8(p.cabecera("x-nombre")), p.cuerpo);
        // Kept so that the download answers with the type the upload declared; resources added
        // directly by a test have none and go out as application/octet-stream.
        tipos_.insert(recurso.value(QStringLiteral("url")).toString(), p.cabecera("content-type"));
        return ServicioFalso::json(recurso, 201);
    });
    servicio_.responder(QStringLiteral("GET"), QStringLiteral("/media/*/*"), [this](const P& p) {
        // Looked up before the bytes, so a url marked broken fails even if it has some.
        if (rotos_.contains(p.ruta))
            return ServicioFalso::texto("<html>Error</html>", 500, "text/html");
        const auto it = bytes_.constFind(p.ruta);
        if (it == bytes_.constEnd())
            return ServicioFalso::texto("<html>No existe</html>", 404, "text/html");
        return ServicioFalso::texto(*it, 200, tipos_.value(p.ruta, "application/octet-stream"));
    });
}
