#pragma once

#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <QUuid>

// One background song laid on the edited timeline.
struct Musica {
    QUuid id = QUuid::createUuid();
    QUrl url;
    double inicio = 0;
    double duracion = 0;
    double desde = 0;
    double largoCancion = 0;
    double volumen = 0.6;
    double entrada = 1;
    double salida = 1.5;
    QList<float> niveles;  // decibels, one per 0.1 s of the file, never below -100

    double calcularFin() const { return inicio + duracion; }
    // The file name without its extension.
    QString obtenerNombre() const;

    QJsonObject toJson() const;
    static Musica fromJson(const QJsonValue& valor);

    // The file, its length and its levels are not compared.
    friend bool operator==(const Musica& a, const Musica& b);
};

// A song hashes by its id alone.
size_t qHash(const Musica& m, size_t semilla = 0) noexcept;
