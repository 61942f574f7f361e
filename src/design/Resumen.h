#pragma once

// The summary column of a finished run: the accuracy after training in large figures, its
// change against before, the calibration error before → after, and one bar row per language
// and question type (as many as fit). Public API:
//   Resumen(progreso, alto, padre), setDatos(progreso, alto)
//   Resumen::letra(ancho, alto)             min(alto × 0.11, ancho × 0.24, 64)
//   Resumen::filasQueCaben(altoOfrecido, letra)
//   Resumen::nombreTipo(nombre)            "choice" → "elegir", "scale" → "escala", "binary" → "sí o no"
//   Resumen::grupos(progreso)              languages then types, renamed
//   filas()

#include "training/records/Progreso.h"

#include <QWidget>

class FilaBarra;

class Resumen : public QWidget {
    Q_OBJECT
public:
    Resumen(const Progreso& p, qreal alto, QWidget* padre = nullptr);

    void setDatos(const Progreso& p, qreal alto);

    static qreal letra(qreal ancho, qreal alto);
    static int filasQueCaben(qreal altoOfrecido, qreal letra);
    static QString nombreTipo(const QString& nombre);
    static QList<Grupo> grupos(const Progreso& p);
    // The calibration error before (from antes, else from the uncalibrated test) and after.
    static std::optional<std::pair<double, double>> calibracion(const Progreso& p);

    QList<FilaBarra*> filas() const { return filas_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    qreal altoCabecera() const;
    void rehacer();

    Progreso p_;
    qreal alto_;
    QList<FilaBarra*> filas_;
    int hechas_ = -1;
};
