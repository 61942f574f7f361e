#pragma once

// The accuracy of every question family, in as many columns as the space allows (rows of at
// least 16 points, columns of at least 220, at most four columns, rows of at most 26).
// Public API:
//   Disposicion{columnas, filas, alto, anchoColumna}
//   calcularDisposicion(n, ancho, alto)
//   Familias(grupos, padre), setGrupos

#include "training/records/Progreso.h"

#include <QWidget>

struct Disposicion {
    int columnas = 1;
    int filas = 0;
    double alto = 0;
    double anchoColumna = 0;
    bool operator==(const Disposicion&) const = default;
};

Disposicion calcularDisposicion(int n, double ancho, double alto);

class FilaBarra;

class Familias : public QWidget {
    Q_OBJECT
public:
    explicit Familias(const QList<Grupo>& grupos, QWidget* padre = nullptr);

    void setGrupos(const QList<Grupo>& grupos);
    QList<FilaBarra*> filas() const { return filas_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rehacer();

    QList<Grupo> grupos_;
    QList<FilaBarra*> filas_;
    Disposicion hecha_;
};
