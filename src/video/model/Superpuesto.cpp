/*
 * Computes how an overlay looks at a given instant, and labels, compares, hashes and stores it.
 * Its content, `Tipo`, is a tagged value whose `caso` selects the one payload that equality,
 * hashing and JSON look at. `calcularAnimacion` derives opacity, shift and scale from the time
 * alone and changes nothing, so instants can be asked for in any order.
 */
#include "video/model/Superpuesto.h"

#include "video/model/Json.h"
#include "video/model/Recorte.h"

#include <algorithm>
#include <cmath>

namespace {

// Kept in the order of `Tipo::Caso`, since writing indexes it by enumerator and reading casts the
// position back; reordering one alone would make stored overlays load as another kind.
const QStringList casosTipo{QStringLiteral("texto"), QStringLiteral("estampa"), QStringLiteral("imagen"),
                            QStringLiteral("trazo")};

// The pop: from 0.3 past full size to 1.1 at 0.7, settling at 1.
double saltoEscala(double p)
{
    // Both ramps give 1.1 at 0.7, so the scale does not jump there; p = 0.35 gives 0.7 and p =
    // 0.85 gives 1.05.
    return p < 0.7 ? 0.3 + 0.8 * p / 0.7 : 1.1 - 0.1 * (p - 0.7) / 0.3;
}

} // namespace

bool operator==(const Superpuesto::Tipo& a, const Superpuesto::Tipo& b)
{
    if (a.caso != b.caso)
        return false;
    // Only the payload in use counts, so leftovers in the other fields do not make two contents
    // differ.
    switch (a.caso) {
    case Superpuesto::Tipo::Caso::texto:
    case Superpuesto::Tipo::Caso::estampa: return a.texto == b.texto;
    case Superpuesto::Tipo::Caso::imagen: return a.url == b.url;
    case Superpuesto::Tipo::Caso::trazo: return a.trazo == b.trazo;
    }
    return false;
}

QJsonObject Superpuesto::Tipo::toJson() const
{
    const QString nombre = casosTipo.at(static_cast<int>(caso));
    switch (caso) {
    case Caso::texto:
    case Caso::estampa: return Json::escribirCaso(nombre, texto);
    case Caso::imagen: return Json::escribirCaso(nombre, Json::escribirUrl(url));
    case Caso::trazo: return Json::escribirCaso(nombre, trazo.toJson());
    }
    return {};
}

Superpuesto::Tipo Superpuesto::Tipo::fromJson(const QJsonValue& valor)
{
    const auto [nombre, interior] = Json::leerCaso(valor, casosTipo, QStringLiteral("tipo"));
    // Each of the four cases carries a payload, so it can be read before the switch.
    const QJsonValue c = Json::carga(interior, nombre);
    switch (static_cast<Caso>(casosTipo.indexOf(nombre))) {
    case Caso::texto: return deTexto(Json::texto(c, nombre));
    case Caso::estampa: return deEstampa(Json::texto(c, nombre));
    case Caso::imagen: return deImagen(Json::url(c, nombre));
    case Caso::trazo: return deTrazo(Trazo::fromJson(c));
    }
    return {};
}

Superpuesto::Animado Superpuesto::calcularAnimacion(double t) const
{
    // Both ends belong to the span. With `fin` before `inicio` no instant passes this test and the
    // overlay stays hidden.
    if (t < inicio || t > fin)
        return {0, 0, 1};
    // Each phase lasts at most 0.45 s and never more than a third of the span.
    const double d = (fin - inicio) / 3 < 0.45 ? (fin - inicio) / 3 : 0.45;
    // Neutral values, which also hold between the phases and for `ninguna`.
    double a = 1;
    double o = 0;
    double s = 1;
    // A cubic ease-out, quick at first and slow at the end: half the phase already gives 0.875.
    const auto suave = [](double p) { return 1 - std::pow(1 - p, 3); };

    // A span of 0.9 s gives phases of 0.3 s, one of 3 s gives 0.45 s. With a span of zero, `d` is
    // 0 and neither phase test passes, so the divisions by `d` are not reached.
    if (t < inicio + d) {
        const double p = std::clamp((t - inicio) / d, 0.0, 1.0);
        const double e = suave(p);
        switch (entrada) {
        case Animacion::ninguna: break;
        case Animacion::aparecer: a = e; break;
        case Animacion::deslizar:
            a = e;
            // Starts 0.08 of the frame height below its place and rises; halfway through the phase
            // 0.01 is left.
            o = (1 - e) * 0.08;
            break;
        case Animacion::saltar:
            // Fully opaque by the middle of the phase, while the scale is still growing.
            a = std::min(1.0, 2 * p);
            s = saltoEscala(p);
            break;
        case Animacion::crecer:
            a = e;
            s = 0.6 + 0.4 * e;
            break;
        }
    }
    // The exit runs the same curves backwards: `q` falls from 1 at `fin - d` to 0 at `fin`. As a
    // phase takes at most a third of the span, the entrance is over by now and these factors act
    // on neutral values.
    if (t > fin - d) {
        const double q = std::clamp((fin - t) / d, 0.0, 1.0);
        const double e = suave(q);
        switch (salida) {
        case Animacion::ninguna: break;
        case Animacion::aparecer: a *= e; break;
        case Animacion::deslizar:
            a *= e;
            o += (1 - e) * 0.08;
            break;
        case Animacion::saltar:
            a *= std::min(1.0, 2 * q);
            s *= saltoEscala(q);
            break;
        case Animacion::crecer:
            a *= e;
            s *= 0.6 + 0.4 * e;
            break;
        }
    }
    // The overlay's own opacity is already included, but its `escala` is not: the returned scale
    // is a factor relative to it.
    return {a * opacidad, o, s};
}

