#pragma once

#include "training/records/Servidor.h"

#include <QJsonArray>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// Controller of the local language-model server: starts the project's own ".venv/bin/mlx_lm.server"
// for a checkpoint, waits until it answers, and stops it when the chat goes away or the app quits.
// The app owns one for its whole life. Main thread only, except the class-level calls `responde`
// and `conversar`, which hold no state. Public API:
//   estado(), proceso(), signal cambio()       apagado, arrancando, listo or error (with its text)
//   arrancar(carpeta, checkpoint)              never throws; the outcome is `estado`
//   detener()                                  SIGTERM to the launched server; `estado` apagado
//   ServidorIxa::responde()                    GET v1/models answers 200
//   ServidorIxa::conversar(mensajes)           the reply text of one chat turn; throws `Falla`
//   ServidorIxa::puerto(), base()              8710 (TAVRO_SERVIDOR_IXA_PUERTO moves it for tests)
//   ServidorIxa::fijarPausaSondeo(pausa)       the pause between readiness probes (1 s)
class ServidorIxa : public QObject {
    Q_OBJECT
public:
    class Estado {
    public:
        enum class Caso { error, apagado, arrancando, listo };

        static Estado error(const QString& texto) { return Estado(Caso::error, texto); }
        static Estado apagado() { return Estado(Caso::apagado); }
        static Estado arrancando() { return Estado(Caso::arrancando); }
        static Estado listo() { return Estado(Caso::listo); }

        Caso caso() const { return caso_; }
        // The sentence for the user of `error`; empty otherwise.
        const QString& texto() const { return texto_; }

        friend bool operator==(const Estado& a, const Estado& b) { return a.caso_ == b.caso_ && a.texto_ == b.texto_; }
        friend bool operator!=(const Estado& a, const Estado& b) { return !(a == b); }

    private:
        explicit Estado(Caso caso, QString texto = {}) : caso_(caso), texto_(std::move(texto)) { }
        Caso caso_;
        QString texto_;
    };

    // The same shape as the decision server's failure: domain "Ixa" with the HTTP status as code when
    // the server answered without a reply to read; "QNetworkReply" with the transport's error code.
    using Falla = Servidor::Falla;

    explicit ServidorIxa(QObject* padre = nullptr);
    ~ServidorIxa() override;

    const Estado& estado() const { return estado_; }
    // The server process this controller launched, or null.
    QProcess* proceso() const { return proceso_; }

    QCoro::Task<> arrancar(QUrl carpeta, std::optional<QString> checkpoint);
    void detener();

    static QCoro::Task<bool> responde();
    // `mensajes`: {"role", "content"} objects, oldest first. Returns the reply trimmed.
    static QCoro::Task<QString> conversar(QJsonArray mensajes);

    static quint16 puerto();
    static QUrl base();
    static void fijarPausaSondeo(std::chrono::milliseconds pausa);

signals:
    // `estado` or `proceso` changed.
    void cambio();

private:
    void ponerEstado(const Estado& estado);
    void ponerProceso(QProcess* proceso);
    // Terminates the launched process if it still runs (SIGTERM only) and forgets it.
    void soltarProceso();

    Estado estado_ = Estado::apagado();
    QPointer<QProcess> proceso_;
    QMetaObject::Connection observador_;
    // Set from the first probe of a start to its end, so overlapping starts never launch a second child.
    bool enCurso_ = false;
    // Bumped by every stop: a start under way that sees it changed ends without a word.
    int generacion_ = 0;
};
