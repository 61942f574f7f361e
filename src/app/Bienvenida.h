#pragma once

#include "design/Animacion.h"
#include "training/cards/Tarjeta.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class BotonNoSe;
class BotonTavro;
class ListaOpciones;
class Velo;

// The first-run welcome: three steps that teach how to answer a training card, each a sentence
// and a demonstration on a sample card that cannot be touched. Swipe, the main button or Return
// move on; finishing calls `listo`. It stores nothing itself.
class Bienvenida : public QWidget {
    Q_OBJECT
public:
    Bienvenida(QStringList titulos, std::function<void()> listo, QWidget* padre = nullptr);

    int paso() const { return paso_; }
    const QStringList& titulos() const { return titulos_; }
    BotonTavro* boton() const { return boton_; }
    ListaOpciones* lista() const { return lista_; }
    BotonNoSe* botonNoSe() const { return noSe_; }

    // One step forward; on the last step, finishes.
    void avanzar();
    // One step back (not below the first).
    void retroceder();
    // Judges a finished drag by its horizontal travel.
    void terminarArrastre(qreal dx);

    // Layout numbers for an area w × h.
    static bool compacto(qreal h) { return h < 700; }
    static qreal tamanoTitulo(qreal w, qreal h);
    static qreal tamanoMarca(qreal h) { return compacto(h) ? 22 : 26; }
    static qreal rellenoArribaMarca(qreal h) { return compacto(h) ? 12 : 44; }
    static qreal rellenoAbajo(qreal h) { return compacto(h) ? 16 : 40; }
    // The option the sample card shows as chosen on a step, if any.
    static std::optional<API::Respuesta> resaltadaDe(int paso);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void irAPaso(int paso);
    void colocar();
    void seguirPulso();
    QFont fuenteTitulo(qreal tamano) const;
    qreal altoTitulo(const QString& texto, qreal ancho, QFont* usada) const;

    QStringList titulos_;
    std::function<void()> listo_;
    int paso_ = 0;
    int pasoAnterior_ = 0;
    QWidget* panel_;
    ListaOpciones* lista_;
    BotonNoSe* noSe_;
    Velo* veloNoSe_;
    BotonTavro* boton_;
    EfectoPorCuadro* pulso_;
    Resorte cambio_;
    QRectF zonaTitulo_;
    // Each title's font and the height its letters reach, worked out when laid out.
    QList<QFont> fuentesTitulo_;
    QList<qreal> tintaTitulo_;
    QRectF zonaMarcas_;
    QRectF zonaPrivacidad_;
    QRect marcoNoSe_;
    QPointF inicioArrastre_;
    bool arrastrando_ = false;
    bool apretado_ = false;
};
