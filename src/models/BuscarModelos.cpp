/*
 * Matches models and runs against a typed search, ignoring case and accents. Search and texts go
 * through the same folding, then each search word must appear somewhere in the joined texts, in
 * any order. Runs are folded as they are tested, while IndiceModelos folds a model list once so
 * that each later search just scans ready strings.
 */
#include "models/BuscarModelos.h"

#include "settings/base/Fechas.h"
#include "training/runs/NombreModelo.h"

#include <QHash>
#include <QRegularExpression>

QString plegarBusqueda(const QString& texto)
{
    // Plain ASCII needs no decomposition: most names and dates take this road.
    bool ascii = true;
    for (QChar c : texto)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return texto.toLower();
    // Decomposing splits an accented letter into its base and a mark, and the marks are then
    // dropped: "Ñandú" becomes "nandu".
    const QString descompuesto = texto.normalized(QString::NormalizationForm_D);
    QString sinMarcas;
    sinMarcas.reserve(descompuesto.size());
    for (QChar c : descompuesto)
        if (!c.isMark())
            sinMarcas.append(c);
    return sinMarcas.toCaseFolded();
}

QStringList palabrasBusqueda(const QString& busqueda)
{
    static const QRegularExpression blancos(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Skipping empty parts makes a blank search give no words, which matches everything; "  Ana
    // v2 " gives "ana" and "v2".
    return plegarBusqueda(busqueda).split(blancos, Qt::SkipEmptyParts);
}

namespace {

QString unir(const QList<std::optional<QString>>& textos)
{
    QStringList presentes;
    for (const auto& t : textos)
        if (t)
            presentes << *t;
    // The space keeps a word from matching across two texts: "ab" and "cd" do not match "bc", as
    // search words hold no blanks.
    return presentes.join(u' ');
}

bool contieneTodas(const QString& texto, const QStringList& palabras)
{
    for (const QString& p : palabras)
        if (!texto.contains(p))
            return false;
    return true;
}

} // namespace

bool coincide(const QStringList& palabras, const QList<std::optional<QString>>& textos)
{
    return palabras.isEmpty() || contieneTodas(plegarBusqueda(unir(textos)), palabras);
}

bool coincide(const QString& busqueda, const QList<std::optional<QString>>& textos)
{
    return coincide(palabrasBusqueda(busqueda), textos);
}

QList<std::optional<QString>> textosModelo(const API::Modelo& m)
{
    // IndiceModelos builds its strings from these same texts in the same order; a change here has
    // to be made there too, or the two searches will disagree.
    return {formatearNombreModelo(m.name),
            m.name,
            m.version,
            m.born,
            m.born ? std::optional<QString>(formatearDia(*m.born)) : std::nullopt,
            m.owner ? m.owner->username : std::nullopt,
            m.owner ? m.owner->name : std::nullopt,
            m.inUse ? std::optional<QString>(QStringLiteral("en uso")) : std::nullopt};
}

QList<std::optional<QString>> textosCorrida(const API::Corrida& c)
{
    return {formatearNombreModelo(c.name), c.name};
}

bool corridaViva(const API::Corrida& c)
{
    // The phase word as the service sent it.
    return c.live || (c.phase && *c.phase != u"listo" && *c.phase != u"error");
}

QList<API::Corrida> corridasVivas(const QList<API::Corrida>& corridas, const QString& busqueda)
{
    const QStringList palabras = palabrasBusqueda(busqueda);
    QList<API::Corrida> vivas;
    for (const API::Corrida& c : corridas)
        if (corridaViva(c) && coincide(palabras, textosCorrida(c)))
            vivas.append(c);
    return vivas;
}

IndiceModelos::IndiceModelos(const QList<API::Modelo>& modelos)
{
    // Owners, versions and days repeat across a library: each is written out and folded once.
    // Folding piece by piece gives the same text as folding the joined whole.
    QHash<QString, QString> dias;
    QHash<QString, QString> plegados;
    // The reference points into the hash, where a later insert may move entries, so each result is
    // copied into piezas before the next call.
    const auto plegado = [&](const QString& t) -> const QString& {
        auto it = plegados.constFind(t);
        if (it == plegados.constEnd())
            it = plegados.insert(t, plegarBusqueda(t));
        return *it;
    };
    textos_.reserve(modelos.size());
    for (const API::Modelo& m : modelos) {
        QStringList piezas{plegarBusqueda(formatearNombreModelo(m.name)), plegarBusqueda(m.name)};
        if (m.version)
            piezas << plegado(*m.version);
        if (m.born) {
            // Keyed by the raw date, with the formatted day already folded as the value.
            auto it = dias.constFind(*m.born);
            if (it == dias.constEnd())
                it = dias.insert(*m.born, plegarBusqueda(formatearDia(*m.born)));
            piezas << plegado(*m.born) << *it;
        }
        if (m.owner && m.owner->username)
            piezas << plegado(*m.owner->username);
        if (m.owner && m.owner->name)
            piezas << plegado(*m.owner->name);
        if (m.inUse)
            piezas << QStringLiteral("en uso");
        textos_ << piezas.join(u' ');
    }
}

QList<int> IndiceModelos::filtrar(const QString& busqueda) const
{
    const QStringList palabras = palabrasBusqueda(busqueda);
    QList<int> indices;
    indices.reserve(textos_.size());
    // Each index is a position in the list given to the constructor, so it holds while the caller
    // keeps that list in the same order. A blank search returns them all.
    for (int i = 0; i < textos_.size(); ++i)
        if (contieneTodas(textos_[i], palabras))
            indices.append(i);
    return indices;
}
