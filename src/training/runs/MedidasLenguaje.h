#pragma once

// The measures panel of a finished language-model run: each measure's trained value large,
// coloured by whether it got better or worse, the base value beside it, and a footer naming the
// base model and the training data. Public API:
//   formatearValorMedida(valor, porcentaje)   "—" without a value; a percentage with no decimals;
//                                            else a decimal in the current locale (3, 2 or 1
//                                            fraction digits at most, below 1, below 100, above)
//   MedidaLenguaje::veredicto(m)             mejor, peor or igual
//   MedidaLenguaje::colorValor(veredicto)    the large value's colour
//   MedidaLenguaje(m, grande, padre), setGrande, altoPara(ancho)
//   PieLenguaje(r, padre), lineaModelo(r), lineaDatos(r), altoPara(ancho)
//   MedidasLenguaje(r, padre), setResultados(r)
//   MedidasLenguaje::calcularGrande(alto, n)  (alto − 120) / max(1, n) × 0.32, kept within 24…40
//   filas(), pie(), grande(), divisor()

#include "design/ColorDinamico.h"
#include "training/runs/ResultadosLenguaje.h"

#include <QWidget>

#include <optional>

QString formatearValorMedida(std::optional<double> valor, bool porcentaje);

class MedidaLenguaje : public QWidget {
    Q_OBJECT
public:
    enum class Veredicto { mejor, peor, igual };

    MedidaLenguaje(const ResultadosLenguaje::Medida& m, qreal grande, QWidget* padre = nullptr);

    static Veredicto veredicto(const ResultadosLenguaje::Medida& m);
    static const ColorDinamico& colorValor(Veredicto v);

    const ResultadosLenguaje::Medida& medida() const { return m_; }
    qreal grande() const { return grande_; }
    void setGrande(qreal grande);
    // The height the row needs at this width (the name wraps to two lines at most).
    qreal altoPara(qreal ancho) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ResultadosLenguaje::Medida m_;
    qreal grande_;
};

class PieLenguaje : public QWidget {
    Q_OBJECT
public:
    explicit PieLenguaje(const ResultadosLenguaje& r, QWidget* padre = nullptr);

    // "A partir de <modelo>", or nothing without a base model.
    static std::optional<QString> lineaModelo(const ResultadosLenguaje& r);
    // "5,000 de general · 1,200 de Tavro", or nothing without data.
    static std::optional<QString> lineaDatos(const ResultadosLenguaje& r);

    qreal altoPara(qreal ancho) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ResultadosLenguaje r_;
};

class MedidasLenguaje : public QWidget {
    Q_OBJECT
public:
    explicit MedidasLenguaje(const std::optional<ResultadosLenguaje>& r, QWidget* padre = nullptr);

    static qreal calcularGrande(qreal alto, int n);

    void setResultados(const std::optional<ResultadosLenguaje>& r);
    const std::optional<ResultadosLenguaje>& resultados() const { return r_; }

    QList<MedidaLenguaje*> filas() const { return filas_; }
    PieLenguaje* pie() const { return pie_; }
    qreal grande() const;
    // Where the divider above the footer is drawn; empty without results.
    QRectF divisor() const { return divisor_; }
    bool muestraVacio() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void reconstruir();
    void colocar();

    std::optional<ResultadosLenguaje> r_;
    QList<MedidaLenguaje*> filas_;
    PieLenguaje* pie_ = nullptr;
    QRectF divisor_;
};
