#pragma once

#include "design/Animacion.h"
#include "training/cards/Mazo.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

class BotonNoSe;
class ColumnaRespuestas;
class ContadoresEntrenar;
class ContenidoPregunta;
class ListaOpciones;
class MarcaGrabada;
class Sensaciones;

// One round of answering: the deck's first card with its answers, taken by click or key (↑ for
// "No sé", Return or → for the model's answer, a digit for that answer). An answer that comes
// inside the deck's window is held back and sent when it ends, if the same card is still first.
// With no card: the engraved mark, with a caption when the deck is empty or offline.
class Ronda : public QWidget {
    Q_OBJECT
public:
    // `sensaciones` null: the system's.
    Ronda(Mazo* mazo, bool compacto, bool ancha, bool conContadores, Sensaciones* sensaciones = nullptr, QWidget* padre = nullptr);

    bool compacto() const { return compacto_; }
    bool ancha() const { return ancha_; }
    int votos() const { return votos_; }
    // The caption of the empty state for a deck state (none: no caption).
    static std::optional<QString> leyendaVacia(Mazo::Estado estado);

    void elegir(const API::Respuesta& respuesta);
    void noSe();

    ContadoresEntrenar* contadores() const { return contadores_; }
    ContenidoPregunta* contenido() const { return contenido_; }
    ColumnaRespuestas* columna() const { return columna_; }
    ListaOpciones* lista() const { return lista_; }
    BotonNoSe* botonNoSe() const { return nose_; }
    MarcaGrabada* marca() const { return marca_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !ancha_; }
    int heightForWidth(int ancho) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void alCambiarMazo();
    void construir();
    void colocar();
    void esperarYVotar(Mazo::Veredicto v, std::optional<API::Respuesta> r);
    void votar(Mazo::Veredicto v, std::optional<API::Respuesta> r);
    qreal espacio() const { return compacto_ ? 12 : 18; }
    int arribaTarjeta() const;

    QPointer<Mazo> mazo_;
    Sensaciones* sensaciones_;
    bool compacto_;
    bool ancha_;
    int votos_ = 0;
    std::optional<qint64> idMostrada_;
    std::optional<QString> leyendaMostrada_;
    bool hayVacio_ = false;
    ContadoresEntrenar* contadores_ = nullptr;
    ContenidoPregunta* contenido_ = nullptr;
    ColumnaRespuestas* columna_ = nullptr;
    ListaOpciones* lista_ = nullptr;
    BotonNoSe* nose_ = nullptr;
    MarcaGrabada* marca_ = nullptr;
    // The card that leaves, as a picture, and the fade of the one that comes.
    QPixmap saliente_;
    QPoint origenSaliente_;
    // The change of card: an ease-out under reduced motion, else a spring.
    ValorSuave suave_;
    Resorte resorte_;
    bool conResorte_ = false;
    qreal transicion() const { return conResorte_ ? resorte_.valor() : suave_.valor(); }
    void seguirTransicion();
    bool conDesplazamiento_ = true;
};
