#include "video/requests/Lexico.h"

#include "video/model/ErrorJson.h"
#include "video/model/Json.h"
#include "video/model/Plegado.h"
#include "video/requests/CarpetaVideo.h"
#include "video/requests/LectorTextos.h"
#include "video/requests/LectoresTiempo.h"
#include "video/requests/ReconocedorIdioma.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpressionMatch>

#include <algorithm>
#include <utility>

namespace Lexico {

namespace {

const QString espanol = QStringLiteral("es");
// The order of a tie: Spanish first and kept, then among the others the later wins, so English
// (the likeliest of them) takes a tie, then Portuguese.
const QString idiomasDetectados[] = {QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("pt"),
                                     QStringLiteral("en")};

// The recogniser is confidently wrong on a few words («recorta a la mitad» is English to it): below
// this many words of the request's own (not its text to show) only the phrase counts decide.
constexpr qsizetype palabrasParaReconocer = 6;

constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto sinMayusculas = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

QStringList textos(const QJsonValue& valor, const QString& donde)
{
    if (!valor.isArray())
        throw ErrorJson(ErrorJson::Clase::tipoDistinto,
                        QStringLiteral("«%1» no es una lista.").arg(donde), donde);
    QStringList lista;
    for (const QJsonValue& v : valor.toArray())
        lista.append(Json::texto(v, donde));
    return lista;
}

QList<QStringList> listasDeTextos(const QJsonObject& o, const QString& clave)
{
    QList<QStringList> listas;
    for (const QJsonValue& v : Json::arreglo(o, clave))
        listas.append(textos(v, clave));
    return listas;
}

using Tramo = std::pair<qsizetype, qsizetype>;  // [inicio, fin) in UTF-16 units

bool tocaAlguno(qsizetype inicio, qsizetype fin, const QList<Tramo>& tramos)
{
    return std::any_of(tramos.begin(), tramos.end(),
                       [&](const Tramo& t) { return inicio < t.second && t.first < fin; });
}

// Quoted text, and what follows a Spanish «que diga» or «el texto».
QList<Tramo> buscarMostrados(const QString& texto)
{
    QList<Tramo> mostrados;
    for (auto it = patronCita().globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        mostrados.append({m.capturedStart(), m.capturedEnd()});
    }
    static const QRegularExpression presentado(QStringLiteral("(?<![\\p{L}\\p{N}])(?:que\\s+diga|el\\s+texto)(?![\\p{L}\\p{N}])"),
                                               sinMayusculas);
    if (const QRegularExpressionMatch m = presentado.match(texto); m.hasMatch() && m.capturedEnd() < texto.size())
        mostrados.append({m.capturedEnd(), texto.size()});
    return mostrados;
}

// The words of a text in normal form, split at anything but a letter.
QStringList palabrasSueltas(const QString& normal)
{
    static const QRegularExpression separador(QStringLiteral("[^\\p{L}]+"), unicode);
    return normal.split(separador, Qt::SkipEmptyParts);
}

// The words the text reader would put on screen («pon un subtítulo Welcome to the show»), unless
// what leads into them belongs to a phrase of another language: «um texto dizendo …» is
// Portuguese, whatever «texto» is in Spanish.
std::optional<Tramo> buscarPalabrasDelTexto(const QString& texto, const QMap<QString, Traductor>& traductores)
{
    const std::optional<TramoTextoPedido> tramo = buscarTextoPedido(texto);
    if (!tramo || tramo->fin <= tramo->inicio)
        return std::nullopt;
    for (const Traductor& traductor : traductores)
        for (auto it = traductor.patron.globalMatch(texto); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() >= tramo->inicio)
                break;
            if (m.capturedLength() >= 3 && m.capturedEnd() > tramo->entrada)
                return std::nullopt;
        }
    return Tramo{tramo->inicio, tramo->fin};
}

// A Spanish phrase the text reader ends the words at: where or when they go.
bool esLugar(const QString& espanol)
{
    static const QRegularExpression lugar(
        QStringLiteral("^(?:al principio|al final|al inicio|arriba|abajo|en el centro|en el medio|en el segundo)"
                       "(?![\\p{L}\\p{N}])"),
        unicode);
    return lugar.match(normalizar(espanol)).hasMatch();
}

// Where the words to show that begin at `inicio` may end, looking from `desde` on: where a phrase
// of the language that says where or when begins with one of its words that end them («at the
// end», «à la fin», «at 0:10», «for 5 seconds»), else at the end of the text. Any other
// preposition is part of the words («Coffee with friends», «Dinner at eight»).
qsizetype buscarFinDeTexto(const QString& texto, const Traductor& traductor, qsizetype inicio, qsizetype desde)
{
    QStringList palabras;
    QSet<QString> fines;
    for (const QString& palabra : traductor.finTexto) {
        const QString normal = normalizar(palabra);
        if (normal.isEmpty())  // an empty word would stop at the first space
            continue;
        palabras.append(patronDeFrase(palabra));
        fines.insert(normal);
    }
    if (palabras.isEmpty())
        return texto.size();
    qsizetype parada = texto.size();
    const QRegularExpression tiempo(QStringLiteral("\\s+(?:") + palabras.join(QLatin1Char('|'))
                                        + QStringLiteral(")\\s+\\d"),
                                    sinMayusculas);
    if (tiempo.isValid())
        if (const QRegularExpressionMatch m = tiempo.match(texto, desde); m.hasMatch())
            parada = m.capturedStart();
    for (auto it = traductor.patron.globalMatch(texto, desde); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() >= parada)
            break;
        if (m.capturedLength() == 0 || m.capturedStart() == inicio || !texto.at(m.capturedStart() - 1).isSpace())
            continue;
        const QString clave = normalizar(m.captured());
        if (!fines.contains(clave.section(QLatin1Char(' '), 0, 0)) || !esLugar(traductor.mapa.value(clave)))
            continue;
        qsizetype antes = m.capturedStart();
        while (antes > inicio && texto.at(antes - 1).isSpace())
            --antes;
        parada = antes;
        break;
    }
    return parada;
}

