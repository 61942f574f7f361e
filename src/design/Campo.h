#pragma once

// A labelled field frame around an input the caller owns (usually a QLineEdit or QTextEdit).
// The caller tracks focus and passes it as `enfocado`: the border turns brand blue and a
// 6-point halo fades in (0.15 s). Public API:
//   Campo(etiqueta, contenido, padre)      etiqueta: optional caption above the box
//   setEtiqueta, setEnfocado(bool), enfocado(), setAlto(optional<qreal>) (fixed box height)
//   contenido()                            the wrapped widget (reparented into the field)
//   caja()                                 the box's rectangle in the widget
//   setMedidas(Medidas)                    the box's least height, corner radius and the
//                                          content's font (the defaults are the account forms')
// The field keeps 3 points around the box for the halo. A QLineEdit/QTextEdit/QPlainTextEdit
// content gets the field's font, no frame, a clear background and text colours from the tokens.

#include "design/Animacion.h"

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <optional>

class Campo : public QWidget {
    Q_OBJECT
public:
    struct Medidas {
        qreal altoMinimo = 44;
        qreal radio = 18;
        qreal letra = 15;
    };

    Campo(std::optional<QString> etiqueta, QWidget* contenido, QWidget* padre = nullptr);

    void setEtiqueta(std::optional<QString> etiqueta);
    void setEnfocado(bool enfocado);
    bool enfocado() const { return enfocado_; }
    void setAlto(std::optional<qreal> alto);
    void setMedidas(const Medidas& medidas);
    // A font of the content's own (a code field's monospace), kept through theme changes.
    void setFuenteContenido(std::optional<QFont> fuente);
    QWidget* contenido() const { return contenido_; }
    QRectF caja() const;
    // Halo strength now, 0…1 (follows `enfocado` with its ease-out).
    qreal foco() const { return foco_.valor(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal halo = 3;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* e) override;

private:
    void colocar();
    void vestirContenido();
    qreal altoEtiqueta() const;
    qreal altoCaja() const;
    qreal altoContenido() const;

    std::optional<QString> etiqueta_;
    QPointer<QWidget> contenido_;
    bool enfocado_ = false;
    std::optional<qreal> alto_;
    Medidas medidas_;
    std::optional<QFont> fuenteContenido_;
    ValorSuave foco_;
};
