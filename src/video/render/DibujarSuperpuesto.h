#pragma once

// How an overlay (text, sticker, picture, stroke) is drawn and placed in a frame. Pure
// functions of their arguments, safe on any thread: the video and photo exports and the
// editor's canvas draw and place overlays alike through them.
//
// Sizes are in points of the output frame (one point per output pixel of a W × H frame);
// contents are drawn at twice that resolution.
//
//   fuenteSuperpuesto(negrita, tamano)          Lexend bold or medium at `tamano` points
//   medirTextoSuperpuesto(s, texto, W, H)       font size, insets and box of a text or sticker
//   dibujarTextoSuperpuesto(s, texto, W, H)     the text (with its box) as an image and its size
//   plumaTrazo(t, W, H)                         colour, width and caps a stroke is drawn with
//   dibujarTrazoSuperpuesto(t, W, H)            a stroke over the whole frame, 2W × 2H pixels
//   cargarImagenSuperpuesto(s, W)               a picture overlay's bitmap and its size
//   crearImagenSuperpuesto(s, W, H)             the contents of any overlay, by its kind
//   situarSuperpuesto(s, w, h, W, H)            the centre of an overlay of size w × h
//   estadoSuperpuesto(s, t, D)                  its state at t in an export of D seconds
//   pintarSuperpuesto(p, imagen, centro, e, H)  draws the contents at that state

#include "video/model/Superpuesto.h"
#include "video/model/Trazo.h"

#include <QFont>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// An overlay's contents: `imagen` holds `tamano` points at two pixels a point (a picture is
// decoded at the pixels it covers in the frame), premultiplied ARGB32.
struct ImagenSuperpuesto {
    QImage imagen;
    QSizeF tamano;
};

// The layout of a text or sticker overlay before it is drawn.
struct MedidaTexto {
    QFont fuente;          // at its final size
    double tamano = 0;     // the final font size
    double px = 0;         // horizontal inset
    double py = 0;         // vertical inset
    double bw = 0;         // the laid-out text, each side rounded up to a whole point
    double bh = 0;
    QSizeF imagen;         // the whole image: ⌈bw + 2px⌉ × ⌈bh + 2py⌉
    bool caja = false;     // a rounded box is drawn behind the text
    double radio = 0;      // its corner radius
};

// Lexend bold or medium at `tamano` points; the system face of that weight when Lexend is missing.
QFont fuenteSuperpuesto(bool negrita, double tamano);

// The colour-emoji face stickers are drawn in, at `tamano` points.
QFont fuenteEstampa(double tamano);

// Font size H · escala (· 1.2 for a sticker), shrunk so the widest word and the insets fit 0.9 · W;
// the text wraps within that width. Nothing when the image would be empty.
std::optional<MedidaTexto> medirTextoSuperpuesto(const Superpuesto& s, const QString& texto, double W, double H);
std::optional<ImagenSuperpuesto> dibujarTextoSuperpuesto(const Superpuesto& s, const QString& texto, double W, double H);

// The pen of a stroke in a W × H frame: marker three times as wide at 45 % alpha with square
// caps; round caps otherwise; round joins; never thinner than 1 point.
QPen plumaTrazo(const Trazo& t, double W, double H);
// Nothing for a blur stroke (the compositor pixelates it) or an empty frame.
std::optional<QImage> dibujarTrazoSuperpuesto(const Trazo& t, double W, double H);

// A picture overlay `escala` · W wide at its own aspect, decoded at that size (never larger than
// the file). Only a regular local file is read; an address elsewhere (the cloud, a pipe) or an
// unreadable file gives nothing.
std::optional<ImagenSuperpuesto> cargarImagenSuperpuesto(const Superpuesto& s, double W);

// The contents of any overlay in a W × H frame; a text with no characters is drawn as one space.
std::optional<ImagenSuperpuesto> crearImagenSuperpuesto(const Superpuesto& s, double W, double H);

// The centre of an overlay of drawn size w × h, origin top left: `x`, `y` of the frame kept
// 5 % of W from every edge, or the middle when it does not fit between those margins.
QPointF situarSuperpuesto(const Superpuesto& s, double w, double h, double W, double H);

// The overlay's state at t in an export of D seconds: keys every 0.05 s from its start (at
// most D) through its end, joined linearly, then fading to nothing 0.05 s after its end. It is
// hidden before its start.
Superpuesto::Animado estadoSuperpuesto(const Superpuesto& s, double t, double D);

// Draws the contents scaled by the state's scale about `centro`, moved down by its offset · H,
// at its opacity.
void pintarSuperpuesto(QPainter& pintor, const ImagenSuperpuesto& imagen, QPointF centro,
                       const Superpuesto::Animado& estado, double H);
