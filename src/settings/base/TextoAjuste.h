#pragma once

// A text of the settings, always plain: one font and one colour token, wrapped onto as many
// lines as allowed, the last one cut; optionally shrunk (down to a fraction of its size) before
// it is cut, and never wider than a given width. Public API:
//   TextoAjuste(texto, fuente, color, padre), setTexto, texto(), setColor
//   setLineas(n)        at most n lines (0: as many as it needs)
//   setCorte(modo)      where a cut line loses its text (Qt::ElideRight by default, ElideMiddle…)
//   setEncoger(f)       shrink to at most f of the size before cutting (1: never shrink)
//   setAnchoMaximo(w)   the text takes at most w points of width
//   setDerecha(b)       lines flush with the trailing edge
//   setCentrado(b)      lines centred in the width
//   lineas(ancho)       the lines as they are drawn at that width; fuenteA(ancho) the font used

#include "design/ColorDinamico.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <optional>

class TextoAjuste : public QWidget {
    Q_OBJECT
public:
    TextoAjuste(const QString& texto, const QFont& fuente, const ColorDinamico& color, QWidget* padre = nullptr);

    QString texto() const { return texto_; }
    void setTexto(const QString& texto);
    void setColor(const ColorDinamico& color);
    void setLineas(int lineas);
    void setCorte(Qt::TextElideMode corte);
    void setEncoger(qreal minimo);
    void setAnchoMaximo(qreal ancho);
    void setDerecha(bool derecha) { alignmentDerecha_ = derecha; update(); }
    void setCentrado(bool centrado) { centrado_ = centrado; update(); }

    QStringList lineas(qreal ancho) const;
    QFont fuenteA(qreal ancho) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStringList partir(const QString& texto, const QFont& fuente, qreal ancho) const;
    QStringList cortar(const QFont& fuente, qreal ancho) const;
    qreal anchoUtil(qreal ancho) const;

    QString texto_;
    QFont fuente_;
    ColorDinamico color_;
    int lineasMax_ = 0;
    Qt::TextElideMode corte_ = Qt::ElideRight;
    qreal encoger_ = 1;
    std::optional<qreal> anchoMax_;
    bool alignmentDerecha_ = false;
    bool centrado_ = false;
};
