#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ObraEditable;

// What the assistant can do by itself: undo, dark or light theme, go to a slide, next and
// previous, delete, duplicate or add a slide of a kind, rename the presentation or the slide.
// Keywords in Spanish, English, French and Portuguese.
struct RespuestaLocal {
    QString respuesta;
    QString icono;
    bool nada = false; // the request only informed or was refused: nothing changed
    friend bool operator==(const RespuestaLocal&, const RespuestaLocal&) = default;
};

// Carries out the first rule that fits `pedido` (already trimmed) on `obra` and answers; nothing
// when no rule fits and the service should be asked.
std::optional<RespuestaLocal> interpretarPedido(const QString& pedido, ObraEditable& obra);

// Case and accents folded, "’" as "'", runs of white space as one space, one space at each end.
QString normalizarPedido(const QString& pedido);
bool contieneAlguna(const QString& texto, const QStringList& palabras);
// A slide number counted from 1, or −1 for the last slide; from a normalised request.
std::optional<qint64> leerNumeroDeDiapositiva(const QString& normalizado);
// The new name of a rename, from the request as typed.
std::optional<QString> extraerNombreNuevo(const QString& pedido);
