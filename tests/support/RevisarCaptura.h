#pragma once

#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "support/Capturas.h"

#include <QApplication>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Checks the pictures of a view in light and in dark (saved as capturarAmbos does, for a person
// to look at). Each of `elementos` must be shown, lie wholly inside the picture, have room for
// its whole text when its height follows its width, put ink (pixels unlike the window's
// background) inside its rectangle, and not look the same in both appearances. Returns what is
// wrong, one line each; empty when all holds.
inline QStringList revisarCaptura(QWidget* vista, const QString& nombre, const QList<QWidget*>& elementos)
{
    QStringList faltas;
    if (elementos.isEmpty())
        faltas << QStringLiteral("%1: nothing to check").arg(nombre);
    auto nombreDe = [](const QWidget* e) {
        return e->objectName().isEmpty() ? QString::fromLatin1(e->metaObject()->className()) : e->objectName();
    };
    QImage fotos[2];
    for (bool oscuro : {false, true}) {
        Apariencia::actual().forzar(oscuro);
        vista->update();
        QApplication::processEvents();
        fotos[oscuro] = QImage(capturar(vista, nombre)).convertToFormat(QImage::Format_ARGB32);
        const QColor fondo = fondoVentana().actual();
        const qreal escala = vista->devicePixelRatioF();
        for (const QWidget* e : elementos) {
            const QString quien = QStringLiteral("%1 (%2, %3)").arg(nombreDe(e), nombre, oscuro ? u"dark" : u"light");
            if (!e->isVisibleTo(vista)) {
                faltas << quien + QStringLiteral(": not shown");
                continue;
            }
            const QRect r(e->mapTo(vista, QPoint()), e->size());
            if (!vista->rect().contains(r))
                faltas << quien + QStringLiteral(": cut off by the picture's edge");
            if (e->hasHeightForWidth() && e->height() < e->heightForWidth(e->width()))
                faltas << quien + QStringLiteral(": %1 high for a text that needs %2").arg(e->height()).arg(e->heightForWidth(e->width()));
            const QRect px = QRect(QPointF(r.topLeft() * escala).toPoint(), QSizeF(r.size() * escala).toSize())
                                 .intersected(fotos[oscuro].rect());
            bool tinta = false;
            for (int y = px.top(); y <= px.bottom() && !tinta; ++y)
                for (int x = px.left(); x <= px.right() && !tinta; ++x) {
                    const QColor c = fotos[oscuro].pixelColor(x, y);
                    tinta = qAbs(c.red() - fondo.red()) + qAbs(c.green() - fondo.green()) + qAbs(c.blue() - fondo.blue()) > 48;
                }
            if (!tinta)
                faltas << quien + QStringLiteral(": no ink");
        }
    }
    Apariencia::actual().forzar(std::nullopt);
    vista->update();
    QApplication::processEvents();
    for (const QWidget* e : elementos) {
        const QRect r(e->mapTo(vista, QPoint()), e->size());
        const qreal escala = vista->devicePixelRatioF();
        const QRect px = QRect(QPointF(r.topLeft() * escala).toPoint(), QSizeF(r.size() * escala).toSize()).intersected(fotos[0].rect());
        if (!px.isEmpty() && fotos[0].copy(px) == fotos[1].copy(px))
            faltas << QStringLiteral("%1 (%2): the same in light and dark").arg(nombreDe(e), nombre);
    }
    return faltas;
}

// The widgets of kind `T` inside `vista` that are wholly in view: shown, inside the view and not
// clipped by a scrolled area around them.
template <typename T>
QList<QWidget*> enVista(QWidget* vista)
{
    QList<QWidget*> r;
    for (T* e : vista->findChildren<T*>()) {
        if (!e->isVisibleTo(vista) || e->width() <= 0 || e->height() <= 0)
            continue;
        if (!vista->rect().contains(QRect(e->mapTo(vista, QPoint()), e->size())))
            continue;
        if (vista->isVisible() && e->visibleRegion().boundingRect() != e->rect())
            continue;
        r << e;
    }
    return r;
}

// The texts of kind `T` (a widget with texto()) that say something and are wholly in view in
// both appearances.
template <typename T>
QList<QWidget*> textosEnVista(QWidget* vista)
{
    QList<QWidget*> vistos[2];
    for (bool oscuro : {false, true}) {
        Apariencia::actual().forzar(oscuro);
        vista->update();
        QApplication::processEvents();
        vistos[oscuro] = enVista<T>(vista);
    }
    Apariencia::actual().forzar(std::nullopt);
    QApplication::processEvents();
    QList<QWidget*> r;
    for (QWidget* e : vistos[0])
        if (vistos[1].contains(e) && !static_cast<T*>(e)->texto().trimmed().isEmpty())
            r << e;
    return r;
}

// Fails the running test with what revisarCaptura finds wrong.
inline void verificarCaptura(QWidget* vista, const QString& nombre, const QList<QWidget*>& elementos)
{
    const QStringList faltas = revisarCaptura(vista, nombre, elementos);
    QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'\n')));
}
