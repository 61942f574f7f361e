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
// POST v1/ixa/presentation/<id>/improve rewrites the studio's item: `ponerMejora(2, 1)` appends two
// slides and drops the last one (never the first), raises its version and answers
// {"added": 2, "removed": 1}; `ponerEstadoMejora(404)` refuses, `ponerCuerpoMejora` answers those
// bytes as they are.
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

    void ponerMejora(int anadir, int quitar)
    {
        anadir_ = anadir;
        quitar_ = quitar;
    }
    // A rewrite of the tone: every title but the join slide's gets " (formal)" and the new slides
    // go right after the join slide, so no slide stays as it was nor where it was.
    void ponerReescritura(bool reescribir) { reescribir_ = reescribir; }
    void ponerEstadoMejora(int estado) { estadoMejora_ = estado; }
    void ponerCuerpoMejora(const QByteArray& cuerpo) { cuerpoMejora_ = cuerpo; }
    // The "request" texts of the improve calls, oldest first.
    QStringList mejoras() const;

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
    int anadir_ = 1;
    int quitar_ = 0;
    int estadoMejora_ = 200;
    bool reescribir_ = false;
    std::optional<QByteArray> cuerpoMejora_;
};
