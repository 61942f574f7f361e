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
    return "data: " + QJsonDocument(objeto).toJson(QJsonDocument::Compact) + "\n\n";
}

QByteArray PresentacionFalsa::pieza(const QString& texto)
{
    const QJsonObject delta{{QStringLiteral("content"), texto}};
    const QJsonObject eleccion{{QStringLiteral("delta"), delta}};
    return evento(QJsonObject{{QStringLiteral("choices"), QJsonArray{eleccion}}});
}

QStringList PresentacionFalsa::temas() const
{
    QStringList lista;
    for (const auto& p : servicio_.peticiones(QStringLiteral("POST"), QStringLiteral("/v1/ixa/presentation")))
        lista << p.json().value(QStringLiteral("topic")).toString();
    return lista;
}

void PresentacionFalsa::limpiar()
{
    piezas_.clear();
    estado_ = 200;
    cuerpo_.reset();
    deck_ = 57;
    instalar();
}

void PresentacionFalsa::instalar()
{
    servicio_.responder(QStringLiteral("POST"), QStringLiteral("/v1/ixa/presentation"), [this](const ServicioFalso::Peticion& p) {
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
        QByteArray cuerpo = ": keep-alive\n\nevent: message\n";
        for (const QString& texto : piezas_)
            cuerpo += pieza(texto);
        cuerpo += evento(QJsonObject{{QStringLiteral("deck"), deck}});
        return ServicioFalso::texto(cuerpo, 200, "text/event-stream");
    });
}
