#pragma once

// The shared controls of the presentation inspector and its field editors. Public API:
//   CajaCampo(etiqueta, contenido)      the labelled input box with its focus ring (no label line
//                                       when `etiqueta` is empty); setEnfocado, setAlto from Campo
//   PestanasShow(opciones, seleccion)   capsule tabs over (value, title) pairs; ponerSeleccion sets
//                                       the value without a signal; `elegida(valor)` on a click
//   Dialogo(titulo, padre)              the window-modal frame of every editor dialog, 520 wide:
//                                       title, close button (Escape), ponerContenido(widget);
//                                       botonPorDefecto(b) is pressed by Return; cerrar() closes
//   IconoCirculo(nombre, tamano, invertido) / pintarIconoCirculo(p, cuadro, nombre, invertido)
//   BotonRedondo(tipo, tamano, hondo)   the raised round button; ponerIcono(nombre, lado) or
//                                       ponerTexto(texto, fuente) for its label
//   BotonAlto(tipo, icono, texto)       the tall raised tile: a round icon over up to two lines
//   BotonValor(marca, texto, fuente)    a wide tonal button showing a value: a round icon or a
//                                       blue icon, then the text on one line, from the leading edge
//   crearBotonIcono(icono, texto, accion)  a round tonal icon button, 42 points, with a tooltip
//   iconoDeOpcion(valor)                the icon of an option value, when it has one

#include "design/Animacion.h"
#include "design/BotonBase.h"
#include "design/BotonTavro.h"
#include "design/Campo.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QPair>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

class CajaCampo : public Campo {
    Q_OBJECT
public:
    CajaCampo(const QString& etiqueta, QWidget* contenido, QWidget* padre = nullptr);
};

class PestanasShow : public QWidget {
    Q_OBJECT
public:
    using Opcion = QPair<QString, QString>;

    PestanasShow(QList<Opcion> opciones, const QString& seleccion, QWidget* padre = nullptr);

    QString seleccion() const { return seleccion_; }
    void ponerSeleccion(const QString& valor);
    // Where the tab of option `i` lies, and where the highlight is drawn now (empty: none).
    QRectF cuadroPestana(int i) const;
    QRectF resaltado() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void elegida(const QString& valor);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int indiceDe(const QString& valor) const;
    int pestanaEn(const QPointF& punto) const;
    void moverResaltado(bool animar);

    QList<Opcion> opciones_;
    QString seleccion_;
    int apretada_ = -1;
    // The highlight's left edge and width, in tab units (a tab is 1 wide).
    Resorte x_;
    Resorte ancho_;
};

class Dialogo : public QDialog {
    Q_OBJECT
public:
    static constexpr int ancho = 520;
    static constexpr int relleno = 32;
    static constexpr int espacio = 22;

    explicit Dialogo(const QString& titulo, QWidget* padre = nullptr);

    void ponerContenido(QWidget* contenido);
    // The button Return presses, wherever the focus is.
    void botonPorDefecto(BotonBase* boton) { porDefecto_ = boton; }
    void cerrar() { reject(); }
    BotonBase* botonCerrar() const { return cerrar_; }
    QLabel* titulo() const { return titulo_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QVBoxLayout* columna_;
    QLabel* titulo_;
    BotonBase* cerrar_;
    QWidget* contenido_ = nullptr;
    BotonBase* porDefecto_ = nullptr;
};

void pintarIconoCirculo(QPainter& p, const QRectF& cuadro, const QString& nombre, bool invertido);

class IconoCirculo : public QWidget {
    Q_OBJECT
public:
    IconoCirculo(const QString& nombre, qreal tamano, bool invertido = false, QWidget* padre = nullptr);
    void ponerIcono(const QString& nombre, bool invertido);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString nombre_;
    bool invertido_;
};

// The pressed state eased on the curve (0.22, 1, 0.36, 1): 0.07 s down, 0.14 s up.
class HundidoSuave {
public:
    explicit HundidoSuave(QWidget* vista);
    void seguir(bool hundido);
    qreal valor() const { return valor_.valor(); }

private:
    ValorSuave valor_;
};

class BotonRedondo : public BotonBase {
    Q_OBJECT
public:
    BotonRedondo(BotonTavro::Tipo tipo, qreal tamano, qreal hondo, QWidget* padre = nullptr);

    void ponerIcono(const QString& nombre, qreal lado);
    void ponerTexto(const QString& texto, const QFont& fuente);
    // The face as drawn now, and how far it is pushed down (0 at rest, 1 pressed).
    QRectF cara() const;
    qreal hundido() const { return hundido_.valor(); }

    QSize sizeHint() const override { return QSize(qRound(tamano_), qRound(tamano_)); }

protected:
    bool dentro(const QPointF& punto) const override;
    void alCambiarEstado() override;
    void paintEvent(QPaintEvent*) override;

private:
    BotonTavro::Tipo tipo_;
    qreal tamano_;
    qreal hondo_;
    QString icono_;
    qreal ladoIcono_ = 0;
    QString texto_;
    QFont fuente_;
    HundidoSuave hundido_;
};

class BotonAlto : public BotonBase {
    Q_OBJECT
public:
    // The label's measures: an option tile's by default; a slide kind's tile is larger.
    struct Ficha {
        qreal circulo = 42;
        qreal letra = 13;
        qreal espacio = 8;
        qreal rellenoV = 14;
        qreal rellenoH = 6;
    };

    BotonAlto(BotonTavro::Tipo tipo, const QString& icono, const QString& texto, QWidget* padre = nullptr);
    BotonAlto(BotonTavro::Tipo tipo, const QString& icono, const QString& texto, const Ficha& ficha,
              QWidget* padre = nullptr);

    void ponerTipo(BotonTavro::Tipo tipo);
    BotonTavro::Tipo tipo() const { return tipo_; }
    QString texto() const { return texto_; }
    QRectF cara() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

protected:
    bool dentro(const QPointF& punto) const override;
    QPainterPath contornoFoco(qreal margen) const override;
    void alCambiarEstado() override;
    void paintEvent(QPaintEvent*) override;

private:
    QStringList lineas(qreal ancho) const;
    QFont fuente() const;

    BotonTavro::Tipo tipo_;
    Ficha ficha_;
    QString icono_;
    QString texto_;
    HundidoSuave hundido_;
};

class BotonValor : public BotonTavro {
    Q_OBJECT
public:
    struct Marca {
        QString icono;
        qreal lado = 32;
        // A round icon (IconoCirculo) or a bare icon in brand blue.
        bool circulo = true;
        bool invertido = false;
    };

    BotonValor(BotonTavro::Tipo tipo, std::optional<Marca> marca, const QString& texto,
               std::optional<QFont> fuente = std::nullopt, QWidget* padre = nullptr);
    void ponerValor(std::optional<Marca> marca, const QString& texto);
    QString texto() const { return texto_; }
    const std::optional<Marca>& marca() const { return marca_; }

protected:
    void pintarEtiqueta(QPainter& p, const QRectF& zona, const QFont& fuente, const QColor& tinta) const override;

private:
    std::optional<Marca> marca_;
    QString texto_;
    std::optional<QFont> fuente_;
};

BotonRedondo* crearBotonIcono(const QString& icono, const QString& texto, std::function<void()> accion,
                              QWidget* padre = nullptr);

std::optional<QString> iconoDeOpcion(const QString& valor);
