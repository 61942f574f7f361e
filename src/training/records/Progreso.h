#pragma once

#include "training/runs/ResultadosLenguaje.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The phase of a training run. English words from the training programs are normalised to the
// Spanish ids; unknown words pass through lower-cased.
class Fase {
public:
    Fase() = default;
    explicit Fase(const QString& palabra);

    const QString& id() const { return id_; }
    bool operator==(const Fase&) const = default;

    // The display name of a phase id ("evaluando" -> "Midiendo").
    static QString nombrar(const QString& id);

    static const Fase cargando;
    static const Fase evaluando;
    static const Fase entrenando;
    static const Fase calibrando;
    static const Fase listo;
    static const Fase error;

private:
    QString id_;
};

inline size_t qHash(const Fase& fase, size_t semilla = 0) { return qHash(fase.id(), semilla); }

struct Medida {
    std::optional<double> exactitud;
    std::optional<double> ece;
    std::optional<double> brier;
    std::optional<qint64> n;
    bool operator==(const Medida&) const = default;
};

struct Metrica {
    QString nombre;
    QString valor; // already formatted for display
    bool operator==(const Metrica&) const = default;
};

struct Grupo {
    QString nombre;
    double exactitud = 0;
    qint64 n = 0;
    bool operator==(const Grupo&) const = default;
};

struct Abstencion {
    QString tipo;
    double umbral = 0;
    double cobertura = 0;
    double exactitud = 0;
    bool operator==(const Abstencion&) const = default;
};

enum class TipoModelo { decision, lenguaje };

// One progress report of a training run, from the local progress file or from the service.
struct Progreso {
    QDateTime t;
    std::optional<qint32> pid;
    Fase fase;
    QString detalle;
    qint64 paso = 0;
    qint64 total = 0;
    std::optional<qint64> epoca;
    std::optional<qint64> epocas;
    std::optional<qint64> segundos;
    std::optional<qint64> restante;
    QList<double> perdidas;
    QMap<QString, QList<double>> series;
    QList<Metrica> metricas;
    std::optional<double> gpuGB;
    std::optional<Medida> antes;
    std::optional<Medida> despues;
    std::optional<Medida> despuesSinCalibrar;
    QList<Abstencion> abstencion;
    QList<Grupo> familias;
    QList<Grupo> idiomas;
    QList<Grupo> tipos;
    std::optional<QString> checkpoint;
    std::optional<QString> modelo;
    std::optional<QString> etapa;
    std::optional<qint64> hechos;
    std::optional<qint64> de;
    std::optional<QString> traza;
    std::optional<QList<Fase>> fases;
    std::optional<ResultadosLenguaje> resultados;
    TipoModelo tipo = TipoModelo::decision;

    bool operator==(const Progreso&) const = default;

    // Reads one progress object tolerantly. Nothing when the bytes are not a JSON object or the
    // object has no phase text; every other defect only leaves its field at the default.
    static std::optional<Progreso> initDesdeDatos(const QByteArray& datos);
};