// Where the words after the language's «que diga» begin: they are shown as typed.
std::optional<qsizetype> buscarTrasQueDiga(const QString& texto, const Traductor& traductor)
{
    for (auto it = traductor.patron.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() == 0)
            continue;
        const auto hallada = traductor.mapa.constFind(normalizar(m.captured()));
        if (hallada != traductor.mapa.constEnd() && *hallada == QStringLiteral("que diga"))
            return m.capturedEnd();
    }
    return std::nullopt;
}

// One stretch of a rewrite: the source range it came from and the range it became; `copiado` when
// it was copied as typed.
struct Trecho {
    Tramo origen;
    Tramo destino;
    bool copiado;
};

QString reescribirProtegiendo(const QString& texto, const Traductor& traductor, const QList<Tramo>& protegidos,
                              QList<Trecho>* tramos = nullptr)
{
    // «de» or «a» right before a rewritten «el» joins it as Spanish does («de el vídeo» → «del vídeo»),
    // never reaching back into the words shown as typed.
    static const QRegularExpression antesDeEl(QStringLiteral("(?<![\\p{L}\\p{N}])(de|a)\\s+$"), sinMayusculas);
    static const QRegularExpression el(QStringLiteral("^el(?![\\p{L}\\p{N}])"));
    QString resultado;
    qsizetype cursor = 0;
    qsizetype tocable = 0;  // where the text that may still be joined starts in `resultado`
    const auto copiar = [&](qsizetype hasta) {
        if (tramos && hasta > cursor)
            tramos->append({{cursor, hasta}, {resultado.size(), resultado.size() + hasta - cursor}, true});
        resultado += QStringView(texto).mid(cursor, hasta - cursor);
        if (tocaAlguno(cursor, hasta, protegidos))
            tocable = resultado.size();
    };
    for (auto it = traductor.patron.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() == 0 || tocaAlguno(m.capturedStart(), m.capturedEnd(), protegidos))
            continue;
        copiar(m.capturedStart());
        const QString hallado = m.captured();
        QString puesto = traductor.mapa.value(normalizar(hallado), hallado);
        if (el.match(puesto).hasMatch()) {
            const QRegularExpressionMatch previa = antesDeEl.match(resultado, tocable);
            if (previa.hasMatch() && !tramos) {
                resultado.truncate(previa.capturedStart());
                puesto = previa.captured(1) + QStringLiteral("l") + puesto.mid(2);
            }
        }
        if (tramos)
            tramos->append({{m.capturedStart(), m.capturedEnd()}, {resultado.size(), resultado.size() + puesto.size()}, false});
        resultado += puesto;
        cursor = m.capturedEnd();
    }
    copiar(texto.size());
    return resultado;
}

