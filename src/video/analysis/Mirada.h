#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

// What one sampled frame of the source shows.
struct Mirada {
    double t = 0;                                 // seconds of the source file
    QHash<QString, float> etiquetas;              // scene labels above 0.1, with their confidence
    QSet<QString> animales;                       // animal labels above 0.3
    int personas = 0;
    QHash<QString, QList<QRectF>> cajasAnimales;  // boxes by animal label, normalised
    QList<QRectF> manos;                          // one box per hand, normalised

    friend bool operator==(const Mirada&, const Mirada&) = default;
};
