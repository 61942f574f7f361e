#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <optional>

// Controller of a training project's local decision server: starts the project's own server program, watches
// it until it answers and while it runs, and stops it when the app quits. The app owns one for its whole life. Main thread only,
// except the class-level calls `decidir` and `sondear`, which hold no state.
class Servidor : public QObject {
    Q_OBJECT
public:
    class Estado {
    public:
        enum class Caso { listo, error, desconocido, apagado, arrancando };

        static Estado listo(const QString& modelo) { return Estado(Caso::listo, modelo); }
        static Estado error(const QString& texto) { return Estado(Caso::error, texto); }
        static Estado desconocido() { return Estado(Caso::desconocido); }
        static Estado apagado() { return Estado(Caso::apagado); }
        static Estado arrancando() { return Estado(Caso::arrancando); }

        Caso caso() const { return caso_; }
        // The served model's name for `listo`, the sentence for the user for `error`; empty otherwise.
        const QString& texto() const { return texto_; }

        friend bool operator==(const Estado& a, const Estado& b) { return a.caso_ == b.caso_ && a.texto_ == b.texto_; }
        friend bool operator!=(const Estado& a, const Estado& b) { return !(a == b); }

    private:
        explicit Estado(Caso caso, QString texto = {}) : caso_(caso), texto_(std::move(texto)) { }
        Caso caso_;
        QString texto_;
    };

    // A failed decision call. Domain "Tavro" with the HTTP status as code when the server answered otherwise
    // than 200; "QNetworkReply" with the transport's error code; "JSON" when the request cannot be written.
    class Falla : public std::exception {
    public:
        Falla(QString dominio, int codigo, QString descripcion);
        const QString& dominio() const { return dominio_; }
        int codigo() const { return codigo_; }
        const QString& descripcion() const { return descripcion_; }
        const char* what() const noexcept override { return utf8_.constData(); }

    private:
        QString dominio_;
        int codigo_;
        QString descripcion_;
        QByteArray utf8_;
    };

    explicit Servidor(QObject* parent = nullptr);
    ~Servidor() override;

    const Estado& estado() const { return estado_; }
    // The server process this controller launched, or null.
    QProcess* proceso() const { return proceso_; }

    // Adopts a server that already answers, or launches the folder's ".venv/bin/uvicorn" and waits until it
    // answers. Raises nothing: the outcome is the new `estado`. Its own child serving another folder or
    // checkpoint is ended and replaced. A start asked while another runs returns at once and runs when that
    // one ends (only the latest such request).
    QCoro::Task<> arrancar(QUrl carpeta, std::optional<QString> checkpoint = std::nullopt);

    // Sends one decision request and returns the reply object; throws `Falla`. Any thread with an event loop.
    static QCoro::Task<QJsonObject> decidir(QJsonObject pedido);
    // GET health: the served model's name ("Tavro" when it gives none), or nothing when it does not answer.
    static QCoro::Task<std::optional<QString>> sondear();

    // "http://127.0.0.1:8700". The environment variable TAVRO_SERVIDOR_PUERTO, read once, moves the port so
    // tests running side by side each use a free one.
    static quint16 puerto();
    static QUrl base();

    // How long to wait between probes after a launch (1 s); tests shorten it.
    static void fijarPausaSondeo(std::chrono::milliseconds pausa);

signals:
    // `estado` or `proceso` changed.
    void cambio();

private:
    // What a start asks for: the project folder and the checkpoint.
    struct Destino {
        QString carpeta;
        std::optional<QString> checkpoint;
        bool operator==(const Destino&) const = default;
    };

    QCoro::Task<> arrancarUno(Destino destino);
    // The child's end while nobody waits for it: the server is gone.
    void alTerminar(QProcess* proceso);
    void leerSalida(QProcess* proceso);
    // `base` and where the child's output can be read.
    QString textoFalla(const QString& base) const;
    void ponerEstado(const Estado& estado);
    void ponerProceso(QProcess* proceso);
    // Terminates the launched process if it still runs, and forgets it. `estado` stays.
    void detener();

    Estado estado_ = Estado::desconocido();
    QPointer<QProcess> proceso_;
    QMetaObject::Connection observador_;
    // Set from the first step of a start to its end, so overlapping starts never launch a second child.
    bool enCurso_ = false;
    // The start asked for while another ran.
    std::optional<Destino> pendiente_;
    // What the launched child serves.
    std::optional<Destino> servido_;
    // The child writes to its log file; otherwise the end of its output is kept here.
    bool conLog_ = false;
    QByteArray salida_;
};
