/*
 * Decides what a request in plain words asks for. The text goes through the optional translator
 * and BuscarGaleria::plegar, then is searched for video words and after them image words. Anything
 * else that is not empty becomes a presentation, with its topic cut from the original text.
 */
#include "creations/LeerIdea.h"

#include "creations/BuscarGaleria.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

// Words in both lists must be spelled as plegar leaves them, since they are compared with its
// result.
const QStringList& palabrasVideo()
{
    static const QStringList lista{QStringLiteral("video"), QStringLiteral("clip"), QStringLiteral("pelicula"),
                                   QStringLiteral("grabacion")};
    return lista;
}

const QStringList& palabrasImagen()
{
    static const QStringList lista{QStringLiteral("imagen"), QStringLiteral("foto"), QStringLiteral("picture"),
                                   QStringLiteral("photo"), QStringLiteral("image")};
    return lista;
}

bool contieneAlguna(const QString& texto, const QStringList& palabras)
{
    // Matches inside words too, so "videos" counts as "video".
    for (const QString& p : palabras)
        if (texto.contains(p))
            return true;
    return false;
}

} // namespace

LeerIdea LeerIdea::leer(const QString& idea, const Traducir& traducir)
{
    const QString traducido = traducir ? traducir(idea) : idea;
    const QString normal = BuscarGaleria::plegar(traducido);
    if (normal.isEmpty())
        return {};
    // Video wins when both kinds appear: "video con una foto" gives elegirVideo.
    if (contieneAlguna(normal, palabrasVideo()))
        return {Accion::elegirVideo, std::nullopt};
    if (contieneAlguna(normal, palabrasImagen()))
        return {Accion::elegirImagen, std::nullopt};
    return {Accion::presentacion, temaDe(idea)};
}

std::optional<QString> LeerIdea::temaDe(const QString& idea)
{
    // "Una presentación sobre gatos" matches up to "gatos" and yields "Gatos". Without a linking
    // word, as in "charla", nothing is removed and the topic is "Charla".
    static const QRegularExpression patron(
        QStringLiteral("^(una?\\s+)?(presentaci[oó]n|charla|diapositivas)\\s+(sobre|de|para)\\s+"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString resto = idea;
    const QRegularExpressionMatch m = patron.match(idea);
    if (m.hasMatch())
        resto = idea.mid(m.capturedEnd());
    if (resto.isEmpty())
        return std::nullopt;
    // The first user-perceived character, whole.
    QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, resto);
    const qsizetype primero = limites.toNextBoundary();
    // Takes at least one code unit even if no boundary is found.
    const qsizetype corte = primero > 0 ? primero : 1;
    return resto.left(corte).toUpper() + resto.mid(corte);
}

bool LeerIdea::puedeCrear(const QString& idea)
{
    for (const QChar c : idea)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    return false;
}
