/*
 * Turns a brand's hex texts into the colours slides draw with. `construirTema` reads the five
 * brand colours strictly, each with a fallback, takes the in-between shades from `derivarTonos` by
 * key, and assigns both to one of three looks. The shades come from a fixed table for the default
 * brand and from linear mixing for other brands. Two independent text helpers, for numbers and for
 * highlighted terms, close the code.
 */
#include "presentations/slides/Tema.h"

#include "design/Tokens.h"

#include <QLocale>

#include <algorithm>

namespace {

bool esHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// An unsigned 32-bit base-16 number as the standard integer reader takes it: one optional sign
// ("+", or "-" for zero only), then hex digits only, no overflow.
std::optional<quint32> leerHex32(QStringView texto)
{
    bool negativo = false;
    if (!texto.isEmpty() && (texto.front() == u'+' || texto.front() == u'-')) {
        negativo = texto.front() == u'-';
        texto = texto.mid(1);
    }
    if (texto.isEmpty())
        return std::nullopt;
    // Wider than the result, so one more digit cannot wrap before the limit is checked.
    quint64 valor = 0;
    for (QChar c : texto) {
        if (!esHex(c))
            return std::nullopt;
        valor = valor * 16 + quint64(QString(c).toUInt(nullptr, 16));
        if (valor > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // "-0" reads as zero, "-1" as nothing.
    if (negativo && valor != 0)
        return std::nullopt;
    return quint32(valor);
}

QColor deComponentes(const std::array<double, 3>& c)
{
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]));
}

// One derived shade: its key, the fixed value for the default brand, and the recipe for other
// brands.
struct Mezcla {
    const char* clave;
    const char* porDefecto;
    // Which brand texts to mix; an empty name stands for "#000000".
    QString MarcaShow::*primero;
    QString MarcaShow::*segundo;
    // The share of the second colour, 0…1; the first keeps the rest.
    double peso;
};

// The keys are looked up by text in `construirTema`, where a misspelt one would silently give an
// invalid colour. Keep the array's size equal to the number of rows: a spare row would hold null
// pointers.
const std::array<Mezcla, 14>& mezclas()
{
    static const std::array<Mezcla, 14> tabla{{
        {"oscuro.tinta2", "C5C5D6", &MarcaShow::claro, &MarcaShow::oscuro, 0.2},
        {"oscuro.velo", "383746", &MarcaShow::oscuro, &MarcaShow::claro, 0.07},
        {"oscuro.veloFuerte", "4E4D5C", &MarcaShow::oscuro, &MarcaShow::claro, 0.2},
        {"oscuro.casco", "7D8EE6", &MarcaShow::acentoSuave, &MarcaShow::acento, 0.5},
        {"oscuro.sobreCara", "00218C", &MarcaShow::acento, nullptr, 0.55},
        {"oscuro.caraTonal", "3A394A", &MarcaShow::oscuro, &MarcaShow::claro, 0.09},
        {"oscuro.cascoTonal", "1F1E29", &MarcaShow::oscuro, nullptr, 0.3},
        {"claro.tinta2", "444654", &MarcaShow::oscuro, &MarcaShow::claro, 0.18},
        {"claro.velo", "E3E2F2", &MarcaShow::claro, &MarcaShow::acento, 0.12},
        {"claro.veloFuerte", "C5C5D6", &MarcaShow::claro, &MarcaShow::oscuro, 0.22},
        {"claro.cascoTonal", "A8A8B4", &MarcaShow::claro, &MarcaShow::oscuro, 0.35},
        {"acento.tinta2", "DCE1FF", &MarcaShow::claro, &MarcaShow::acento, 0.15},
        {"acento.velo", "5A72E0", &MarcaShow::acento, &MarcaShow::claro, 0.12},
        {"acento.veloFuerte", "7D8EE6", &MarcaShow::acento, &MarcaShow::claro, 0.3},
    }};
    return tabla;
}