// Where the words the text reader takes from the rewrite («pon un título Welcome…») begin in the
// text as typed. Words that begin with a phrase of the language («add a title The End») begin where
// that phrase does: they are shown as typed too.
std::optional<qsizetype> inicioDeLoMostrado(const QString& reescrito, const QList<Trecho>& tramos)
{
    const std::optional<TramoTextoPedido> palabras = buscarTextoPedido(reescrito);
    if (!palabras || palabras->fin <= palabras->inicio)
        return std::nullopt;
    // Only a request to put words on screen: in «make the title bigger» what follows says how.
    static const QRegularExpression poner(
        QStringLiteral("(?<![\\p{L}\\p{N}])(?:pon|ponle|ponme|agrega|agregale|añade|añadele|escribe|mete|coloca)"
                       "(?![\\p{L}\\p{N}])"),
        sinMayusculas);
    if (!poner.match(reescrito.left(palabras->inicio)).hasMatch())
        return std::nullopt;
    for (const Trecho& t : tramos)
        if (palabras->inicio >= t.destino.first && palabras->inicio < t.destino.second)
            return t.copiado ? t.origen.first + (palabras->inicio - t.destino.first) : t.origen.first;
    return std::nullopt;
}

// A tail that says when, as Spanish: «durante 5 segundos», «en el segundo 3», «desde 0:05 a 0:10».
// A bare number («at 5», «à 20h») or a length in days is no time of the video.
bool diceCuando(const QString& cola)
{
    return leerRangoExplicito(cola) || leerMomento(cola) || leerDuracion(cola);
}

// Whether the Spanish reader takes the tail that begins at `parada` (in the text as typed) out of
// the words it shows, and uses it for where or when they go.
bool usaLaCola(const QString& texto, const Traductor& traductor, const QList<Tramo>& protegidos, qsizetype parada)
{
    QList<Trecho> trechos;
    const QString reescrito = reescribirProtegiendo(texto, traductor, protegidos, &trechos);
    std::optional<qsizetype> donde;
    for (const Trecho& t : std::as_const(trechos))
        if (t.copiado && parada >= t.origen.first && parada <= t.origen.second)
            donde = t.destino.first + (parada - t.origen.first);
    if (!donde)
        return false;
    const QString cola = reescrito.mid(*donde).trimmed();
    if (!esLugar(cola) && !diceCuando(cola))
        return false;
    const std::optional<TramoTextoPedido> palabras = buscarTextoPedido(reescrito);
    return !palabras || palabras->fin <= *donde;
}

