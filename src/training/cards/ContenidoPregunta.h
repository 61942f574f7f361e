#pragma once

#include "design/Animacion.h"
#include "training/cards/Tarjeta.h"

#include <QList>
#include <QTextLayout>
#include <QWidget>

#include <memory>

// A card's situation over its question. Scrolling (`desplazable`) it takes the height its lines
// need; otherwise the situation takes the largest size of its ladder that fits the height it is
// given. Both type themselves in when first shown.
class ContenidoPregunta : public QWidget {
    Q_OBJECT
public:
    ContenidoPregunta(const API::Tarjeta& t, bool compacto, bool grande, bool desplazable, QWidget* padre = nullptr);

    // The situation sizes tried, largest first.
    static QList<qreal> escalera(bool compacto, bool grande);
    // The question's size before any shrinking.
    static qreal tamanoPregunta(bool compacto, bool grande, bool desplazable);
    // The situation's size and the block's height for a width and an offered height.
    struct Medida {
        qreal situacion = 0;
        qreal pregunta = 0;
        qreal alto = 0;
    };
    Medida medir(qreal ancho, qreal altoOfrecido) const;
    // As laid out now.
    Medida medida() const { return medida_; }
    // The situation's text as shown (lines joined with line breaks).
    QString textoSituacion() const;
    const API::Tarjeta& tarjeta() const { return t_; }

    // Sits vertically centred in a taller frame (the wide round), rather than at its top.
    void ponerCentrada(bool centrada);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Only scrolling does its height follow its width; otherwise it fits the height it gets.
    bool hasHeightForWidth() const override { return desplazable_; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    struct Capas {
        QList<std::shared_ptr<QTextLayout>> situacion; // one per line (one for a text)
        std::shared_ptr<QTextLayout> pregunta;
        qreal altoSituacion = 0;
        qreal altoPregunta = 0;
    };
    Capas maquetar(qreal ancho, qreal situacion, qreal pregunta) const;
    qreal espacio() const { return compacto_ ? 14 : 20; }
    qreal anchoDeReferencia() const;
    qreal separacionSituacion(qreal s) const;

    API::Tarjeta t_;
    bool compacto_;
    bool grande_;
    bool desplazable_;
    Medida medida_;
    Capas capas_;
    ValorSuave revelaSituacion_;
    ValorSuave revelaPregunta_;
    bool empezada_ = false;
    bool centrada_ = false;
};
