#pragma once

// As many lines of text as fit (one per 16 points), each fainter than the one above
// (−0.06 opacity per line, never below 0.35), trimmed and cut at the tail, in the desktop's
// monospaced face at 11 points. Lines can be selected with the mouse (or all with Ctrl+A)
// and copied with Ctrl+C or the context menu. Public API:
//   LineasAjustadas(lineas, color, padre), setLineas, lineas()
//   LineasAjustadas::cuantasCaben(alto), LineasAjustadas::opacidadLinea(i)
//   textoSeleccionado()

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

    QString textoSeleccionado() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    int lineaEn(qreal y) const;
    int visibles() const;
    void copiar() const;

    int ancla_ = -1;
    int extremo_ = -1;
    QStringList lineas_;
    ColorDinamico color_;
};
