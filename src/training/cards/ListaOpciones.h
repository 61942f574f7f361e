#pragma once

#include "training/cards/Tarjeta.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class BotonFila;

// A card's answers as a grid of raised buttons: one column for up to six answers (or when it
// scrolls), else two; numbered 1 to 9 for the digit keys; the model's answer marked. Without
// `desplazable` the buttons take the tallest height of a ladder at which the grid fits the height
// offered. In demonstration mode (the welcome) nothing enters and all but `resaltada` are dimmed;
// `late` (0…1) swells `resaltada` by up to 4 %, drawn whole: in that mode the list reaches out
// around the place its layout gives it by the room the swell needs.
class ListaOpciones : public QWidget {
    Q_OBJECT
public:
    ListaOpciones(const API::Tarjeta& t, bool compacto, bool numeros, bool desplazable, bool demo,
                  std::optional<API::Respuesta> resaltada, std::function<void(const API::Respuesta&)> elegir, QWidget* padre = nullptr);

    void ponerResaltada(std::optional<API::Respuesta> resaltada);
    std::optional<API::Respuesta> resaltada() const { return resaltada_; }
    void ponerLate(double late);

    // The grid's columns for n answers.
    static int columnas(int n, bool desplazable);
    // The button heights tried, tallest first.
    static QList<qreal> alturas(bool compacto, bool desplazable);
    // The grid's full height for n answers at button height h.
    static qreal altoGrilla(int n, bool desplazable, qreal h);
    // What an answer reads: its name, or yes and no in the card's language.
    static QString etiqueta(const API::Respuesta& r, const QString& lang);

    // Picks the button height for the height offered (no effect when scrolling).
    void ofrecerAlto(qreal alto);
    qreal altoBoton() const { return alto_; }
    const QList<BotonFila*>& botones() const { return botones_; }
    // The answer's opacity and scale as drawn now.
    qreal opacidad(int i) const;
    qreal escala(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The room around the grid the swell may take (none outside demonstration mode).
    QMargins holgura() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;

private:
    BotonFila* crearBoton(int i, bool entrada);
    void colocar();
    void aplicarOpacidades();
    void ajustarHolgura();
    void fijarAlto();

    API::Tarjeta t_;
    bool compacto_;
    bool numeros_;
    bool desplazable_;
    bool demo_;
    std::optional<API::Respuesta> resaltada_;
    double late_ = 0;
    qreal alto_;
    QList<BotonFila*> botones_;
    std::function<void(const API::Respuesta&)> elegir_;
    // The place the layout gave, and the one taken with the room around it.
    QRect lugar_;
    QRect conHolgura_;
    bool ajustando_ = false;
};
