#pragma once

// The examples panel of a finished language-model run: one before/after example at a time, the
// question over the base model's answer and the trained model's, filtered by type and language
// and paged with two buttons. The filters and the position are the view's own state; a change
// of the shown example cross-fades the question and the answers. Public API:
//   Ejemplos(ejemplos, compacto, padre), setEjemplos(ejemplos)
//   tipo(), idioma(), indice(); ponerTipo(clave), ponerIdioma(clave)   (each resets the position)
//   tipos(), idiomas(), filtrados(), mostrado(), textoPosicion()
//   mostrarAnterior(), mostrarSiguiente(), reiniciarIndice()
//   pestanasTipo(), pestanasIdioma() (null when hidden), botonAnterior(), botonSiguiente()
//   zonaPregunta(), zonasRespuesta()   where the shown example is drawn
//   fundido()                          0 → 1 while the new example fades in
//   Ejemplos::Respuesta{titulo, texto, destacada}: alto(ancho), pintar(painter, cuadro)

#include "design/Animacion.h"
#include "training/runs/ResultadosLenguaje.h"

#include <QWidget>

#include <optional>

class BotonTavro;
class PestanasGota;

class Ejemplos : public QWidget {
    Q_OBJECT
public:
    using Ejemplo = ResultadosLenguaje::Ejemplo;

    struct Respuesta {
        QString titulo;
        QString texto;
        bool destacada = false;

        qreal alto(qreal ancho) const;
        void pintar(QPainter& p, const QRectF& cuadro) const;
    };

    Ejemplos(const QList<Ejemplo>& ejemplos, bool compacto, QWidget* padre = nullptr);

    void setEjemplos(const QList<Ejemplo>& ejemplos);
    const QList<Ejemplo>& ejemplos() const { return ejemplos_; }
    bool compacto() const { return compacto_; }

    QString tipo() const { return tipo_; }
    QString idioma() const { return idioma_; }
    int indice() const { return indice_; }
    void ponerTipo(const QString& clave);
    void ponerIdioma(const QString& clave);

    QStringList tipos() const;
    QStringList idiomas() const;
    QList<Ejemplo> filtrados() const;
    std::optional<Ejemplo> mostrado() const;
    // "2 de 3"; empty when nothing is shown.
    QString textoPosicion() const;

    void mostrarAnterior();
    void mostrarSiguiente();
    void reiniciarIndice();

    PestanasGota* pestanasTipo() const { return pestanasTipo_; }
    PestanasGota* pestanasIdioma() const { return pestanasIdioma_; }
    BotonTavro* botonAnterior() const { return anterior_; }
    BotonTavro* botonSiguiente() const { return siguiente_; }

    QRectF zonaPregunta() const;
    QList<QRectF> zonasRespuesta() const;
    double fundido() const { return fundido_.valor(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct Disposicion {
        QRectF pregunta;
        qreal letra = 0;
        QList<QRectF> respuestas;
        qreal fin = 0;
    };

    void rehacerPestanas();
    void colocar();
    void alCambiarMostrado();
    qreal arribaContenido() const;
    Disposicion disponer(const Ejemplo& e, qreal ancho) const;
    void pintarEjemplo(QPainter& p, const Ejemplo& e, qreal opacidad) const;

    QList<Ejemplo> ejemplos_;
    bool compacto_;
    QString tipo_ = QStringLiteral("todos");
    QString idioma_ = QStringLiteral("todos");
    int indice_ = 0;

    QStringList clavesTipo_;
    QStringList clavesIdioma_;
    PestanasGota* pestanasTipo_ = nullptr;
    PestanasGota* pestanasIdioma_ = nullptr;
    BotonTavro* anterior_ = nullptr;
    BotonTavro* siguiente_ = nullptr;

    std::optional<qint64> idMostrado_;
    std::optional<Ejemplo> saliente_;
    Resorte fundido_{1};
};
