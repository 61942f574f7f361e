#pragma once

// "Tu avatar": the six shapes in a grid of three columns, the account's one marked, and
// "Al azar". A tap sends the shape at once (PATCH /api/account {"avatar"}); the reply replaces the
// sheet's account, so the mark moves only when it has arrived. Quick taps go one after another and
// only the last one counts, on screen and on the service. Public API:
//   AjusteAvatar(datos, volver, padre)
//   cambiarAvatar(id)        the change through the screen's `Cambio`; whether it succeeded
//   formaAlAzar(generador)   "forma-" and 1…6, uniformly, the current shape included
//   idForma(n)               "forma-<n>"
//   celda(n), marcada(n), botonAzar(), cambio()

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>

#include <memory>

class BotonTavro;
class Cambio;
class DatosCuenta;
class EstiloFila;
class QRandomGenerator;

class AjusteAvatar : public PantallaAjuste {
    Q_OBJECT
public:
    AjusteAvatar(DatosCuenta* datos, std::function<void()> volver, QWidget* padre = nullptr);

    QCoro::Task<bool> cambiarAvatar(QString id);
    static QString formaAlAzar(QRandomGenerator& generador);
    static QString idForma(int numero) { return QStringLiteral("forma-%1").arg(numero); }
    static constexpr int numeroFormas = 6;
    struct Fila;

    EstiloFila* celda(int numero) const { return celdas_.value(numero - 1); }
    bool marcada(int numero) const;
    BotonTavro* botonAzar() const { return azar_; }
    Cambio* cambio() const { return cambio_; }

private:
    void seguirCuenta();
    void seguirCambio();

    QPointer<DatosCuenta> datos_;
    Cambio* cambio_;
    std::shared_ptr<Fila> fila_;
    QList<EstiloFila*> celdas_;
    QList<QWidget*> marcas_;
    BotonTavro* azar_;
};
