#pragma once

#include "video/model/Casos.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class RelojServicio;

// The log of every request typed in the video editor: what was asked, in which video, each step
// its interpretation took and how it ended, with the user's verdict. Kept in registro.jsonl, one
// record a line. Lives on the main thread; the file is written whole by a worker thread.
class Bitacora : public QObject {
    Q_OBJECT
public:
    // One step of a request's interpretation.
    struct Traza {
        enum class Tipo { regla, lectura, tavro, pregunta, eleccion, resultado, error };

        QUuid id;
        Tipo tipo = Tipo::lectura;
        QString texto;
        double ms = 0;  // from the start of the request to this line

        QJsonObject toJson() const;
        // Throws ErrorJson.
        static Traza fromJson(const QJsonValue& valor);
        friend bool operator==(const Traza&, const Traza&) = default;
    };

    // One request.
    struct Registro {
        enum class Veredicto { bien, obvio, mal };

        QUuid id;
        QDateTime fecha;
        QString video;  // file name of the session's source; empty without one
        double duracion = 0;
        QString pedido;  // as typed, trimmed, before any translation
        QList<Traza> trazas;
        std::optional<QString> resultado;
        std::optional<QString> operacion;  // raw name, only when the request ended done
        bool terminado = false;
        std::optional<Veredicto> veredicto;
        std::optional<QString> correcto;  // raw name of the operation the user says was right
        std::optional<QString> palabra;
        std::optional<QString> nota;

        QJsonObject toJson() const;
        // Throws ErrorJson.
        static Registro fromJson(const QJsonValue& valor);
        // The record's line of registro.jsonl, without its line feed: compact, keys sorted, "/"
        // plain, dates to the second in UTC. Throws ErrorJson for a number that is not finite.
        QByteArray codificar() const;
        // Throws ErrorJson when the line is not a record.
        static Registro decodificar(const QByteArray& linea);

        // "Bien", "Eso es obvio", "Estuvo mal".
        static QString etiqueta(Veredicto veredicto);

        friend bool operator==(const Registro&, const Registro&) = default;
    };

    // A log kept in the file `ruta`, read now. Times come from `reloj`, which must outlive it.
    explicit Bitacora(QString ruta, RelojServicio& reloj, QObject* parent = nullptr);
    // Waits for the file to be complete.
    ~Bitacora() override;

    // The one log of the editor: registro.jsonl in the video folder, on the system clock. Made on
    // first use and never released; the application's quit waits for its file.
    static Bitacora& compartida();

    const QString& ruta() const { return ruta_; }
    // Oldest first.
    const QList<Registro>& registros() const { return registros_; }
    // Start of each record opened since this log was made; not saved.
    const QHash<QUuid, QDateTime>& inicios() const { return inicios_; }
    // The first record with the id, until the next change; null when none has it.
    const Registro* buscarRegistro(const QUuid& id) const;
    // The failure of the latest write of the file, as a sentence for the user; none when it was kept.
    const std::optional<QString>& fallaEscritura() const { return fallaEscritura_; }

    // Opens a record for a request and returns its id.
    QUuid empezar(const QString& pedido, const QString& video, double duracion);
    // Adds a line to the record; nothing without an id or for an id no record has.
    void agregarTraza(const std::optional<QUuid>& id, Traza::Tipo tipo, const QString& texto);
    // Ends the record with the reply and, when it was carried out, the operation's raw name;
    // adds the reply as its last line.
    void terminar(const std::optional<QUuid>& id, const QString& resultado,
                  const std::optional<QString>& operacion);
    // Applies the user's marks to a record; its id stays. Nothing for an id no record has.
    void cambiarRegistro(const QUuid& id, const std::function<void(Registro&)>& cambio);
    // Writes the whole file again, on the worker.
    void guardar();
    // Blocks until the file holds every change made so far.
    void vaciar();

signals:
    void registrosCambio();
    void fallaEscrituraCambio();

private:
    class Escritor;

    // Fills the records; the file's lines, for the writer.
    QList<QByteArray> leer();
    // Encodes the changed record again and has the file written.
    void actualizar(qsizetype k, bool nuevo = false);
    void anadirTraza(qsizetype k, Traza::Tipo tipo, const QString& texto);
    std::optional<qsizetype> posicion(const std::optional<QUuid>& id) const;
    void recogerResultado();
    void ponerFallaEscritura(std::optional<QString> falla);

    QString ruta_;
    RelojServicio& reloj_;
    QList<Registro> registros_;
    QHash<QUuid, QDateTime> inicios_;
    // The monotonic reading taken with each start, so spans keep fractions of a millisecond.
    QHash<QUuid, std::chrono::nanoseconds> marcas_;
    QHash<QUuid, qsizetype> indice_;  // first record with each id
    // The file is its lines in order: each record's encoded line and the lines that are no record,
    // kept as they were read. The writer holds them; here, where each record's line is.
    QList<qsizetype> lineaDe_;
    qsizetype totalLineas_ = 0;
    std::optional<QString> fallaEscritura_;
    std::unique_ptr<Escritor> escritor_;
};

template <>
struct Casos<Bitacora::Traza::Tipo> {
    static constexpr std::array<std::pair<Bitacora::Traza::Tipo, const char*>, 7> lista{{
        {Bitacora::Traza::Tipo::regla, "regla"},
        {Bitacora::Traza::Tipo::lectura, "lectura"},
        {Bitacora::Traza::Tipo::tavro, "tavro"},
        {Bitacora::Traza::Tipo::pregunta, "pregunta"},
        {Bitacora::Traza::Tipo::eleccion, "eleccion"},
        {Bitacora::Traza::Tipo::resultado, "resultado"},
        {Bitacora::Traza::Tipo::error, "error"},
    }};
};

template <>
struct Casos<Bitacora::Registro::Veredicto> {
    static constexpr std::array<std::pair<Bitacora::Registro::Veredicto, const char*>, 3> lista{{
        {Bitacora::Registro::Veredicto::bien, "bien"},
        {Bitacora::Registro::Veredicto::obvio, "obvio"},
        {Bitacora::Registro::Veredicto::mal, "mal"},
    }};
};

size_t qHash(const Bitacora::Traza& t, size_t semilla = 0) noexcept;
size_t qHash(const Bitacora::Registro& r, size_t semilla = 0) noexcept;
