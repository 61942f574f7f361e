#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

class Transferencia;
class Vigia;

// The chat with Ixa in the cloud: the user's conversations, the open one's messages, the message
// field and the reply being written. Main thread only; every change emits `cambio()`, except a
// piece of text appended to a reply, which emits `respuestaCrecio()` alone (it comes many times
// a second and only touches the last bubble).
//
//   cargar()              lists the conversations; opens the first when nothing is open and the
//                         user has not chosen or typed since it began. A load does not undo a
//                         delete, rename or new conversation the service took after it began
//   abrir(id)             shows one conversation's messages
//   renombrar(c)          closes the rename sheet and renames `c` to `nombreNuevo` once the
//                         service took it; of two renames of one conversation, the later wins
//   borrar(c)             deletes `c` once the service took it; the pane empties when it was the
//                         open one, and a reply it was getting ends
//   enviar(texto)         sends a message (creating a conversation first when none is open) and
//                         shows the reply as it streams in, whenever its conversation is open
//   nuevaConversacion()   empties the pane; the next message creates the conversation
//
// None of them throws: problems show only through `falla`, which a later success of the same
// rename or delete clears.
class ChatIxaNube : public QObject {
    Q_OBJECT
public:
    struct Conversacion {
        qint64 id = 0;
        std::optional<QString> title;
        QString updated;
        bool operator==(const Conversacion&) const = default;
    };

    struct Mensaje {
        QUuid id;
        bool deIxa = false;
        QString texto;
    };

    // One conversation object; throws `API::ErrorLectura` when "id" or "updated" is missing or mistyped.
    static Conversacion leerConversacion(const QJsonValue& valor);
    // The list reply {"conversations": [...]}; one bad conversation fails the whole reply.
    static QList<Conversacion> leerLista(const QByteArray& cuerpo);
    // The messages of one conversation's reply; elements that do not fit are left out.
    static QList<Mensaje> leerMensajes(const QJsonObject& objeto);
    // The pieces of reply text that one line of the stream carries, in order.
    static QStringList leerLinea(const QByteArray& linea);

    // Texts shown for a failed message request, by status.
    static QString textoEstado(int estado);

    explicit ChatIxaNube(Vigia* vigia, QObject* padre = nullptr);

    const QList<Conversacion>& conversaciones() const { return conversaciones_; }
    std::optional<qint64> abierta() const { return abierta_; }
    const QList<Mensaje>& mensajes() const { return mensajes_; }
    const QString& escrito() const { return escrito_; }
    bool escribiendo() const { return escribiendo_; }
    // The reply being written belongs to the open conversation.
    bool escribiendoAqui() const { return enCurso_ && abierta_ == enCurso_->conversacion; }
    // A conversation is being created for a send.
    bool creando() const { return creando_; }
    const std::optional<QString>& falla() const { return falla_; }
    const std::optional<Conversacion>& renombrando() const { return renombrando_; }
    const QString& nombreNuevo() const { return nombreNuevo_; }
    bool foco() const { return foco_; }
    // Whether the send button is enabled: not while a reply or a creation is under way, nor while
    // the field holds only spaces and tabs (line breaks count here; the send trims them).
    bool puedeEnviar() const;

    void ponerEscrito(const QString& texto);
    void ponerFoco(bool foco);
    void ponerNombreNuevo(const QString& nombre);
    // Opens the rename sheet for `c`, its field holding the current title.
    void empezarRenombrar(const Conversacion& c);
    void cancelarRenombrar();
    void nuevaConversacion();

    QCoro::Task<> cargar();
    QCoro::Task<> abrir(qint64 id);
    QCoro::Task<> renombrar(Conversacion c);
    QCoro::Task<> borrar(Conversacion c);
    QCoro::Task<> enviar(QString texto);

    // The title of a row and its second line, relative to `ahora`.
    static QString tituloDe(const Conversacion& c);
    static QString horaDe(const Conversacion& c, const QDateTime& ahora);

signals:
    void cambio();
    // The text of message `indice` grew by a piece.
    void respuestaCrecio(qsizetype indice);

private:
    // The reply being written and the conversation it belongs to.
    struct EnCurso {
        qint64 conversacion = 0;
        QString pregunta;
        QUuid burbuja;
        QString texto;
        // The send it belongs to, and its stream, which a delete of the conversation ends.
        quint64 envio = 0;
        QPointer<Transferencia> flujo;
    };
    // A change the service took while a list load may have been on its way: a load begun before
    // it does not undo it.
    struct Hecho {
        enum class Tipo { creada, renombrada, borrada };
        Tipo tipo = Tipo::creada;
        Conversacion conversacion;
        quint64 en = 0;
    };
    // What a failure in `falla_` speaks of, when it is a rename's or a delete's.
    enum class Accion { ninguna, renombrar, borrar };

    QCoro::Task<std::optional<qint64>> crearConversacion();
    QCoro::Task<> recargarLista();
    // Takes a list read by a load begun at `inicio`, with the changes taken since then kept.
    void tomarLista(QList<Conversacion> lista, quint64 inicio);
    void anotar(Hecho::Tipo tipo, const Conversacion& c);
    void ponerFallaDeAccion(Accion accion, qint64 id, const QString& texto);
    void quitarFallaDeAccion(Accion accion, qint64 id);
    std::optional<QString> llave() const;
    qsizetype indiceDe(const QUuid& id) const;
    // Puts away the notice of the conversation being left, and shows the one of `id`.
    void pasarFallaA(std::optional<qint64> id);
    void ponerFallaDe(qint64 id, const QString& texto);
    // `leidos` with the reply in progress of conversation `id` in place of what the service holds of it.
    QList<Mensaje> conRespuestaEnCurso(qint64 id, QList<Mensaje> leidos) const;

    QPointer<Vigia> vigia_;
    QList<Conversacion> conversaciones_;
    std::optional<qint64> abierta_;
    QList<Mensaje> mensajes_;
    QString escrito_;
    bool escribiendo_ = false;
    bool creando_ = false;
    std::optional<QString> falla_;
    std::optional<Conversacion> renombrando_;
    QString nombreNuevo_;
    bool foco_ = false;
    std::optional<EnCurso> enCurso_;
    // The conversation `falla_` speaks of, when it is a reply's failure.
    std::optional<qint64> fallaDe_;
    // Reply failures of conversations that are not on screen, shown when they are opened.
    QHash<qint64, QString> fallasGuardadas_;
    // Bumped by each load of the screen (not by the refresh after a message): the failure of a
    // load is said only while it is the latest.
    quint64 carga_ = 0;
    // When the list on show was asked for: a list asked for earlier is dropped, a later one shown.
    quint64 listaDe_ = 0;
    // Counts list loads begun and changes taken, in the order they happened.
    quint64 secuencia_ = 0;
    QList<Hecho> hechos_;
    // Bumped when the user chooses a conversation, starts a new one or types: a first load that
    // answers after that leaves the pane where the user put it.
    quint64 toques_ = 0;
    // Per conversation: the latest rename sent, and the latest one the service took.
    quint64 renombres_ = 0;
    QHash<qint64, quint64> renombreEnviado_;
    QHash<qint64, quint64> renombreTomado_;
    Accion fallaAccion_ = Accion::ninguna;
    qint64 fallaAccionDe_ = 0;
    quint64 envios_ = 0;
    // Per conversation, the latest send to it.
    QHash<qint64, quint64> envioA_;
};
