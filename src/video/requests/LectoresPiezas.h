#pragma once

#include "video/model/Plegado.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Small readers of a Spanish request: which piece it names, into how many parts to divide, a bare
// "beginning or end" answer, stumble and subtitle requests, the sticker it wants, and the word
// matching that forgives one typing error. A request in another language arrives already
// translated. None keeps state; every length and distance counts user-perceived characters
// (grapheme clusters), not code units.


// The piece a request names among `piezas` pieces, counted from 0: "el segundo trozo",
// "la última parte", "el trozo número 3". Nothing when it names none or one past the end.
std::optional<int> leerPedazoPorOrden(const QString& texto, int piezas);

// Into how many parts "en 3 partes" or "en cuartos" divides, from 2 to 20; nothing otherwise.
std::optional<int> leerNumeroDePartes(const QString& texto);

// What a bare answer ("al final", "el inicio del vídeo") points at.
enum class Extremo { principio, final };
// Nothing when the text says more than a bare answer or names neither end; the end wins when
// both are named.
std::optional<Extremo> leerPrincipioOFinal(const QString& texto);

// The request is about speech stumbles ("donde me trabé", "los errores").
bool detectarPedidoEquivocaciones(const QString& texto);
// The request wants what is said shown as text; never when it quotes the text to show.
bool detectarPedidoSubtitulos(const QString& texto);

// The first emoji typed in the request, else the sticker of the first keyword it holds, else "✨".
QString elegirEmojiDePedido(const QString& texto);

// Optimal string alignment distance: one insertion, deletion, change or swap of two neighbours
// costs 1.
int distanciaDeEdicion(const QStringList& a, const QStringList& b);
int distanciaDeEdicion(const QString& a, const QString& b);

// The word is in the set, or, when it has five characters or more, one edit away from a member
// of five characters or more.
bool palabraParecida(const QString& palabra, const QSet<QString>& palabras);

// Some word of `texto` begins with `clave` give or take one typing error. Keywords of four
// characters or fewer, or of several words, never get the tolerance. Both come folded and
// lowercased.
bool contienePalabraConErrata(const QString& texto, const QString& clave);