// The words to show that begin at `inicio`, kept as typed: up to the first place or time phrase the
// reader really uses, else to the end of the text.
void protegerDesde(const QString& texto, const Traductor& traductor, QList<Tramo>& protegidos, qsizetype inicio)
{
    qsizetype desde = inicio;
    for (;;) {
        const qsizetype parada = buscarFinDeTexto(texto, traductor, inicio, desde);
        QList<Tramo> prueba = protegidos;
        if (inicio < parada)
            prueba.append({inicio, parada});
        if (parada >= texto.size() || usaLaCola(texto, traductor, prueba, parada)) {
            protegidos = prueba;
            return;
        }
        // Past this stop's first word, to the next one.
        desde = parada;
        while (desde < texto.size() && texto.at(desde).isSpace())
            ++desde;
        ++desde;
    }
}

QString reescribir(const QString& texto, const Traductor& traductor)
{
    // Quoted text and the words after «que diga» (in the language's words or in Spanish) or a
    // Spanish «el texto» are shown as typed, so they are never rewritten.
    QList<Tramo> protegidos = buscarMostrados(texto);
    if (const std::optional<qsizetype> diga = buscarTrasQueDiga(texto, traductor))
        protegerDesde(texto, traductor, protegidos, *diga);
    // A first pass, without joining «de el», says where the words to show begin.
    QList<Trecho> tramos;
    const QString primero = reescribirProtegiendo(texto, traductor, protegidos, &tramos);
    // The words to show after a lead-in of the language («add a title Welcome to the show») are
    // shown as typed, as they are after its «que diga».
    const std::optional<qsizetype> inicio = inicioDeLoMostrado(primero, tramos);
    if (inicio && !tocaAlguno(*inicio, *inicio + 1, protegidos))
        protegerDesde(texto, traductor, protegidos, *inicio);
    return reescribirProtegiendo(texto, traductor, protegidos);
}

// The request without the text it wants shown: only the rest says which language it is in.
QString sinMostrados(const QString& texto, const QMap<QString, Traductor>& traductores)
{
    QList<Tramo> mostrados = buscarMostrados(texto);
    if (const std::optional<Tramo> palabras = buscarPalabrasDelTexto(texto, traductores))
        mostrados.append(*palabras);
    // Nor do the words after a lead-in of another language: «add a title Feliz cumpleaños Ana» is
    // English, whatever its words to show are.
    const QList<Tramo> citados = buscarMostrados(texto);
    for (const Traductor& traductor : traductores) {
        QList<Trecho> trechos;
        const QString reescrito = reescribirProtegiendo(texto, traductor, citados, &trechos);
        if (reescrito == texto)
            continue;
        if (const std::optional<qsizetype> inicio = inicioDeLoMostrado(reescrito, trechos); inicio && *inicio > 0)
            mostrados.append({*inicio, texto.size()});
    }
    std::sort(mostrados.begin(), mostrados.end());
    QString resto;
    qsizetype cursor = 0;
    for (const Tramo& t : std::as_const(mostrados)) {
        if (t.first > cursor)
            resto += QStringView(texto).mid(cursor, t.first - cursor);
        resto += QLatin1Char(' ');
        cursor = std::max(cursor, t.second);
    }
    if (cursor < texto.size())
        resto += QStringView(texto).mid(cursor);
    return resto;
}

// «donde el perro sale» -> «donde sale el perro», the order the visual reader expects. «sale»
// must end there: «donde los perros salen» is left alone rather than torn into «… perrosn».
QString reordenar(const QString& texto)
{
    static const QRegularExpression patron(
        QStringLiteral("donde\\s+(el|la|los|las|un|una)\\s+([\\p{L}]+)\\s+(no\\s+)?sale(?![\\p{L}\\p{N}])"),
        sinMayusculas);
    QString resultado;
    qsizetype cursor = 0;
    for (auto it = patron.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        resultado += QStringView(texto).mid(cursor, m.capturedStart() - cursor);
        resultado += QStringLiteral("donde ") + m.captured(3) + QStringLiteral("sale ") + m.captured(1)
            + QLatin1Char(' ') + m.captured(2);
        cursor = m.capturedEnd();
    }
    resultado += QStringView(texto).mid(cursor);
    return resultado;
}

