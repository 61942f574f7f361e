#pragma once

// The small chat with a language model just trained on this computer. While shown it keeps the
// local model server (`ServidorIxa`) started for the run's checkpoint and shows its state as a dot;
// each turn sends the whole conversation, after the system prompt, to the server. Nothing is
// stored: the conversation lives as long as the view. Leaving the view stops the server.
// Public API:
//   ChatIxa(entreno, servidor, sistema, padre)
//   ChatIxa::Mensaje{id, deIxa, texto}, ChatIxa::iniciales()   the three starter questions
//   ChatIxa::mensajesParaEnviar(sistema, mensajes)            one turn's "messages"
//   enviar(texto)                          sends one user turn (ignored while `pensando`)
//   mensajes(), escrito(), ponerEscrito(t), pensando(), falla(), sistema(), ponerSistema(s)
//   puedeEnviar()                          what enables the send button
//   signal cambio()                        any of the above changed
//   punto(), campo(), botonEnviar(), botonesIniciales(), aviso()   the controls, for tests
// The dot's tooltip: "…" off, "Cargando el modelo…" starting, "Ixa, en este equipo" ready, the
// error's text on failure.

#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class Aviso;
class BotonEspera;
class BotonTavro;
class Campo;
class Entreno;
class PuntoEstado;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class ServidorIxa;
class TextoAjuste;

class ChatIxa : public QWidget {
    Q_OBJECT
public:
    struct Mensaje {
        QUuid id;
        bool deIxa = false;
        QString texto;

        bool operator==(const Mensaje&) const = default;
    };

    static const QStringList& iniciales();
    static QJsonArray mensajesParaEnviar(const std::optional<QString>& sistema, const QList<Mensaje>& mensajes);

    ChatIxa(Entreno* entreno, ServidorIxa* servidor, std::optional<QString> sistema, QWidget* padre = nullptr);
    ~ChatIxa() override;

    void enviar(const QString& texto);

    const QList<Mensaje>& mensajes() const { return mensajes_; }
    QString escrito() const { return escrito_; }
    void ponerEscrito(const QString& texto);
    bool pensando() const { return pensando_; }
    const std::optional<QString>& falla() const { return falla_; }
    const std::optional<QString>& sistema() const { return sistema_; }
    void ponerSistema(const std::optional<QString>& sistema) { sistema_ = sistema; }
    bool puedeEnviar() const;

    PuntoEstado* punto() const { return punto_; }
    QLineEdit* campo() const { return campo_; }
    BotonEspera* botonEnviar() const { return enviar_; }
    QList<BotonTavro*> botonesIniciales() const { return iniciales_; }
    Aviso* aviso() const { return aviso_; }

signals:
    void cambio();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class Burbuja;

    static QCoro::Task<> turno(QPointer<ChatIxa> yo, QJsonArray cuerpo);
    std::optional<QString> checkpoint() const;
    void arrancarServidor();
    void anadir(bool deIxa, const QString& texto);
    void sincronizar();
    void seguirAlFinal();

    QPointer<Entreno> entreno_;
    QPointer<ServidorIxa> servidor_;
    std::optional<QString> sistema_;
    QList<Mensaje> mensajes_;
    QString escrito_;
    bool pensando_ = false;
    std::optional<QString> falla_;
    // Set while the view keeps the server started, with the checkpoint it was started for.
    bool arrancado_ = false;
    std::optional<QString> checkpointArrancado_;
    bool seguir_ = false;

    PuntoEstado* punto_ = nullptr;
    QScrollArea* area_ = nullptr;
    QVBoxLayout* columna_ = nullptr;
    QWidget* inicio_ = nullptr;
    QList<BotonTavro*> iniciales_;
    TextoAjuste* pensandoTexto_ = nullptr;
    Aviso* aviso_ = nullptr;
    Campo* marco_ = nullptr;
    QLineEdit* campo_ = nullptr;
    BotonEspera* enviar_ = nullptr;
};
