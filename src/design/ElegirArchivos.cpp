/*
 * Asks the user for files through a modal dialog, or passes the request to a replacement function
 * when one is set. The kinds in the request become name filters, built from the MIME database's
 * patterns, while an icon provider supplies the text of the type column. The replacement is
 * process-wide state, so it stays in force for every caller until another one is set.
 */
#include "design/ElegirArchivos.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// Built on first use, so it can be set from any point of start-up; an empty function means the
// dialog is used.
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

// The dialog's type column in the console's Spanish: the system's own names follow the desktop's
// language, English on a desktop without one. Asked from the dialog's file reader thread.
class TiposEnEspanol final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override { return describirTipoArchivo(info); }
};

} // namespace

QString describirTipoArchivo(const QFileInfo& info)
{
    if (info.isDir())
        return QStringLiteral("Carpeta");
    const QString nombre = QMimeDatabase().mimeTypeForFile(info).name();
    const QString extension = info.suffix().toUpper();
    // The class comes from the MIME type and the suffix is only appended: "foto.jpeg" detected as
    // an image gives "Imagen JPEG", and without a suffix just "Imagen".
    const auto con = [&](const QString& clase) { return extension.isEmpty() ? clase : clase + u' ' + extension; };
    if (nombre.startsWith(u"image/"))
        return con(QStringLiteral("Imagen"));
    if (nombre.startsWith(u"video/"))
        return con(QStringLiteral("Vídeo"));
    if (nombre.startsWith(u"audio/"))
        return con(QStringLiteral("Sonido"));
    if (nombre.startsWith(u"text/"))
        return con(QStringLiteral("Texto"));
    return con(QStringLiteral("Archivo"));
}

QStringList patronesDe(TipoArchivo tipo)
{
    const QString prefijo = prefijoDe(tipo);
    QStringList patrones;
    const QMimeDatabase tipos;
    for (const QMimeType& t : tipos.allMimeTypes())
        if (t.name().startsWith(prefijo))
            patrones.append(t.globPatterns());
    // Several MIME types can share a pattern. Sorting then makes the list independent of the
    // database's order.
    patrones.removeDuplicates();
    patrones.sort();
    return patrones;
}

void ponerElector(ElectorArchivos elector) { electorActual() = std::move(elector); }

QStringList elegirArchivos(const PedidoArchivos& pedido, QWidget* padre)
{
    if (electorActual())
        return electorActual()(pedido);

    // Declared before the dialog so that it is destroyed after it: the dialog keeps only a pointer
    // and does not own the provider.
    TiposEnEspanol tipos;
    QFileDialog dialogo(padre, pedido.mensaje);
    dialogo.setIconProvider(&tipos);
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
