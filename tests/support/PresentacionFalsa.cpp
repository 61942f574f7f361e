/*
 * Answers the two presentation routes of the fake service: creating a deck as an event stream, and
 * improving one as JSON. The handlers read the fields when a request arrives, so a test can change
 * the answers after construction, but they hold `this`, which must outlive any request routed to
 * them. With a studio, decks are stored and edited there; without one, the replies carry the
 * configured numbers.
 */
#include "support/PresentacionFalsa.h"

#include "support/EstudioFalso.h"

#include <QJsonArray>
#include <QJsonDocument>

PresentacionFalsa::PresentacionFalsa(ServicioFalso& servicio, EstudioFalso* estudio)
    : servicio_(servicio), estudio_(estudio)
{
    instalar();
}

QByteArray PresentacionFalsa::evento(const QJsonObject& objeto)
{
    // The blank line ends a server-sent event. Compact JSON stays on one line, as a raw line break
    // would split the event.
    return "data: " + QJsonDocument(objeto).toJson(QJsonDocument::Compact) + "\n\n";
}

QByteArray PresentacionFalsa::pieza(const QString& texto)
{
    // "Hola" becomes {"choices":[{"delta":{"content":"Hola"}}]}.
    const QJsonObject delta{{QStringLiteral("content"), texto}};
    const QJsonObject eleccion{{QStringLiteral("delta"), delta}};
    return evento(QJsonObject{{QStringLiteral("choices"), QJsonArray{eleccion}}});
}

QStringList PresentacionFalsa::temas() const
{
    QStringList lista;
    // A request without a topic adds an empty text, so the list keeps one entry per request.
    for (const auto& p : servicio_.peticiones(QStringLiteral("POST"), QStringLiteral("/v1/ixa/presentation")))
        lista << p.json().value(QStringLiteral("topic")).toString();
    return lista;
}

QStringList PresentacionFalsa::mejoras() const
{
    QStringList lista;
    for (const auto& p : servicio_.peticiones(QStringLiteral("POST"), QStringLiteral("/v1/ixa/presentation/*/improve")))
        lista << p.json().value(QStringLiteral("request")).toString();
    return lista;
}

// Items already stored in the studio stay there.
void PresentacionFalsa::limpiar()
{
    piezas_.clear();
    estado_ = 200;
    cuerpo_.reset();
    deck_ = 57;
    anadir_ = 1;
    quitar_ = 0;
    estadoMejora_ = 200;
    cuerpoMejora_.reset();
    reescribir_ = false;
    instalar();
}

void PresentacionFalsa::instalar()
{
    servicio_.responder(QStringLiteral("POST"), QStringLiteral("/v1/ixa/presentation"), [this](const ServicioFalso::Peticion& p) {
        // A failing status wins over a canned body; any 2xx status is answered as 200.
        if (estado_ < 200 || estado_ > 299)
            return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No.")}}, estado_);
        if (cuerpo_)
            return ServicioFalso::texto(*cuerpo_, 200, "text/event-stream");
        qint64 deck = deck_;
        if (estudio_) {
            EstudioFalso::Item item;
            item.tipo = QStringLiteral("presentacion");
            item.titulo = p.json().value(QStringLiteral("topic")).toString();
            deck = estudio_->agregar(item);
        }
        // The first block is a stream comment that readers must skip; the event name belongs to
        // the first data line after it.
        QByteArray cuerpo = ": keep-alive\n\nevent: message\n";
        for (const QString& texto : piezas_)
            cuerpo += pieza(texto);
        cuerpo += evento(QJsonObject{{QStringLiteral("deck"), deck}});
        return ServicioFalso::texto(cuerpo, 200, "text/event-stream");
    });

    servicio_.responder(QStringLiteral("POST"), QStringLiteral("/v1/ixa/presentation/*/improve"), [this](const ServicioFalso::Peticion& p) {
        if (estadoMejora_ < 200 || estadoMejora_ > 299)
            return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Ixa no pudo con eso.")}}, estadoMejora_);
        if (cuerpoMejora_)
            return ServicioFalso::texto(*cuerpoMejora_, 200, "application/json");
        int anadidas = 0;
        int quitadas = 0;
        // "/v1/ixa/presentation/57/improve" starts with a slash, so field 0 is empty and field 4
        // is "57".
        const qint64 id = p.ruta.section(QLatin1Char('/'), 4, 4).toLongLong();
        if (estudio_) {
            auto item = estudio_->item(id);
            if (!item)
                return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe.")}}, 404);
            QJsonArray diapositivas = item->contenido.value(QStringLiteral("diapositivas")).toArray();
            // Starts at 1 to leave the first slide's title alone, and runs before the additions so
            // that new slides get no suffix.
            if (reescribir_)
                for (qsizetype k = 1; k < diapositivas.size(); ++k) {
                    QJsonObject d = diapositivas.at(k).toObject();
                    d.insert(QStringLiteral("titulo"), d.value(QStringLiteral("titulo")).toString() + QStringLiteral(" (formal)"));
                    diapositivas[k] = d;
                }
            for (int k = 0; k < anadir_; ++k, ++anadidas) {
                const QJsonObject nueva{{QStringLiteral("tipo"), QStringLiteral("lista")},
                                        {QStringLiteral("titulo"), QStringLiteral("Idea %1").arg(k + 1)},
                                        {QStringLiteral("items"), QJsonArray{QStringLiteral("Uno"), QStringLiteral("Dos")}}};
                if (reescribir_)
                    diapositivas.insert(1 + k, nueva);
                else
                    diapositivas.append(nueva);
            }
            // Removal follows the additions and takes from the end, keeping one slide: 3 slides, 1
            // appended and `quitar_` 5 leave 1 and report 3 removed.
            for (int k = 0; k < quitar_ && diapositivas.size() > 1; ++k, ++quitadas)
                diapositivas.removeLast();
            item->contenido.insert(QStringLiteral("diapositivas"), diapositivas);
            ++item->version;
            estudio_->agregar(*item);
        } else {
            // No deck limits the counts here, so they are reported as configured.
            anadidas = anadir_;
            quitadas = quitar_;
        }
        return ServicioFalso::json(QJsonObject{{QStringLiteral("added"), anadidas}, {QStringLiteral("removed"), quitadas}});
    });
}
