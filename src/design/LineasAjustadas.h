#pragma once

// As many lines of text as fit (one per 16 points), each fainter than the one above
// (−0.06 opacity per line, never below 0.35), trimmed and cut at the tail, in the desktop's
// monospaced face at 11 points. Public API:
//   LineasAjustadas(lineas, color, padre), setLineas, lineas()
//   LineasAjustadas::cuantasCaben(alto), LineasAjustadas::opacidadLinea(i)

#include "design/ColorDinamico.h"

#include <QStringList>
#include <QWidget>

class LineasAjustadas : public QWidget {
    Q_OBJECT
public:
    LineasAjustadas(const QStringList& lineas, const ColorDinamico& color, QWidget* padre = nullptr);

    void setLineas(const QStringList& lineas);
    const QStringList& lineas() const { return lineas_; }

    static int cuantasCaben(qreal alto);
    static qreal opacidadLinea(int i);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStringList lineas_;
    ColorDinamico color_;
};
