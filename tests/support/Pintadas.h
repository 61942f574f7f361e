#pragma once

#include <QApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

// Every paint a widget and the widgets inside it receive (their own pictures taken by a veil
// included), gathered as one region in the widget's coordinates.
class Pintadas : public QObject {
public:
    explicit Pintadas(QWidget* raiz) : raiz_(raiz) { qApp->installEventFilter(this); }
    ~Pintadas() override { qApp->removeEventFilter(this); }

    int veces() const { return veces_; }
    const QRegion& zona() const { return zona_; }
    void borrar()
    {
        veces_ = 0;
        zona_ = QRegion();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || !raiz_ || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (w != raiz_ && !raiz_->isAncestorOf(w))
            return false;
        ++veces_;
        zona_ += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(raiz_.data(), QPoint(0, 0)));
        return false;
    }

private:
    QPointer<QWidget> raiz_;
    int veces_ = 0;
    QRegion zona_;
};

// What a top-level widget's window shows now, frame after frame of partial repaints, against a
// fresh paint of all of it: nothing left behind where something moved.
inline bool pantallaComoRecienPintada(QWidget* ventana)
{
    const QImage pantalla = ventana->screen()->grabWindow(ventana->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresca = ventana->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return pantalla == fresca;
}