QString juntarEspacios(const QString& texto)
{
    return texto.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

} // namespace

Datos::Idioma Datos::Idioma::fromJson(const QJsonValue& valor, const QString& donde)
{
    const QJsonObject o = Json::objeto(valor, donde);
    Idioma idioma;
    idioma.nombre = Json::texto(o, QStringLiteral("nombre"));
    idioma.frases = listasDeTextos(o, QStringLiteral("frases"));
    if (Json::presente(o, QStringLiteral("finTexto")))
        idioma.finTexto = textos(o.value(QStringLiteral("finTexto")), QStringLiteral("finTexto"));
    return idioma;
}

Datos::Habla Datos::Habla::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("habla"));
    Habla habla;
    habla.muletillas = textos(Json::requerido(o, QStringLiteral("muletillas")), QStringLiteral("muletillas"));
    habla.correcciones = textos(Json::requerido(o, QStringLiteral("correcciones")), QStringLiteral("correcciones"));
    habla.corregirDiciendo = listasDeTextos(o, QStringLiteral("corregirDiciendo"));
    habla.enfasis = textos(Json::requerido(o, QStringLiteral("enfasis")), QStringLiteral("enfasis"));
    return habla;
}

Datos Datos::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("lexico"));
    Datos datos;
    const QJsonObject idiomas = Json::objeto(o, QStringLiteral("idiomas"));
    for (auto it = idiomas.constBegin(); it != idiomas.constEnd(); ++it)
        datos.idiomas.insert(it.key(), Idioma::fromJson(it.value(), it.key()));
    datos.habla = Habla::fromJson(Json::requerido(o, QStringLiteral("habla")));
    return datos;
}

Datos Datos::decodificar(const QByteArray& bytes)
{
    return fromJson(Json::leer(bytes));
}

Traductor::Traductor(const Datos::Idioma& idioma)
    : nombre(idioma.nombre)
    , finTexto(idioma.finTexto.value_or(QStringList{}))
{
    for (const QStringList& par : idioma.frases) {
        if (par.size() != 2 || par[0].isEmpty())
            continue;
        const QString clave = normalizar(par[0]);
        // A phrase of nothing but spaces would match between any two words.
        if (clave.isEmpty())
            continue;
        mapa.insert(clave, par[1]);
    }
    for (auto it = mapa.constBegin(); it != mapa.constEnd(); ++it) {
        for (const QString& palabra : palabrasSueltas(it.key()))
            palabras.insert(palabra);
        for (const QString& palabra : palabrasSueltas(normalizar(it.value())))
            espanolas.insert(palabra);
    }
    QStringList claves = mapa.keys();
    std::sort(claves.begin(), claves.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    QStringList alternativas;
    for (const QString& clave : claves)
        alternativas.append(patronDeFrase(clave));
    patron = QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{N}])(?:") + alternativas.join(QLatin1Char('|'))
                                    + QStringLiteral(")(?![\\p{L}\\p{N}])"),
                                sinMayusculas);
}

