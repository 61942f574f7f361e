#pragma once

#include "creations/Instante.h"
#include "video/model/AjustesVideo.h"
#include "video/model/EdicionVideoTipos.h"
#include "video/model/Musica.h"
#include "video/model/Superpuesto.h"

#include <QJsonObject>
#include <QList>
#include <QUuid>

#include <optional>

// One creation of the user: a video edit, an image edit or a presentation. Stored in its own
// folder as creacion.json.
struct Creacion {
    enum class Tipo { video, imagen, presentacion };

    // A source media file of the edit.
    struct Archivo {
        QString ruta;         // absolute path on this computer, plain
        double desde = 0;     // where the source begins on the edit's source timeline
        double duracion = 0;  // the length taken from it

        QJsonObject toJson() const;
        static Archivo fromJson(const QJsonValue& valor);
        friend bool operator==(const Archivo&, const Archivo&) = default;
    };

    // The saved edit.
    struct Edicion {
        QList<EdicionVideoTipos::Pieza> piezas;
        QList<Superpuesto> superpuestos;
        QList<Musica> musica;
        AjustesVideo ajustes;

        QJsonObject toJson() const;
        static Edicion fromJson(const QJsonValue& valor);
        friend bool operator==(const Edicion&, const Edicion&) = default;
    };

    QUuid id;
    Tipo tipo = Tipo::video;
    QString nombre;
    Instante creada;
    Instante cambiada;
    QList<Archivo> archivos;
    std::optional<Edicion> edicion;
    std::optional<qint64> nube;            // id of the cloud studio item
    std::optional<qint64> versionNube;     // its version as last known here
    std::optional<QString> miniaturaNube;  // cloud reference of the uploaded thumbnail
    std::optional<QString> originalNube;   // cloud reference of the uploaded image file
    std::optional<QString> miniaturaRemota;  // thumbnail of an item known only from the cloud list
    bool soloEnLaNube = false;
    // The cloud item lacks this record's latest content (an update failed, or has not run yet);
    // written only when true, so a relaunch still finishes the upload.
    bool subidaPendiente = false;

    // A new creation made now: no files, no edit, no cloud fields.
    static Creacion nueva(QUuid id, Tipo tipo, QString nombre);

    QJsonObject toJson() const;
    static Creacion fromJson(const QJsonValue& valor);

    // The bytes of creacion.json: pretty-printed, keys sorted, slashes escaped. Throws ErrorJson
    // for a number that is not finite.
    QByteArray codificar() const;
    // Throws ErrorJson when the bytes are not a readable record.
    static Creacion decodificar(const QByteArray& bytes);

    friend bool operator==(const Creacion&, const Creacion&) = default;
};

template <>
struct Casos<Creacion::Tipo> {
    static constexpr std::array<std::pair<Creacion::Tipo, const char*>, 3> lista{{
        {Creacion::Tipo::video, "video"}, {Creacion::Tipo::imagen, "imagen"},
        {Creacion::Tipo::presentacion, "presentacion"},
    }};
};

size_t qHash(const Creacion::Archivo& a, size_t semilla = 0) noexcept;
size_t qHash(const Creacion::Edicion& e, size_t semilla = 0) noexcept;
size_t qHash(const Creacion& c, size_t semilla = 0) noexcept;
