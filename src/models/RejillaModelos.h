#pragma once

// The library's grid of models: one or two columns (14 apart), rows 12 apart, every row the same
// height. Cells are raised row buttons made only when they come into view and dropped when they
// are far from it, so a library of thousands costs a screenful of widgets. Public API:
//   RejillaModelos(padre), ponerModelos(lista), setColumnas(1 | 2), columnas()
//   mostrar(visible)   makes the cells that meet `visible` (grid coordinates), drops the rest
//   cuadro(i)          the cell rectangle of the i-th model; celdas() the cells made now
//   signal elegido(modelo)

#include "models/Biblioteca.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class BotonFila;

class RejillaModelos : public QWidget {
    Q_OBJECT
public:
    static constexpr int entreFilas = 12;
    static constexpr int entreColumnas = 14;

    explicit RejillaModelos(QWidget* padre = nullptr);

    void ponerModelos(const QList<API::Modelo>& modelos);
    const QList<API::Modelo>& modelos() const { return modelos_; }
    void setColumnas(int columnas);
    int columnas() const { return columnas_; }
    void mostrar(const QRect& visible);
    QRect cuadro(int indice) const;
    QList<BotonFila*> celdas() const;
    int altoFila() const;

    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void elegido(const API::Modelo& modelo);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QRect cuadroEn(int indice, int ancho) const;
    void olvidarCeldas();
    void ajustarAlto();

    QList<API::Modelo> modelos_;
    int columnas_ = 1;
    QHash<int, QPointer<BotonFila>> celdas_;
    QRect visible_;
    mutable int altoFila_ = 0;
};
