#pragma once

#include "training/cards/Tarjeta.h"

#include <QWidget>
#include <functional>
#include <optional>

// A card's options as rows; `resaltada` is drawn as chosen, and `late` (0…1) makes the chosen
// row pulse. In demonstration mode choosing does nothing.
class ListaOpciones : public QWidget {
    Q_OBJECT
public:
    ListaOpciones(const API::Tarjeta& t, bool compacto, bool numeros, bool desplazable, bool demo,
                  std::optional<API::Respuesta> resaltada, std::function<void(const API::Respuesta&)> elegir, QWidget* padre = nullptr);

    void ponerResaltada(std::optional<API::Respuesta> resaltada);
    std::optional<API::Respuesta> resaltada() const { return resaltada_; }
    void ponerLate(double late);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QRectF fila(int i) const;
    // What an answer reads: its name, or yes and no in the card's language.
    static QString etiqueta(const API::Respuesta& r, const QString& lang);

    API::Tarjeta t_;
    bool compacto_;
    bool numeros_;
    bool demo_;
    std::optional<API::Respuesta> resaltada_;
    double late_ = 0;
    std::function<void(const API::Respuesta&)> elegir_;
};