QString normalizar(const QString& texto)
{
    static const QRegularExpression espacios(QStringLiteral("\\s+"), unicode);
    QString plegado = plegarTexto(texto);
    plegado.replace(QChar(0x2019), QLatin1Char('\''));
    return plegado.split(espacios, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

QString patronDeFrase(const QString& frase)
{
    QString patron;
    for (const char32_t c : normalizar(frase).toUcs4()) {
        switch (c) {
        case U'a': patron += QStringLiteral(u"[aáàâãä]"); break;
        case U'e': patron += QStringLiteral(u"[eéèêë]"); break;
        case U'i': patron += QStringLiteral(u"[iíìîï]"); break;
        case U'o': patron += QStringLiteral(u"[oóòôõö]"); break;
        case U'u': patron += QStringLiteral(u"[uúùûü]"); break;
        case U'c': patron += QStringLiteral(u"[cç]"); break;
        case U'n': patron += QStringLiteral(u"[nñ]"); break;
        case U'\'': patron += QStringLiteral(u"['’]"); break;
        case U' ': patron += QStringLiteral("\\s+"); break;
        default:
            if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'))
                patron += QChar(char16_t(c));
            else if (c < 0x80)
                patron += QLatin1Char('\\') + QChar(char16_t(c));
            else  // by code point, so a character outside the BMP stays whole
                patron += QStringLiteral("\\x{") + QString::number(c, 16) + QLatin1Char('}');
        }
    }
    return patron;
}

QMap<QString, Traductor> crearTraductores(const QMap<QString, Datos::Idioma>& idiomas)
{
    // Compiling a language's pattern costs a good part of a second (the regular-expression JIT over a
    // few hundred phrases), too much for every request: the last translator made for each code is
    // kept and used again while its entry reads the same, so an edited file still takes effect at once.
    static QMutex cerrojo;
    static QMap<QString, std::pair<Datos::Idioma, Traductor>> hechos;
    QMutexLocker bloqueo(&cerrojo);
    QMap<QString, Traductor> traductores;
    for (auto it = idiomas.constBegin(); it != idiomas.constEnd(); ++it) {
        auto hecho = hechos.find(it.key());
        if (hecho == hechos.end() || hecho->first != it.value()) {
            Traductor traductor(it.value());
            traductor.patron.optimize();
            hecho = hechos.insert(it.key(), {it.value(), traductor});
        }
        traductores.insert(it.key(), hecho->second);
    }
    return traductores;
}

QString elegirIdioma(const QMap<QString, double>& puntos)
{
    std::optional<std::pair<QString, double>> mejor;
    for (const QString& codigo : idiomasDetectados) {
        const auto it = puntos.constFind(codigo);
        if (it == puntos.constEnd())
            continue;
        if (!mejor || *it > mejor->second || (*it == mejor->second && mejor->first != espanol))
            mejor = std::pair{codigo, *it};
    }
    return mejor ? mejor->first : espanol;
}

QString detectarIdioma(const QString& texto, const QMap<QString, Traductor>& traductores,
                       const ReconocedorIdioma& reconocedor)
{
    // The text to show may be in any language: «pon el texto Welcome to the show» is Spanish.
    const QString propio = sinMostrados(texto, traductores);
    const QString normal = normalizar(propio);
    // Words the lexicon knows as Spanish settle it at any length: the recogniser takes longer
    // Spanish requests for Portuguese too («pon la estampa de estrella arriba»).
    if (pareceEspanol(palabrasSueltas(normal), traductores))
        return espanol;
    const QStringList palabras = normal.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QMap<QString, double> probabilidades =
        palabras.size() >= palabrasParaReconocer ? reconocedor.reconocer(propio) : QMap<QString, double>{};
    // A word of a longer phrase of another language is no Spanish word: «partes» in «as partes».
    static const QRegularExpression espacio(QStringLiteral("\\s"), unicode);
    QString sinFrasesAjenas = propio;
    for (const Traductor& t : traductores)
        for (auto it = t.patron.globalMatch(propio); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured().contains(espacio))
                sinFrasesAjenas.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), u' '));
        }
    const QStringList propias = normalizar(sinFrasesAjenas).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QMap<QString, double> puntos;
    for (const QString& codigo : idiomasDetectados) {
        double frases = 0;
        if (codigo == espanol) {
            for (const QString& palabra : propias)
                if (palabrasEspanol().contains(palabra))
                    ++frases;
        } else if (const auto t = traductores.constFind(codigo); t != traductores.constEnd()) {
            // Short matches («a», «de») say little about the language.
            for (auto it = t->patron.globalMatch(propio); it.hasNext();)
                if (it.next().capturedLength() >= 3)
                    ++frases;
        }
        puntos.insert(codigo, 3 * probabilidades.value(codigo, 0) + frases);
    }
    return elegirIdioma(puntos);
}

