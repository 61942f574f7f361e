#include "design/ElegirArchivos.h"

#include <QFileDialog>
#include <QMimeDatabase>

namespace {

ElectorArchivos& electorActual()
{
    static ElectorArchivos elector;
    return elector;
}

QString prefijoDe(TipoArchivo tipo)
{
    switch (tipo) {
    case TipoArchivo::imagen: return QStringLiteral("image/");
    case TipoArchivo::audio: return QStringLiteral("audio/");
    case TipoArchivo::video: return QStringLiteral("video/");
    }
    return {};
}

QString nombreDe(TipoArchivo tipo)
{
    switch (tipo) {
    case TipoArchivo::imagen: return QStringLiteral("Imágenes");
    case TipoArchivo::audio: return QStringLiteral("Sonido");
    case TipoArchivo::video: return QStringLiteral("Vídeos");
    }
    return {};
}

} // namespace

QStringList patronesDe(TipoArchivo tipo)
{
    const QString prefijo = prefijoDe(tipo);
    QStringList patrones;
    const QMimeDatabase tipos;
    for (const QMimeType& t : tipos.allMimeTypes())
        if (t.name().startsWith(prefijo))
            patrones.append(t.globPatterns());
    patrones.removeDuplicates();
    patrones.sort();
    return patrones;
}

void ponerElector(ElectorArchivos elector) { electorActual() = std::move(elector); }

QStringList elegirArchivos(const PedidoArchivos& pedido, QWidget* padre)
{
    if (electorActual())
        return electorActual()(pedido);

    QFileDialog dialogo(padre, pedido.mensaje);
    dialogo.setFileMode(pedido.varios ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!pedido.tipos.isEmpty()) {
        QStringList nombres;
        QStringList todos;
        for (TipoArchivo tipo : pedido.tipos) {
            const QStringList patrones = patronesDe(tipo);
            todos.append(patrones);
            nombres.append(QStringLiteral("%1 (%2)").arg(nombreDe(tipo), patrones.join(QLatin1Char(' '))));
        }
        // With several kinds, the first filter offers them all at once.
        if (pedido.tipos.size() > 1)
            nombres.prepend(QStringLiteral("Todos (%1)").arg(todos.join(QLatin1Char(' '))));
        dialogo.setNameFilters(nombres);
    }
    if (dialogo.exec() != QDialog::Accepted)
        return {};
    return dialogo.selectedFiles();
}
