/*
 * Turns a Spanish request about the picture into a yes-or-no test on one sampled frame, then into
 * stretches of time. `interpretarPedidoVisual` tries to read a touch request first and a presence
 * request second; either gives the test, a separate negation flag and the kinds the engine has to
 * look for. `puedeVerPedido` compares those kinds with an engine, and `buscarTramosVisuales` runs
 * the test over the frames. The tests only say whether a thing is seen: the negation is applied
 * later, when the frames are marked.
 */
#include "video/analysis/PedidoVisual.h"

#include "video/analysis/MotorVision.h"

#include <QRegularExpression>
#include <QRegularExpressionMatch>

#include <algorithm>
#include <array>

namespace {

// The comparison is strict: a label at exactly this value is not seen.
constexpr float umbralVisto = 0.3f;
// Added on each side of the animal's box, in the units of the boxes in `Mirada`.
constexpr double margenToque = 0.05;
// In seconds. With a step of 0.5, a lone first frame at 0 covers 0 to 0.25 and is just long enough
// to stay.
constexpr double tramoMinimo = 0.25;
constexpr double holgura = 1e-9;

// `palabra` is compared with the request; `id` is the key of the animal boxes and, in lower case,
// a label name.
struct Animal {
    const char16_t* palabra;
    const char16_t* id;
};

// The kind an engine must see for an animal id.
QString tipoDeAnimal(const QString& id)
{
    // Whatever is not "Dog" counts as a cat, so a third animal in the table needs its own case
    // here.
    return id == u"Dog" ? QString(MotorVision::tipoPerro) : QString(MotorVision::tipoGato);
}

// In this order: in a touch request naming several animals, the first listed wins.
constexpr std::array<Animal, 11> animalesPorPalabra{{
    {u"gato", u"Cat"}, {u"gata", u"Cat"}, {u"gatito", u"Cat"}, {u"gatita", u"Cat"}, {u"gatos", u"Cat"},
    {u"michi", u"Cat"}, {u"perro", u"Dog"}, {u"perra", u"Dog"}, {u"perrito", u"Dog"}, {u"perrita", u"Dog"},
    {u"perros", u"Dog"},
}};

constexpr std::array<const char16_t*, 11> palabrasDePersona{
    u"persona", u"personas", u"gente", u"hombre", u"mujer", u"niño", u"niña", u"chico", u"chica", u"yo", u"alguien",
};

struct Escena {
    const char16_t* palabra;
    std::array<const char16_t*, 2> ids;  // a null second id: only one
};

// Words are compared whole and exactly, so each accepted spelling or plural needs its own row:
// «árbol» and «arbol» are both listed.
constexpr std::array<Escena, 24> escenasPorPalabra{{
    {u"pasto", {u"grass", nullptr}},       {u"césped", {u"grass", nullptr}},
    {u"cesped", {u"grass", nullptr}},      {u"grama", {u"grass", nullptr}},
    {u"calle", {u"road", u"street"}},      {u"carro", {u"car", u"vehicle"}},
    {u"coche", {u"car", u"vehicle"}},      {u"árbol", {u"tree", nullptr}},
    {u"arbol", {u"tree", nullptr}},        {u"árboles", {u"tree", nullptr}},
    {u"playa", {u"beach", u"shore"}},      {u"mar", {u"sea", u"ocean"}},
    {u"agua", {u"water", nullptr}},        {u"cielo", {u"sky", nullptr}},
    {u"comida", {u"food", nullptr}},       {u"flor", {u"flower", nullptr}},
    {u"flores", {u"flower", nullptr}},     {u"pájaro", {u"bird", nullptr}},
    {u"pajaro", {u"bird", nullptr}},       {u"edificio", {u"building", nullptr}},
    {u"casa", {u"house", u"building"}},    {u"computadora", {u"computer", nullptr}},
    {u"pantalla", {u"screen", u"monitor"}}, {u"nieve", {u"snow", nullptr}},
}};

QString texto(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Expects a word already in lower case and composed form. The pointer is into the constant table,
// so it stays valid; null means the word is not listed.
const Animal* buscarAnimal(const QString& palabra)
{
    for (const Animal& a : animalesPorPalabra)
        if (palabra == texto(a.palabra))
            return &a;
    return nullptr;
}

// "no" has to be a word of its own: «la mano toca al gato» is no denial. The article is a word
// of its own too, or «sin michi», «con alguien» and «las flores» would lose their first letters.
const QRegularExpression& patronToque()
{
    // Group 1 is the denial, group 2 the word after the verb, which may be empty. The boundary
    // after the verb makes «tocan» match as a whole instead of stopping at «toca».
    static const QRegularExpression patron(
        QStringLiteral("(\\bno\\s+)?(?:lo\\s+|la\\s+)?"
                       "(?:toque|toca|tocan|toco|tocar|acaricia|acaricie|acarician|acariciar|agarra|agarre|coge|coja|"
                       "carga|cargue)\\b(?:\\s+(?:a|al)\\b)?(?:\\s+(?:el|la|los|las|mi|su)\\b)?\\s*([a-záéíóúñ]*)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return patron;
}

const QRegularExpression& patronDonde()
{
    // Group 2 is the «no» inside «donde no sale», group 3 is «sin» or «con», and group 4 is the
    // thing named, which must have at least one letter.
    static const QRegularExpression patron(
        QStringLiteral("(donde\\s+(no\\s+)?(?:sale|salen|aparece|aparecen|está|esta|están|estan|se\\s+ve|se\\s+ven|hay)"
                       "|\\b(sin|con)\\b)\\s+(?:a\\s+)?(?:(?:el|la|los|las|un|una|al|mi|su)\\b)?\\s*([a-záéíóúñ]+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return patron;
}

// The word right after the one read, and a verb of speech there.
const QRegularExpression& patronPalabraSiguiente()
{
    static const QRegularExpression patron(QStringLiteral("\\s+([a-záéíóúñ]+)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return patron;
}

const QRegularExpression& patronHabla()
{
    static const QRegularExpression patron(QStringLiteral("\\s+(?:habl|dic|dig)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return patron;
}

bool esPalabraDePersona(const QString& palabra)
{
    return std::any_of(palabrasDePersona.cbegin(), palabrasDePersona.cend(),
                       [&palabra](const char16_t* p) { return palabra == texto(p); });
}

// A group that took no part in the match starts at −1, which tells an absent «no» from a present
// one.
bool participa(const QRegularExpressionMatch& m, int grupo)
{
    return m.capturedStart(grupo) >= 0;
}

std::optional<PedidoVisual> leerToque(const QString& t)
{
    if (!patronToque().isValid())
        return std::nullopt;
    const QRegularExpressionMatch m = patronToque().match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const Animal* animal = buscarAnimal(m.captured(2));
    // The word after the verb may not be the animal: «el gato que toca la mano» captures «mano».
    // The whole request is then searched, in table order, and «gato» is found.
    for (qsizetype k = 0; !animal && k < qsizetype(animalesPorPalabra.size()); ++k)
        if (t.contains(texto(animalesPorPalabra[k].palabra)))
            animal = &animalesPorPalabra[k];
    if (!animal)
        return std::nullopt;
    // Both kinds are required because the test compares hand boxes with animal boxes. «no toca al
    // perro» gives the word «toca al perro», `negado` true and the id "Dog".
    return PedidoVisual{QStringLiteral("toca al ") + texto(animal->palabra), participa(m, 1), verToque(texto(animal->id)),
                        {QString(MotorVision::tipoMano), tipoDeAnimal(texto(animal->id))}};
}

std::optional<PedidoVisual> leerPresencia(const QString& t)
{
    if (!patronDonde().isValid())
        return std::nullopt;
    const QRegularExpressionMatch m = patronDonde().match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QString palabra = m.captured(4);
    // «donde no sale el perro» is negated through group 2 and «sin el gato» through group 3; «con
    // el gato» is not negated.
    const bool negado = participa(m, 2) || m.captured(3) == u"sin";
    // «donde no sale nadie», «donde no hay ninguna persona»: where no one is seen, however the
    // sentence is negated. «donde no hay nadie hablando» is about speech, not the picture.
    const auto despues = [&t, &m](const QRegularExpression& patron) {
        // Anchored where group 4 ends, so only the text that follows directly can match, not a
        // similar word further on.
        return patron.match(t, m.capturedEnd(4), QRegularExpression::NormalMatch,
                            QRegularExpression::AnchorAtOffsetMatchOption);
    };
    if (palabra == u"nadie") {
        if (despues(patronHabla()).hasMatch())
            return std::nullopt;
        return PedidoVisual{palabra, true, verPersona(), {QString(MotorVision::tipoPersona)}};
    }
    if (palabra == u"ninguna" || palabra == u"ninguno" || palabra == u"ningún" || palabra == u"ningun") {
        const QRegularExpressionMatch siguiente = despues(patronPalabraSiguiente());
        // Only a word for a person may follow; «ningún gato» gives no request.
        if (!siguiente.hasMatch() || !esPalabraDePersona(siguiente.captured(1)))
            return std::nullopt;
        return PedidoVisual{palabra + u' ' + siguiente.captured(1), true, verPersona(),
                            {QString(MotorVision::tipoPersona)}};
    }
    if (const Animal* a = buscarAnimal(palabra))
        return PedidoVisual{palabra, negado, verAnimal(texto(a->id)), {tipoDeAnimal(texto(a->id))}};
    if (esPalabraDePersona(palabra))
        return PedidoVisual{palabra, negado, verPersona(), {QString(MotorVision::tipoPersona)}};
    for (const Escena& e : escenasPorPalabra) {
        if (palabra != texto(e.palabra))
            continue;
        QStringList ids;
        // Skips the empty second place of scenes that have a single label.
        for (const char16_t* id : e.ids)
            if (id)
                ids.append(texto(id));
        return PedidoVisual{palabra, negado, verEscena(ids), {QString(MotorVision::tipoEscena)}};
    }
    return std::nullopt;
}

// A label missing from the frame counts as not seen.
bool verEtiqueta(const Mirada& m, const QString& id)
{
    const auto e = m.etiquetas.constFind(id);
    return e != m.etiquetas.cend() && *e > umbralVisto;
}

} // namespace

std::optional<PedidoVisual> interpretarPedidoVisual(const QString& pedido)
{
    // Composed form, so a typed «niño» in decomposed form still reads as the table's word.
    const QString t = pedido.toLower().normalized(QString::NormalizationForm_C);
    // Touch goes first because «donde sale alguien que toca al perro» would otherwise be read as
    // just a person. When no animal is named, as in «donde sale la persona que toca la flor», the
    // presence reading still gets its turn.
    if (auto toque = leerToque(t))
        return toque;
    return leerPresencia(t);
}

bool puedeVerPedido(const MotorVision& motor, const PedidoVisual& pedido)
{
    return std::all_of(pedido.tipos.cbegin(), pedido.tipos.cend(),
                       [&motor](const QString& tipo) { return motor.puedeVer(tipo); });
}

namespace {

// The stretches of one source's frames: none starts before `comienzo`, and one that reaches the
// last frame ends at `fin`.
QList<std::pair<double, double>> buscarEnFuente(bool negado, const PruebaMirada& prueba, const QList<Mirada>& miradas,
                                                double comienzo, double fin, double paso)
{
    const qsizetype n = miradas.size();
    QList<bool> marcas;
    marcas.reserve(n);
    // The flag inverts the test here, so everything below works on frames that answer the request,
    // negated or not.
    for (const Mirada& m : miradas)
        marcas.append(prueba(m) != negado);
    // Fills a single miss between two hits: 1 0 1 becomes 1 1 1, while 1 0 0 1 stays as it is. The
    // first and last frames are never filled. As this follows the negation, one frame with the cat
    // inside a long «sin el gato» stretch is bridged too.
    for (qsizetype i = 1; i + 1 < n; ++i)
        if (marcas[i - 1] && marcas[i + 1] && !marcas[i])
            marcas[i] = true;

    // Limits fall halfway between samples. With frames at 0, 0.5, 1 and 1.5, a step of 0.5 and the
    // middle two marked, the stretch runs from 0.25 to 1.25.
    const double h = paso * 0.5;
    QList<std::pair<double, double>> tramos;
    qsizetype i = 0;
    while (i < n) {
        if (!marcas[i]) {
            ++i;
            continue;
        }
        qsizetype e = i;
        while (e + 1 < n && marcas[e + 1])
            ++e;
        const double inicio = std::max(comienzo, miradas[i].t - h);
        // The last frame has no successor to set the limit, so the stretch takes the source's own
        // end, covering any tail after the last sample.
        const double hasta = e == n - 1 ? fin : std::max(comienzo, miradas[e + 1].t - h);
        // The slack keeps a stretch of exactly the minimum length from being lost to rounding.
        if (hasta - inicio + holgura >= tramoMinimo)
            tramos.append({inicio, hasta});
        i = e + 1;
    }
    return tramos;
}

} // namespace

QList<std::pair<double, double>> buscarTramosVisuales(bool negado, const PruebaMirada& prueba,
                                                      const QList<Mirada>& miradas, double duracion, double paso)
{
    return buscarEnFuente(negado, prueba, miradas, 0, duracion, paso);
}

QList<std::pair<double, double>> buscarTramosVisuales(bool negado, const PruebaMirada& prueba,
                                                      const QList<Mirada>& miradas,
                                                      const QList<std::pair<double, double>>& fuentes, double paso)
{
    QList<std::pair<double, double>> tramos;
    for (const auto& [comienzo, fin] : fuentes) {
        QList<Mirada> suyas;
        // The end is exclusive, so a frame on a join belongs to the later source: with sources 0–4
        // and 4–9, the frame at 4 goes to the second. The slack holds that rule for times rounded
        // slightly below the join.
        for (const Mirada& m : miradas)
            if (m.t >= comienzo - holgura && m.t < fin - holgura)
                suyas.append(m);
        // Stretches on both sides of a join stay separate, and the result is in order only if
        // `fuentes` is.
        tramos.append(buscarEnFuente(negado, prueba, suyas, comienzo, fin, paso));
    }
    return tramos;
}

PruebaMirada verAnimal(const QString& id)
{
    // Either source of evidence is enough: the animal list under "Cat" or the label "cat". The id
    // is captured by value because the test outlives this call.
    return [id, etiqueta = id.toLower()](const Mirada& m) {
        return m.animales.contains(id) || verEtiqueta(m, etiqueta);
    };
}

PruebaMirada verPersona()
{
    // A visible hand counts as a person even when no body was found, so «sin personas» also leaves
    // out frames showing only a hand.
    return [](const Mirada& m) { return m.personas > 0 || !m.manos.isEmpty(); };
}

PruebaMirada verEscena(const QStringList& ids)
{
    // One label over the threshold is enough: «calle» holds with either "road" or "street".
    return [ids](const Mirada& m) {
        return std::any_of(ids.cbegin(), ids.cend(), [&m](const QString& id) { return verEtiqueta(m, id); });
    };
}

PruebaMirada verToque(const QString& id)
{
    return [id](const Mirada& m) {
        // An animal without boxes gives an empty list, hence no touch.
        const QList<QRectF> cajas = m.cajasAnimales.value(id);
        for (const QRectF& mano : m.manos)
            for (const QRectF& caja : cajas)
                if (mano.intersects(caja.adjusted(-margenToque, -margenToque, margenToque, margenToque)))
                    return true;
        return false;
    };
}