// Compares the texts, not the colours: case is ignored, but "445ED9" without its "#" already
// counts as another brand. Both lists must keep the same order. `casco` takes part although no mix
// reads it, so changing it alone also switches every shade to mixing.
bool esMarcaPorDefecto(const MarcaShow& m)
{
    const QStringList actual{m.acento.toUpper(), m.acentoSuave.toUpper(), m.oscuro.toUpper(), m.claro.toUpper(),
                             m.casco.toUpper()};
    static const QStringList porDefecto{QStringLiteral("#445ED9"), QStringLiteral("#B9C3FF"), QStringLiteral("#2E2D3A"),
                                        QStringLiteral("#F8F8F8"), QStringLiteral("#203DC4")};
    return actual == porDefecto;
}

} // namespace

// Spaces and tabs go from the ends only, "#" from anywhere, and exactly six characters must
// remain. " #445ED9 " becomes 0x445ED9, that is 68, 94, 217.
std::optional<QColor> convertirHexEnColor(const QString& texto)
{
    qsizetype inicio = 0, fin = texto.size();
    auto horizontal = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (inicio < fin && horizontal(texto.at(inicio)))
        ++inicio;
    while (fin > inicio && horizontal(texto.at(fin - 1)))
        --fin;
    QString limpio = texto.mid(inicio, fin - inicio);
    limpio.remove(u'#');
    if (limpio.size() != 6)
        return std::nullopt;
    const auto valor = leerHex32(limpio);
    if (!valor)
        return std::nullopt;
    return QColor::fromRgb((*valor >> 16) & 0xFF, (*valor >> 8) & 0xFF, *valor & 0xFF);
}