Traduccion traducir(const QString& texto, const Datos& datos, const ReconocedorIdioma& reconocedor)
{
    const QMap<QString, Traductor> traductores = crearTraductores(datos.idiomas);
    const QString codigo = detectarIdioma(texto, traductores, reconocedor);
    const auto traductor = traductores.constFind(codigo);
    if (codigo == espanol || traductor == traductores.constEnd())
        return {espanol, QStringLiteral("Español"), texto};
    return {codigo, traductor->nombre, juntarEspacios(reordenar(reescribir(texto, *traductor)))};
}

Traduccion traducir(const QString& texto)
{
    return traducir(texto, cargar(), reconocedorDelSistema());
}

const QString& rutaUsuario()
{
    static const QString ruta = carpetaVideo() + QStringLiteral("/lexico.json");
    return ruta;
}

const Datos& porDefecto()
{
    static const Datos datos = [] {
        QFile archivo(QStringLiteral(":/lexico-video.json"));
        if (!archivo.open(QIODevice::ReadOnly))
            return Datos{};
        try {
            return Datos::decodificar(archivo.readAll());
        } catch (const ErrorJson&) {
            return Datos{};
        }
    }();
    return datos;
}

Datos cargar()
{
    QFile archivo(rutaUsuario());
    if (archivo.open(QIODevice::ReadOnly)) {
        try {
            return Datos::decodificar(archivo.readAll());
        } catch (const ErrorJson&) {
            // A broken file of the user's is passed over silently.
        }
    }
    return porDefecto();
}

const QSet<QString>& palabrasEspanol()
{
    static const QSet<QString> palabras{
        QStringLiteral("quita"),    QStringLiteral("quitale"),   QStringLiteral("pon"),
        QStringLiteral("ponle"),    QStringLiteral("divide"),    QStringLiteral("dividelo"),
        QStringLiteral("silencia"), QStringLiteral("acelera"),   QStringLiteral("deshaz"),
        QStringLiteral("el"),       QStringLiteral("los"),       QStringLiteral("las"),
        QStringLiteral("del"),      QStringLiteral("que"),       QStringLiteral("una"),
        QStringLiteral("donde"),    QStringLiteral("principio"), QStringLiteral("final"),
        QStringLiteral("mitad"),    QStringLiteral("partes"),    QStringLiteral("segundos"),
        QStringLiteral("texto"),    QStringLiteral("video"),     QStringLiteral("imagen"),
        QStringLiteral("esta"),     QStringLiteral("este"),      QStringLiteral("al"),
        QStringLiteral("y"),        QStringLiteral("hasta"),     QStringLiteral("desde"),
        QStringLiteral("sale"),     QStringLiteral("gato"),      QStringLiteral("musica"),
        QStringLiteral("cancion"),  QStringLiteral("subtitulos"), QStringLiteral("dice"),
        QStringLiteral("dicen"),    QStringLiteral("equivoque"), QStringLiteral("borra"),
        QStringLiteral("elimina"),
    };
    return palabras;
}

