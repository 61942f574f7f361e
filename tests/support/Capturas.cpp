#include "support/Capturas.h"

#include "platform/Apariencia.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

QString capturar(QWidget* vista, const QString& nombre)
{
    QDir().mkpath(QStringLiteral(TAVRO_CAPTURAS));
    const QString ruta = QStringLiteral(TAVRO_CAPTURAS "/%1-%2.png")
                             .arg(nombre, Apariencia::actual().oscuro() ? QStringLiteral("oscuro") : QStringLiteral("claro"));
    vista->grab().save(ruta);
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
