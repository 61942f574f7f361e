#pragma once

// The slide theme: a presentation's brand block turned into the tokens every slide reads, and the
// small colour and text helpers the slide views share. Public API:
//   Tema                                            the nineteen tokens of one look at one scale
//   construirTema(marca, tema, u)                   light ("claro"), accent ("acento"/"azul") or dark
//   derivarTonos(marca)                             the fourteen derived shades, by key ("oscuro.velo" …)
//   convertirHexEnColor(texto)                      "#445ED9" → colour; anything but six hex digits → none
//   leerComponentesHex(texto)                       lenient: three channels in 0…1, black when unreadable
//   formatearNumero(valor, decimales)               en_US digits ("1,234.50"), 0…15 decimals
//   componerTextoResaltado(texto, resaltar, color)  the text with every listed term in `color`

#include "presentations/document/Show.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <array>
#include <optional>

struct Tema {
    qreal u = 1;
    QColor fondo;
    QColor tinta;
    QColor tinta2;
    QColor acento;
    QColor relleno;
    QColor sobreRelleno;
    QColor velo;
    QColor veloFuerte;
    QString fuente = QStringLiteral("Lexend");
    QString fuenteNumeros = QStringLiteral("Lexend Zetta");
    bool claro = true;
    QColor cara;
    QColor casco;
    QColor sobreCara;
    QColor caraTonal;
    QColor cascoTonal;
    QColor sobreTonal;
    QColor suave;

    friend bool operator==(const Tema&, const Tema&) = default;
};

// A text with the ranges to colour; ranges may overlap when terms do.
struct TextoResaltado {
    QString texto;
    QList<QTextLayout::FormatRange> formatos;
};

Tema construirTema(const MarcaShow& marca, const std::optional<QString>& tema = std::nullopt, qreal u = 1);
QHash<QString, QColor> derivarTonos(const MarcaShow& marca);
std::optional<QColor> convertirHexEnColor(const QString& texto);
std::array<double, 3> leerComponentesHex(const QString& texto);
QString formatearNumero(double valor, qint64 decimales);
TextoResaltado componerTextoResaltado(const QString& texto, const std::optional<QStringList>& resaltar, const QColor& color);
