#pragma once

// The presentation assistant on the shared fake service: POST v1/ixa/presentation answers with an
// event stream of the pieces it writes and then the new presentation's id.
//
//     ServicioFalso servicio;
//     EstudioFalso estudio(servicio);
//     PresentacionFalsa ixa(servicio, &estudio);  // each call adds a presentation to the studio
//     ixa.ponerPiezas({"# Plan\n", "## Parte 1\n"});
//     ixa.ponerEstado(429);                        // or refuse
//     ixa.ponerCuerpo("data: [DONE]\n\n");         // or send these bytes as they are
//     ...
//     ixa.limpiar();                               // after servicio.limpiar(): installs the route again
//
// Without a studio the deck id is `ponerDeck`'s (57 by default).

#include "support/ServicioFalso.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

class EstudioFalso;

class PresentacionFalsa {
public:
    explicit PresentacionFalsa(ServicioFalso& servicio, EstudioFalso* estudio = nullptr);

    // The content pieces, each sent as one "choices"/"delta"/"content" event.
    void ponerPiezas(const QStringList& piezas) { piezas_ = piezas; }
    // A status outside 200 to 299 refuses the call with a JSON error body.
    void ponerEstado(int estado) { estado_ = estado; }
    // The reply body exactly as given, instead of the built stream.
    void ponerCuerpo(const QByteArray& cuerpo) { cuerpo_ = cuerpo; }
    void ponerDeck(qint64 deck) { deck_ = deck; }

    // The topics asked for, oldest first.
    QStringList temas() const;

    void limpiar();

    // One "data: <json>" event line pair.
    static QByteArray evento(const QJsonObject& objeto);
    static QByteArray pieza(const QString& texto);

private:
    void instalar();

    ServicioFalso& servicio_;
    EstudioFalso* estudio_;
    QStringList piezas_;
    int estado_ = 200;
    std::optional<QByteArray> cuerpo_;
    qint64 deck_ = 57;
};
