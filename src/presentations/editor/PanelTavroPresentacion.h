#pragma once

#include "design/CajaPedido.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class BotonTavro;
class Campo;
class ChatPresentacion;
class MiCuenta;
class ObraEditable;
class QScrollArea;
class QVBoxLayout;

// The assistant's side panel: the suggestions while nothing was asked yet, one row per request
// with its answer, and the request box with its send button. A request the local interpreter
// understands is carried out at once; any other goes to the service after the pending edits are
// saved, and the presentation is then downloaded again.
class PanelTavroPresentacion : public QWidget {
    Q_OBJECT
public:
    static const QStringList& sugerencias();

    // `cuenta`: the presentation store the document was opened from (the shared one when null).
    PanelTavroPresentacion(ObraEditable* obra, qint64 id, ChatPresentacion* chat, MiCuenta* cuenta = nullptr,
                           QWidget* padre = nullptr);

    QString pedido() const;
    void ponerPedido(const QString& texto);
    // The send button's rule: some text besides spaces and tabs, and no request waiting.
    bool puedeEnviar() const;
    void enviar();
    // A suggestion pressed: into the box, focused, not sent.
    void elegirSugerencia(int i);
    // A request to the service is on its way (from sending until its step is answered).
    bool remoto() const { return remoto_; }

    CajaPedido* caja() const { return caja_; }
    BotonTavro* botonEnviar() const { return enviar_; }
    QWidget* pista() const { return pista_; }
    QScrollArea* conversacion() const { return desplazador_; }

signals:
    // The remote request starts (before the pending edits are saved) and ends.
    void remotoCambio(bool remoto);

private:
    void seguirChat();
    void seguirCaja();
    QCoro::Task<> pedirAlServicio(QString texto, int indice);

    QPointer<ObraEditable> obra_;
    qint64 id_;
    QPointer<ChatPresentacion> chat_;
    QPointer<MiCuenta> cuenta_;
    QScrollArea* desplazador_;
    QWidget* contenido_;
    QVBoxLayout* lista_;
    QWidget* pista_;
    QList<QWidget*> filas_;
    CajaPedido* caja_;
    Campo* campo_;
    BotonTavro* enviar_;
    bool remoto_ = false;
};
