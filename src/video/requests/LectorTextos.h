#pragma once

#include "video/model/Superpuesto.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

class EdicionVideo;

// What a request says about the texts over the video: the words a new text shows, and which
// overlay already on screen a change is about.

// The words to put on screen: a quotation, else what follows "que diga", "escribe"… up to where
// the request goes on about place or time, else what follows a title word. "Título" when nothing
// better is found; empty only for a quotation of nothing but spaces.
QString leerTextoPedido(const QString& texto);

// Where `leerTextoPedido` finds its words, in UTF-16 units of the text: they run from `inicio` to
// `fin`, and the quotation mark, phrase or title word that leads into them starts at `entrada`.
// None when it falls back to "Título".
struct TramoTextoPedido {
    qsizetype entrada = 0;
    qsizetype inicio = 0;
    qsizetype fin = 0;
};
std::optional<TramoTextoPedido> buscarTextoPedido(const QString& texto);

// A quotation, its words in group 1: «…», "…", “…”, '…' or ‘…’. An apostrophe between letters
// («don't», «l'été») neither opens nor closes one, nor does one that shortens a number after a
// blank («Summer '24»).
const QRegularExpression& patronCita();

// The request without the words it wants shown: quotations taken out, and cut where a phrase that
// leads into the words ("que diga", "escribe"…) begins. What it asks to do is sought in this.
QString quitarTextoPedido(const QString& texto);

// The request names the overlay as a whole word. `pedido` comes folded and lowercased; strokes
// and labels shorter than two characters are never named.
bool mencionaSuperpuesto(const Superpuesto& superpuesto, const QString& pedido);

// The selected overlay, while it still exists.
std::optional<Superpuesto> obtenerSuperpuestoElegido(const EdicionVideo& sesion);

// Marks the step at `indice` as a text change and writes why to its log record. `porTexto`: the
// request named the overlay; otherwise it is the selected one.
void anotarCambioDeTextoEncima(EdicionVideo& sesion, int indice, const Superpuesto& superpuesto, bool porTexto);
