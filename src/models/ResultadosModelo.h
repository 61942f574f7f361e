#pragma once

// What a finished decision-model run achieved, from its progress record: the accuracy with its
// gain, the calibration error and the duration, the loss curve, when the model answers, and the
// accuracy per language, per question type and per family. One column of soft cards; its
// entrances continue the page's key (indices 3 to 9). Public API:
//   ResultadosModelo(p, pantalla, padre)
//   ResultadosModelo::nombrarIdioma(codigo)   "mix" -> "Mezclados", "ht" -> "Criollo haitiano",
//                                             else the es_PR name (the code itself without one),
//                                             first letter upper-cased
//   ResultadosModelo::Ganancia, ganancia(p)   the gain in points with its colour and text; none
//                                             unless both accuracies exist
//   ResultadosModelo::familiasOrdenadas(p)    the families in the stored order
//   secciones()                               the sections present, top to bottom

#include "training/records/Progreso.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class ResultadosModelo : public QWidget {
    Q_OBJECT
public:
    struct Ganancia {
        double puntos = 0;
        bool sube = true;   // green with "arrow-up"; else red with "arrow-down"
        QString texto;      // |puntos| with one decimal, no sign
    };

    ResultadosModelo(const Progreso& p, std::optional<QString> pantalla, QWidget* padre = nullptr);

    static QString nombrarIdioma(const QString& codigo);
    static std::optional<Ganancia> ganancia(const Progreso& p);
    static QList<Grupo> familiasOrdenadas(const Progreso& p);
    // "Antes 81,0 %" when the accuracy before training exists.
    static std::optional<QString> textoAntes(const Progreso& p);

    QList<QWidget*> secciones() const { return secciones_; }

private:
    void agregar(QWidget* seccion, int orden);
    QWidget* tarjetaGrupos(const QString& titulo, const QList<Grupo>& grupos, const std::function<QString(const QString&)>& nombrar);

    std::optional<QString> pantalla_;
    QList<QWidget*> secciones_;
};
