#include "training/runs/FotoProyecto.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "platform/Preferencias.h"
#include "training/runs/Entreno.h"
#include "training/runs/MenuEntreno.h"

#include <QImage>
#include <QPainter>
#include <cstdlib>

void fotografiarProyecto()
{
    Preferencias& ajustes = Preferencias::compartidas();
    if (!ajustes.contiene(QStringLiteral("probarProyecto")) || !ajustes.contiene(QStringLiteral("foto")))
        return;
    QString carpeta = ajustes.texto(QStringLiteral("probarProyecto"));
    if (!carpeta.endsWith(u'/'))
        carpeta += u'/';
    Entreno entreno{Proyecto(QUrl::fromLocalFile(carpeta))};
    entreno.refrescar();
    MenuEntreno menu(&entreno, nullptr, {});

    // The run's name and state on the window background.
    QImage imagen(720, 240, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(fondoVentana().actual());
    QPainter p(&imagen);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(tintaPrincipal().actual());
    p.setFont(lexend(26, QFont::DemiBold));
    p.drawText(QRectF(32, 40, 656, 50), Qt::AlignLeft | Qt::AlignVCenter, entreno.proyecto().nombre);
    p.setPen(tintaSecundaria().actual());
    p.setFont(lexend(18));
    p.drawText(QRectF(32, 100, 656, 40), Qt::AlignLeft | Qt::AlignVCenter,
               menu.lineaEstado().value_or(QStringLiteral("Esperando entrenamiento")));
    if (entreno.progreso())
        p.drawText(QRectF(32, 150, 656, 40), Qt::AlignLeft | Qt::AlignVCenter, entreno.progreso()->detalle);
    p.end();
    imagen.save(ajustes.texto(QStringLiteral("foto")), "PNG");
    std::exit(0);
}
