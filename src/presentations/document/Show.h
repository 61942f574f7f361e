#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

// show.json as read-only records. Nothing writes show.json from them: the editable document
// keeps the file as a JSON tree and checks it by decoding it into these.

// A presentation that cannot be read; `mensaje` is the sentence for the user.
struct QJsonParseError;

class ErrorShow : public std::exception {
public:
    explicit ErrorShow(QString mensaje);
    const char* what() const noexcept override { return utf8_.constData(); }
    QString mensaje;

private:
    QByteArray utf8_;
};

// The first fault met while decoding: its kind, where it was (keys and list indices) and why.
class FallaShow : public std::exception {
public:
    enum class Clase { faltaClave, nulo, tipoDistinto, corrupto };
    struct Paso {
        QString clave;        // empty for a list index
        qsizetype indice = -1;
    };

    FallaShow(Clase clase, QList<Paso> ruta, QString descripcion, QString claveQueFalta = {});
    const char* what() const noexcept override { return "show.json"; }

    Clase clase;
    QList<Paso> ruta;
    QString descripcion;
    QString claveQueFalta;
};

// The sentence for a failure of decoding: "show.json · diapositiva [3].tipo: falta este campo".
QString describirErrorShow(const FallaShow& falla);
// A JSON reader's fault in Spanish, with where it lies: "Falta cerrar una lista (carácter 19)."
QString describirFalloJSON(const QJsonParseError& error);
// Any other error: "show.json: " and its description.
QString describirErrorShow(const std::exception& error);

enum class Tipo { portada, seccion, frase, cifras, lista, comparacion, linea, grafica, imagen, galeria, codigo, chat, pregunta, unirse, cierre };

QString textoTipo(Tipo tipo);                  // the raw value, "portada"
QString nombre(Tipo tipo);                     // the display name, "Portada"
std::optional<Tipo> tipoDeTexto(const QString& raw); // raw values only
const QList<Tipo>& todosLosTipos();
// The 28 alternative words of the kinds, matched as written.
const QHash<QString, Tipo>& aliasesDeTipo();

enum class FirmaMarca { isotipo, logotipo, imagotipo, ninguna };

struct MarcaShow {
    QString nombre = QStringLiteral("Tavro");
    std::optional<QString> isotipo;
    std::optional<QString> logotipo;
    std::optional<QString> imagotipo;
    QString colorLogo = QStringLiteral("tinta");
    QString acento = QStringLiteral("#445ED9");
    QString acentoSuave = QStringLiteral("#B9C3FF");
    QString casco = QStringLiteral("#203DC4");
    QString oscuro = QStringLiteral("#2E2D3A");
    QString claro = QStringLiteral("#F8F8F8");
    QString fuente = QStringLiteral("Lexend");
    QString fuenteNumeros = QStringLiteral("Lexend Zetta");
    QString tema = QStringLiteral("claro");
    friend bool operator==(const MarcaShow&, const MarcaShow&) = default;
};

struct PreguntaPublico {
    QString pregunta;
    std::optional<QStringList> opciones;
    friend bool operator==(const PreguntaPublico&, const PreguntaPublico&) = default;
};

struct EnlacePublico {
    QString url;
    std::optional<QString> texto;
    friend bool operator==(const EnlacePublico&, const EnlacePublico&) = default;
};

struct Publico {
    QList<PreguntaPublico> preguntas; // at most 3
    QList<EnlacePublico> enlaces;     // at most 8
    friend bool operator==(const Publico&, const Publico&) = default;
};

struct Cifra {
    std::optional<double> numero;
    std::optional<QString> textoValor;
    std::optional<QString> prefijo;
    std::optional<QString> sufijo;
    std::optional<qint64> decimales;
    std::optional<QString> etiqueta;
    std::optional<QString> detalle;
    friend bool operator==(const Cifra&, const Cifra&) = default;
};

struct Item {
    QString titulo;
    std::optional<QString> texto;
    std::optional<QString> icono;
    friend bool operator==(const Item&, const Item&) = default;
};

struct Columna {
    QString titulo;
    QList<Item> items;
    std::optional<bool> destacada;
    std::optional<QString> icono;
    friend bool operator==(const Columna&, const Columna&) = default;
};

struct Hito {
    QString fecha;
    QString titulo;
    std::optional<QString> texto;
    std::optional<bool> destacado;
    std::optional<QString> icono;
    friend bool operator==(const Hito&, const Hito&) = default;
};

struct Punto {
    QString etiqueta;
    double valor = 0;
    std::optional<bool> destacado;

    // One line of a CSV file: label, value and an optional highlight flag.
    static std::optional<Punto> leerLineaCSV(const QString& linea);
    friend bool operator==(const Punto&, const Punto&) = default;
};

// Chart data: the points themselves, or the path of a CSV file in the package.
using Datos = std::variant<QList<Punto>, QString>;

struct Medio {
    QString ruta;
    std::optional<QString> pie;
    friend bool operator==(const Medio&, const Medio&) = default;
};

struct Mensaje {
    QString de;
    QString texto;
    friend bool operator==(const Mensaje&, const Mensaje&) = default;
};

struct Diapositiva {
    Tipo tipo = Tipo::portada;
    std::optional<QString> notas;
    std::optional<double> tiempo;
    std::optional<QString> fondo;
    std::optional<bool> revelar;
    std::optional<FirmaMarca> marca;
    std::optional<QString> titulo;
    std::optional<QString> subtitulo;
    std::optional<QString> autor;
    std::optional<QString> fecha;
    std::optional<QString> numero;
    std::optional<QString> texto;
    std::optional<QStringList> resaltar;
    std::optional<QString> pie;
    std::optional<QString> nota;
    std::optional<QList<Cifra>> cifras;
    std::optional<QList<Item>> items;
    std::optional<bool> numerada;
    std::optional<QList<Columna>> columnas;
    std::optional<QList<Hito>> hitos;
    std::optional<QString> forma;
    std::optional<Datos> datos;
    std::optional<QString> unidad;
    std::optional<QString> prefijo;
    std::optional<qint64> decimales;
    std::optional<QString> imagen;
    std::optional<QList<Medio>> imagenes;
    std::optional<QString> ajuste;
    std::optional<QString> disposicion;
    std::optional<QString> codigo;
    std::optional<QString> lenguaje;
    std::optional<QString> archivo;
    std::optional<QList<Mensaje>> mensajes;
    std::optional<QString> pregunta;
    std::optional<QStringList> opciones;
    std::optional<qint64> respuesta;
    std::optional<QStringList> enlaces;
    std::optional<QString> extra;

    // Clicks the slide takes before it is fully shown.
    qint64 contarPasos() const;
    friend bool operator==(const Diapositiva&, const Diapositiva&) = default;
};

struct Show {
    QString titulo = QStringLiteral("Presentación");
    std::optional<QString> autor;
    std::optional<double> duracion;
    MarcaShow marca;
    std::optional<Publico> publico;
    QList<Diapositiva> diapositivas;

    // The join slide first (moved, or a default one added) and an audience block present.
    void normalizar();
    friend bool operator==(const Show&, const Show&) = default;
};

// Decoding by the rules of show.json. Throw FallaShow at the first fault.
Show decodificarShow(const QByteArray& bytes);
Show decodificarShow(const QJsonValue& raiz);
Diapositiva decodificarDiapositiva(const QJsonValue& valor);
Publico decodificarPublico(const QJsonValue& valor);