// Unlike the strict reader it checks no length: "FFF" is 0x000FFF, so red 0, green 15/255 and blue
// 1. Digits above the lowest six are masked away, and text that is no number counts as 0.
std::array<double, 3> leerComponentesHex(const QString& texto)
{
    qsizetype inicio = 0, fin = texto.size();
    auto recortable = [](QChar c) { return c == u'#' || c == u' '; };
    while (inicio < fin && recortable(texto.at(inicio)))
        ++inicio;
    while (fin > inicio && recortable(texto.at(fin - 1)))
        --fin;
    const quint32 v = leerHex32(QStringView(texto).mid(inicio, fin - inicio)).value_or(0);
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

QHash<QString, QColor> derivarTonos(const MarcaShow& marca)
{
    QHash<QString, QColor> tonos;
    // The fixed shades are not what the recipes would give, so the default brand needs its own
    // path: the red of "oscuro.velo" is 56 in the table, while mixing gives 46 × 0.93 + 248 × 0.07
    // ≈ 60.
    const bool porDefecto = esMarcaPorDefecto(marca);
    for (const Mezcla& m : mezclas()) {
        const QString clave = QString::fromLatin1(m.clave);
        if (porDefecto) {
            // Dereferenced unchecked, so every default in the table must be six valid hex digits.
            tonos.insert(clave, *convertirHexEnColor(QString::fromLatin1(m.porDefecto)));
            continue;
        }
        const auto a = leerComponentesHex(marca.*(m.primero));
        const auto b = m.segundo ? leerComponentesHex(marca.*(m.segundo)) : std::array<double, 3>{0, 0, 0};
        // Each channel is mixed on its own: 0.8 and 0.4 with a weight of 0.25 give 0.7. A missing
        // second colour is black, which only darkens the first.
        std::array<double, 3> c{};
        for (int i = 0; i < 3; ++i)
            c[i] = a[i] * (1 - m.peso) + b[i] * m.peso;
        tonos.insert(clave, deComponentes(c));
    }
    return tonos;
}

Tema construirTema(const MarcaShow& marca, const std::optional<QString>& nombreTema, qreal u)
{
    const QColor A = convertirHexEnColor(marca.acento).value_or(azulMarca().actual());
    const QColor S = convertirHexEnColor(marca.acentoSuave).value_or(QColor(Qt::white));
    const QColor D = convertirHexEnColor(marca.oscuro).value_or(QColor(Qt::black));
    const QColor L = convertirHexEnColor(marca.claro).value_or(QColor(Qt::white));
    // Falls back to the accent as already resolved, so it has to come after `A`.
    const QColor K = convertirHexEnColor(marca.casco).value_or(A);
    // Mixed from the brand's own texts, not from the fallbacks above; an unreadable text counts as
    // black here.
    const QHash<QString, QColor> tono = derivarTonos(marca);
    // A given name wins over the brand's own, even when empty, which then leads to the dark look.
    // Lower case makes the comparisons below ignore case; hex digits survive it.
    const QString nombre = nombreTema.value_or(marca.tema).toLower();

    Tema t;
    t.u = u;
    t.fuente = marca.fuente;
    t.fuenteNumeros = marca.fuenteNumeros;
    t.suave = S;
    if (nombre == u"claro") {
        t.fondo = L;
        t.tinta = D;
        t.tinta2 = tono.value(QStringLiteral("claro.tinta2"));
        t.acento = A;
        t.relleno = A;
        t.sobreRelleno = L;
        t.velo = tono.value(QStringLiteral("claro.velo"));
        t.veloFuerte = tono.value(QStringLiteral("claro.veloFuerte"));
        t.claro = true;
        t.cara = A;
        t.casco = K;
        t.sobreCara = L;
        t.caraTonal = QColor(Qt::white);
        t.cascoTonal = tono.value(QStringLiteral("claro.cascoTonal"));
        t.sobreTonal = D;
    } else if (nombre == u"acento" || nombre == u"azul") {
        // The background is the accent itself, so text, accents and fills turn to the light
        // colour, and whatever lies on a fill takes the accent.
        t.fondo = A;
        t.tinta = L;
        t.tinta2 = tono.value(QStringLiteral("acento.tinta2"));
        t.acento = L;
        t.relleno = L;
        t.sobreRelleno = A;
        t.velo = tono.value(QStringLiteral("acento.velo"));
        t.veloFuerte = tono.value(QStringLiteral("acento.veloFuerte"));
        t.claro = false;
        t.cara = L;
        t.casco = S;
        t.sobreCara = A;
        t.caraTonal = A;
        t.cascoTonal = K;
        t.sobreTonal = L;
    } else {
        // The dark look also serves every unknown name. A name such as "#102030" replaces the
        // background only: the other tokens stay those of the dark look, and an unreadable value
        // keeps the brand's dark colour.
        std::optional<QColor> propio;
        if (nombre.startsWith(u'#'))
            propio = convertirHexEnColor(nombre);
        t.fondo = propio.value_or(D);
        t.tinta = L;
        t.tinta2 = tono.value(QStringLiteral("oscuro.tinta2"));
        t.acento = S;
        t.relleno = A;
        t.sobreRelleno = L;
        t.velo = tono.value(QStringLiteral("oscuro.velo"));
        t.veloFuerte = tono.value(QStringLiteral("oscuro.veloFuerte"));
        t.claro = false;
        t.cara = S;
        t.casco = tono.value(QStringLiteral("oscuro.casco"));
        t.sobreCara = tono.value(QStringLiteral("oscuro.sobreCara"));
        t.caraTonal = tono.value(QStringLiteral("oscuro.caraTonal"));
        t.cascoTonal = tono.value(QStringLiteral("oscuro.cascoTonal"));
        t.sobreTonal = L;
    }
    return t;
}

QString formatearNumero(double valor, qint64 decimales)
{
    // show.json allows any count; past 15 digits a double has nothing left to show, and a huge
    // count would build an enormous text.
    const int digitos = int(std::clamp<qint64>(decimales, 0, 15));
    // A fixed locale keeps the separators the same whatever the system's language: 1234567.891
    // with one decimal is "1,234,567.9".
    static const QLocale ingles(QLocale::English, QLocale::UnitedStates);
    return ingles.toString(valor, 'f', digitos);
}

TextoResaltado componerTextoResaltado(const QString& texto, const std::optional<QStringList>& resaltar, const QColor& color)
{
    TextoResaltado r{texto, {}};
    if (!resaltar)
        return r;
    QTextCharFormat formato;
    formato.setForeground(color);
    for (const QString& termino : *resaltar) {
        // An empty term matches at every position and moves the search by nothing, so the loop
        // below would never end.
        if (termino.isEmpty())
            continue;
        // Matches of one term do not overlap: "ana" in "banana" is found at 1, the search goes on
        // at 4, and the second "ana" stays uncoloured.
        for (qsizetype desde = 0;;) {
            const qsizetype i = texto.indexOf(termino, desde, Qt::CaseInsensitive);
            if (i < 0)
                break;
            r.formatos.append({int(i), int(termino.size()), formato});
            desde = i + termino.size();
        }
    }
    return r;
}
