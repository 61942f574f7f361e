/*
 * Turns a folder or a show.json path into a decoded, normalised Show, and later resolves the paths
 * that show names. Loading reports its failures as ErrorShow, whereas chart points are read
 * leniently: an unreadable file or a bad line yields fewer points or none, not an error.
 */
#include "presentations/document/Paquete.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

Paquete Paquete::cargar(const QString& ruta)
{
    const QFileInfo dado(ruta);
    const QString json = dado.isDir() ? QDir(ruta).filePath(QStringLiteral("show.json")) : ruta;
    // show.json is small; a gigabyte of it is not a presentation.
    const auto bytes = leerArchivoRegular(json, qint64(256) * 1024 * 1024);
    // cleanPath drops a trailing slash, without which fileName() would be empty and the message
    // would name no folder.
    if (!bytes) {
        throw ErrorShow(QStringLiteral("No encuentro %1 en %2.")
                            .arg(QFileInfo(json).fileName(), QFileInfo(QDir::cleanPath(ruta)).fileName()));
    }
    Show show;
    try {
        show = decodificarShow(*bytes);
    } catch (const FallaShow& falla) {
        throw ErrorShow(describirErrorShow(falla));
    } catch (const std::exception& e) {
        throw ErrorShow(QStringLiteral("show.json no es JSON válido: ") + QString::fromUtf8(e.what()));
    }
    // Must follow decoding: it moves or adds slides, so positions in `show` can differ from those
    // in the file.
    show.normalizar();
    Paquete p;
    p.json = QFileInfo(json).absoluteFilePath();
    p.carpeta = QFileInfo(p.json).absolutePath();
    p.show = std::move(show);
    return p;
}

QString Paquete::resolverRuta(const QString& ruta) const
{
    if (ruta.startsWith(QLatin1Char('~')))
        return QDir::homePath() + ruta.mid(1);
    if (ruta.startsWith(QLatin1Char('/')))
        return ruta;
    return carpeta + QLatin1Char('/') + ruta;
}

QList<Punto> Paquete::leerPuntos(const std::optional<Datos>& datos) const
{
    if (!datos)
        return {};
    if (const auto* puntos = std::get_if<QList<Punto>>(&*datos))
        return *puntos;
    const auto bytes = leerArchivoRegular(resolverRuta(std::get<QString>(*datos)), maximoCSV);
    if (!bytes)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(*bytes);
    // One invalid UTF-8 sequence discards the whole file.
    if (utf8.hasError())
        return {};
    static const QRegularExpression saltos(QStringLiteral("\r\n|[\n\r\v\f\u0085\u2028\u2029]"));
    QList<Punto> salida;
    // Lines that do not parse are skipped, so a header such as "mes,ventas" disappears.
    for (const QString& linea : texto.split(saltos, Qt::SkipEmptyParts)) {
        if (auto p = Punto::leerLineaCSV(linea))
            salida.append(*p);
    }
    return salida;
}
