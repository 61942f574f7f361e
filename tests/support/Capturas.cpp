#include "support/Capturas.h"

#include "design/Tokens.h"
#include "platform/Apariencia.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

QString capturar(QWidget* vista, const QString& nombre)
{
    // Qt draws a child with a graphics effect at twice its offset when a view is rendered into a
    // picture (as here and in every veil): such a picture would not show what the screen does.
    const QList<QWidget*> hijos = vista->findChildren<QWidget*>();
    for (QWidget* h : hijos)
        if (h->graphicsEffect() && h->isVisibleTo(vista))
            QTest::qFail(qPrintable(QStringLiteral("«%1» lleva un efecto gráfico: la captura no mostraría lo que se ve")
                                        .arg(h->metaObject()->className())),
                         __FILE__, __LINE__);
    QDir().mkpath(QStringLiteral(TAVRO_CAPTURAS));
    const QString ruta = QStringLiteral(TAVRO_CAPTURAS "/%1-%2.png")
                             .arg(nombre, Apariencia::actual().oscuro() ? QStringLiteral("oscuro") : QStringLiteral("claro"));
    // On the window's own background, as the app shows it: a grab alone would put the light
    // default palette behind every transparent view, dark look or not.
    const qreal escala = vista->devicePixelRatioF();
    QPixmap lienzo(vista->size() * escala);
    lienzo.setDevicePixelRatio(escala);
    lienzo.fill(fondoVentana().actual());
    vista->render(&lienzo, QPoint(), QRegion(), QWidget::DrawChildren);
    lienzo.save(ruta);
    return ruta;
}

void capturarAmbos(QWidget* vista, const QString& nombre)
{
    for (bool oscuro : {false, true}) {
        Apariencia::actual().forzar(oscuro);
        vista->update();
        QApplication::processEvents();
        capturar(vista, nombre);
    }
    Apariencia::actual().forzar(std::nullopt);
}
