#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace API {

// One answer to a card: yes, no, or an option or level by its name.
class Respuesta {
public:
    enum class Caso { si, no, nombre };

    static Respuesta si() { return Respuesta(Caso::si, {}); }
    static Respuesta no() { return Respuesta(Caso::no, {}); }
    static Respuesta nombre(QString texto) { return Respuesta(Caso::nombre, std::move(texto)); }

    Caso caso() const { return caso_; }
    // The name of a `nombre` answer; empty for yes and no.
    const QString& texto() const { return texto_; }

    bool operator==(const Respuesta&) const = default;

private:
    Respuesta(Caso caso, QString texto) : caso_(caso), texto_(std::move(texto)) {}

    Caso caso_;
    QString texto_;
};

size_t qHash(const Respuesta& r, size_t semilla = 0) noexcept;

// What a card shows above its question: a text, or labelled (or bare) lines.
class Situacion {
public:
    struct Linea {
        std::optional<QString> clave; // absent for the items of a list
        QString valor;
        bool operator==(const Linea&) const = default;
    };

    Situacion() = default;
    static Situacion texto(QString t) { return Situacion(std::move(t)); }
    static Situacion lineas(QList<Linea> l) { return Situacion(std::move(l)); }

    bool esTexto() const { return std::holds_alternative<QString>(valor_); }
    // The text of a `texto` situation; empty for lines.
    QString textoPlano() const { return esTexto() ? std::get<QString>(valor_) : QString(); }
    // The lines of a `lineas` situation; empty for a text.
    QList<Linea> listaLineas() const { return esTexto() ? QList<Linea>() : std::get<QList<Linea>>(valor_); }

    bool operator==(const Situacion&) const = default;

    // From the value of a card's "state" (Undefined when the key is absent).
    static Situacion initDesdeValor(const QJsonValue& valor);
    // The display text of any JSON value (Undefined standing for no value).
    static QString describirValor(const QJsonValue& valor);

private:
    explicit Situacion(QString t) : valor_(std::move(t)) {}
    explicit Situacion(QList<Linea> l) : valor_(std::move(l)) {}

    std::variant<QString, QList<Linea>> valor_;
};

// A training card: a situation, a question, the answers offered and the model's own answer.
struct Tarjeta {
    enum class Tipo { binaria, opciones, escala };

    qint64 id = 0;
    QString lang = QStringLiteral("es");
    Situacion situacion;
    QString pregunta;
    Tipo tipo = Tipo::opciones;
    QList<Respuesta> opciones; // in display order
    Respuesta tavro = Respuesta::si();
    double confianza = 0;

    bool operator==(const Tarjeta&) const = default;

    // The card in one JSON object of the service, or nothing when the object is not a valid card.
    static std::optional<Tarjeta> initDesdeDiccionario(const QJsonObject& o);
    // Whether option `a` goes before `b`: the more probable first (none counts 0), ties by name.
    static bool ordenarOpciones(const QString& a, const QString& b, const QHash<QString, double>& probabilidades);
    // The options other than the model's answer, in order.
    QList<Respuesta> listarOtrasOpciones() const;
};

// Code-point order of two texts (UTF-16 order differs above the surrogates).
bool antesPorCodigo(const QString& a, const QString& b);

} // namespace API

template<>
struct std::hash<API::Respuesta> {
    size_t operator()(const API::Respuesta& r) const noexcept { return API::qHash(r); }
};