QString Superpuesto::obtenerEtiqueta() const
{
    switch (tipo.caso) {
    // An empty text would leave a blank label, so a generic word takes its place.
    case Tipo::Caso::texto: return tipo.texto.isEmpty() ? QStringLiteral("Texto") : tipo.texto;
    case Tipo::Caso::estampa: return tipo.texto;
    case Tipo::Caso::imagen: return nombreSinExtension(tipo.url);
    case Tipo::Caso::trazo: return obtenerNombre(tipo.trazo.pincel);
    }
    return {};
}

QJsonObject Superpuesto::toJson() const
{
    QJsonObject o{
        {QStringLiteral("id"), Json::escribirUuid(id)},
        {QStringLiteral("tipo"), tipo.toJson()},
        {QStringLiteral("inicio"), inicio},
        {QStringLiteral("fin"), fin},
        {QStringLiteral("x"), x},
        {QStringLiteral("y"), y},
        {QStringLiteral("escala"), escala},
        {QStringLiteral("opacidad"), opacidad},
        {QStringLiteral("entrada"), valorCrudo(entrada)},
        {QStringLiteral("salida"), valorCrudo(salida)},
        {QStringLiteral("color"), valorCrudo(color)},
        {QStringLiteral("fondo"), fondo},
        {QStringLiteral("negrita"), negrita},
        {QStringLiteral("aMano"), aMano},
    };
    // Left out rather than written as null; `fromJson` takes a missing key as no colour of its
    // own.
    if (colorPropio)
        o.insert(QStringLiteral("colorPropio"), colorPropio->toJson());
    return o;
}

Superpuesto Superpuesto::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = Json::objeto(valor, QStringLiteral("superpuestos"));
    Superpuesto s;
    s.id = Json::uuid(o, QStringLiteral("id"));
    s.tipo = Tipo::fromJson(Json::requerido(o, QStringLiteral("tipo")));
    s.inicio = Json::numero(o, QStringLiteral("inicio"));
    s.fin = Json::numero(o, QStringLiteral("fin"));
    s.x = Json::numero(o, QStringLiteral("x"));
    s.y = Json::numero(o, QStringLiteral("y"));
    s.escala = Json::numero(o, QStringLiteral("escala"));
    s.opacidad = Json::numero(o, QStringLiteral("opacidad"));
    s.entrada = Json::caso<Animacion>(o, QStringLiteral("entrada"));
    s.salida = Json::caso<Animacion>(o, QStringLiteral("salida"));
    s.color = Json::caso<ColorTexto>(o, QStringLiteral("color"));
    // `presente` is false for a null too; a value that is there must parse as a colour or the read
    // fails.
    if (Json::presente(o, QStringLiteral("colorPropio")))
        s.colorPropio = ColorRGB::fromJson(o.value(QStringLiteral("colorPropio")));
    s.fondo = Json::booleano(o, QStringLiteral("fondo"));
    s.negrita = Json::booleano(o, QStringLiteral("negrita"));
    s.aMano = Json::booleano(o, QStringLiteral("aMano"));
    return s;
}

size_t qHash(const Superpuesto::Tipo& t, size_t semilla) noexcept
{
    switch (t.caso) {
    case Superpuesto::Tipo::Caso::texto:
    case Superpuesto::Tipo::Caso::estampa: return qHashMulti(semilla, int(t.caso), t.texto);
    case Superpuesto::Tipo::Caso::imagen: return qHashMulti(semilla, int(t.caso), t.url);
    case Superpuesto::Tipo::Caso::trazo: return qHashMulti(semilla, int(t.caso), t.trazo);
    }
    return semilla;
}

size_t qHash(const Superpuesto& s, size_t semilla) noexcept
{
    // Covers the same fields as the defaulted `==`; a field added to the struct belongs here too.
    // Whether there is an own colour is mixed in first, and the colour itself follows with `h` as
    // its seed.
    size_t h = qHashMulti(semilla, s.id, s.tipo, s.inicio, s.fin, s.x, s.y, s.escala, s.opacidad, int(s.entrada),
                          int(s.salida), int(s.color), s.colorPropio.has_value());
    if (s.colorPropio)
        h = qHash(*s.colorPropio, h);
    return qHashMulti(h, s.fondo, s.negrita, s.aMano);
}