bool pareceEspanol(const QStringList& palabras, const QMap<QString, Traductor>& traductores)
{
    // Common words of a request in Spanish, beyond the marker words and the lexicon's replacements.
    static const QSet<QString> vocabulario = [] {
        QSet<QString> v;
        for (const char* p :
             {"el", "los", "las", "del", "al", "lo", "una", "unos", "unas", "hasta", "donde", "cuando", "pon",
              "ponle", "ponlo", "ponla", "ponme", "quita", "quitale", "quitalo", "quitala", "quitame", "deja",
              "dejame", "dejalo", "sube", "subele", "subelo", "baja", "bajale", "bajalo", "mueve", "muevelo",
              "cambia", "cambialo", "cambiala", "hazlo", "hazla", "haz", "deshaz", "dibuja", "escribe",
              "voltea", "agrega", "anade", "metele", "quitalas", "quitalos", "dividelo", "partelo",
              "aceleralo", "silencialo", "recortalo", "cortalo", "borralo", "eliminalo", "endereza",
              "acercalo", "alejalo", "aclara", "oscurece", "subtitula", "empiece", "empieza", "termine",
              "arriba", "abajo", "izquierda", "derecha", "esquina", "mitad", "principio", "comienzo", "pedazo",
              "trozo", "primeros", "primeras", "estrella", "corazon", "flecha", "circulo", "fuego", "cancion",
              "sonido", "voz", "fondo", "rojo", "azul", "amarillo", "blanco", "negro", "brillo", "pequeno",
              "silencios", "estampa", "letrero", "rotulo", "titulo", "subtitulo", "subtitulos", "perro",
              "gente", "nadie", "alguien", "ninguna", "ningun", "poquito", "despues", "tambien", "aqui", "ahi",
              "habla", "hablan", "dicen", "equivoque", "trabe", "diez", "cuadrada", "cuadrado", "hola",
              "transiciones", "fundido", "esto", "eso", "ese", "esa", "algo", "luego", "mejor", "veces"})
            v.insert(QString::fromLatin1(p));
        return v;
    }();
    // Words other languages spell the same way, or close enough to be typed so: never evidence.
    static const QSet<QString> compartidas = [] {
        QSet<QString> c;
        for (const char* p :
             {"a", "o", "e", "de", "da", "do", "no", "na", "en", "em", "la", "le", "les", "un", "une", "se",
              "me", "te", "que", "como", "para", "por", "con", "com", "sin", "entre", "sobre", "todo", "toda",
              "tudo", "parte", "partes", "video", "final", "fin", "foto", "musica", "texto", "corte", "mas",
              "mais", "cada", "tres", "centro", "medio", "fundo", "filtro", "color", "cor", "normal", "grande",
              "gato", "contraste", "vertical", "horizontal", "acelera", "silencia", "divide", "corta",
              "recorta", "elimina", "gira", "tira", "borra", "separa", "mete", "vez", "segundo", "segundos",
              "minuto", "minutos", "clip", "audio", "logo", "emoji", "sticker", "zoom", "imagen", "esta",
              "este", "antes", "ultimo", "ultima", "ultimos", "ultimas", "tramo", "inicio", "pausas",
              "transicion", "so", "dos", "y", "ate", "lento", "rapido", "poco", "igual", "nada", "otro",
              "otra", "mundo", "playa", "ruido", "sale", "salen", "gente", "aqui", "voz", "azul", "algo",
              "negro", "circulo", "flecha", "esquina", "estampa", "titulo", "subtitulo", "subtitulos", "rotulo",
              "pequeno", "silencios", "principio", "dice"})
            c.insert(QString::fromLatin1(p));
        return c;
    }();
    const auto espanola = [&traductores](const QString& palabra) {
        if (palabrasEspanol().contains(palabra) || vocabulario.contains(palabra))
            return true;
        return std::any_of(traductores.cbegin(), traductores.cend(),
                           [&palabra](const Traductor& t) { return t.espanolas.contains(palabra); });
    };
    const auto ajena = [&traductores](const QString& palabra) {
        return std::any_of(traductores.cbegin(), traductores.cend(),
                           [&palabra](const Traductor& t) { return t.palabras.contains(palabra); });
    };
    qsizetype soloEspanol = 0;
    qsizetype soloAjenas = 0;
    for (const QString& palabra : palabras) {
        if (compartidas.contains(palabra))
            continue;
        const bool es = espanola(palabra);
        const bool otra = ajena(palabra);
        if (es && !otra)
            ++soloEspanol;
        else if (otra && !es)
            ++soloAjenas;
    }
    return soloEspanol > 0 && soloEspanol >= 3 * soloAjenas;
}

} // namespace Lexico
