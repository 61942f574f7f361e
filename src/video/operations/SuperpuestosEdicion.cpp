// Adding, editing and deleting overlays; lookups and the targets of an edit.

#include "service/RelojServicio.h"
#include "video/requests/EdicionVideo.h"

#include <algorithm>
#include <cmath>

namespace {

// The shortest an overlay gets once edited, and how far before the end a late one starts.
constexpr double largoMinimo = 0.2;
constexpr double margenFinal = 0.5;

// Sets only the fields a kind needs to differ in; the rest keep the values of a
// default-constructed Superpuesto. It runs before the caller's callback, so whatever it sets here
// can still be overridden there.
void ajustarPorTipo(Superpuesto& s)
{
    switch (s.tipo.caso) {
    case Superpuesto::Tipo::Caso::texto:
        s.y = 0.8;
        s.escala = 0.07;
        break;
    case Superpuesto::Tipo::Caso::estampa:
        s.x = 0.8;
        s.y = 0.22;
        s.escala = 0.12;
        s.entrada = Superpuesto::Animacion::saltar;
        break;
    case Superpuesto::Tipo::Caso::imagen:
        s.escala = 0.35;
        s.entrada = Superpuesto::Animacion::crecer;
        break;
    case Superpuesto::Tipo::Caso::trazo:
        break;
    }
}

// Joins verb and overlay into the label of a change. Texts get the fixed word "texto", giving
// "Editar texto"; other kinds use their own label.
QString nombreDeCambio(const QString& verbo, const Superpuesto& s)
{
    if (s.tipo.caso == Superpuesto::Tipo::Caso::texto)
        return verbo + QStringLiteral(" texto");
    return verbo + u' ' + s.obtenerEtiqueta();
}

} // namespace

QUuid EdicionVideo::agregarSuperpuesto(const Superpuesto::Tipo& tipo, std::optional<double> inicio, double largo)
{
    // The empty callback is allowed: agregarSuperpuestoConfigurado tests it before calling.
    return agregarSuperpuestoConfigurado(tipo, inicio, largo, {});
}

QUuid EdicionVideo::agregarSuperpuestoVariante(const Superpuesto::Tipo& tipo, std::optional<double> inicio,
                                               double largo)
{
    // Runs after the defaults of the kind, so a sticker ends up with y 0.8 and scale 0.07 in place
    // of 0.22 and 0.12, but keeps x 0.8 and its jump entrance.
    return agregarSuperpuestoConfigurado(tipo, inicio, largo, [](Superpuesto& s) {
        s.y = 0.8;
        s.escala = 0.07;
    });
}

// The other adding methods here end up in this one. The order matters: times first, then the
// defaults of the kind, then the caller's callback, and last the rules for a still image, which
// nobody may override.
QUuid EdicionVideo::agregarSuperpuestoConfigurado(const Superpuesto::Tipo& tipo, std::optional<double> inicio,
                                                  double largo, const std::function<void(Superpuesto&)>& configurar)
{
    const double total = obtenerDuracionEditada();
    double t = inicio ? *inicio : obtenerCabezal();
    // A NaN would slip through the comparison with 0 and through the min and max below, so
    // finiteness is tested as well.
    if (!std::isfinite(t) || t < 0)
        t = 0;

    Superpuesto nuevo;
    nuevo.tipo = tipo;
    // With 10 s of edit and t = 9.8 the overlay starts at 9.5; a length of 3 then ends at 10, not
    // 12.5. With 0.3 s of edit, total - 0.5 is negative and the outer max brings the start back to
    // 0.
    nuevo.inicio = std::max(0.0, std::min(t, total - margenFinal));
    nuevo.fin = std::min(nuevo.inicio + largo, total);
    ajustarPorTipo(nuevo);
    if (configurar)
        configurar(nuevo);
    // A still image has no moments to choose from, so the overlay spans the whole duration without
    // animations. This comes after the callback so that neither it nor the defaults of the kind
    // can bring an animation back.
    if (esImagen_) {
        nuevo.inicio = 0;
        nuevo.fin = total;
        nuevo.entrada = Superpuesto::Animacion::ninguna;
        nuevo.salida = Superpuesto::Animacion::ninguna;
    }

    // The change is recorded before the list is replaced, the same order as in editarSuperpuesto
    // and borrarSuperpuesto. Keep it when adding a new operation.
    recordar(nombreDeCambio(QStringLiteral("Añadir"), nuevo));
    QList<Superpuesto> lista = superpuestos_;
    lista.append(nuevo);
    ponerSuperpuestos(lista);
    // Selected once the list already holds the overlay, so the selection does not name an id that
    // is missing from it.
    ponerSeleccion(Seleccion{Seleccion::Caso::superpuesto, nuevo.id});
    return nuevo.id;
}

// Places a stroke at the playhead for 3 s, without animations. A stroke with no points is dropped
// before anything is recorded.
void EdicionVideo::agregarTrazo(const Trazo& trazo)
{
    if (trazo.puntos.isEmpty())
        return;
    agregarSuperpuestoConfigurado(Superpuesto::Tipo::deTrazo(trazo), std::nullopt, 3, [](Superpuesto& s) {
        s.entrada = Superpuesto::Animacion::ninguna;
        s.salida = Superpuesto::Animacion::ninguna;
    });
    // The canvas stays ready for the next stroke.
    ponerSeleccion(std::nullopt);
    // Blur is composed into the frames, unlike the other brushes, which the canvas draws.
    if (trazo.pincel == Trazo::Pincel::difuminar)
        programarReconstruccion();
}

// Tests run from general to specific and later ones win; a field no word speaks of keeps its
// value. "pequeña en la esquina" first gets 0.82, 0.15 and scale 0.2, then the last test lowers
// the scale to 0.18. The stems "pequeñ" and "chiquit" cover the different endings.
void EdicionVideo::colocarSegunPalabras(Superpuesto& s, const QString& texto)
{
    if (texto.contains(u"medio") || texto.contains(u"centro")) {
        s.x = 0.5;
        s.y = 0.5;
    }
    if (texto.contains(u"arriba"))
        s.y = 0.2;
    else if (texto.contains(u"abajo"))
        s.y = 0.8;
    if (texto.contains(u"izquierda"))
        s.x = 0.25;
    else if (texto.contains(u"derecha"))
        s.x = 0.75;
    if (texto.contains(u"esquina")) {
        s.x = 0.82;
        s.y = 0.15;
        s.escala = 0.2;
    }
    if (texto.contains(u"grande") || texto.contains(u"toda la pantalla"))
        s.escala = 0.9;
    else if (texto.contains(u"pequeñ") || texto.contains(u"chiquit"))
        s.escala = 0.18;
}

ColorRGB EdicionVideo::convertirColorTexto(ColorTexto color)
{
    // The palette's own numbers: a QColor keeps 16 bits a channel, and the brush's first colour
    // must equal the red swatch exactly.
    switch (color) {
    case ColorTexto::blanco: return {0.97, 0.97, 0.97};
    case ColorTexto::negro: return {0.18, 0.18, 0.23};
    case ColorTexto::azul: return {0.27, 0.37, 0.85};
    case ColorTexto::amarillo: return {1, 0.84, 0.2};
    case ColorTexto::rojo: return {0.9, 0.22, 0.2};
    case ColorTexto::verde: return {0.2, 0.72, 0.42};
    case ColorTexto::naranja: return {0.98, 0.55, 0.16};
    case ColorTexto::rosa: return {0.95, 0.42, 0.68};
    case ColorTexto::morado: return {0.55, 0.36, 0.85};
    }
    // Reached only by a value without a case above. Leaving out a default label lets the compiler
    // warn when the enum gains a colour.
    return ColorRGB::desdeColor(obtenerColor(color));
}

// Replaces the marks and then stamps the moment they were set. An end before its start is raised
// to it, so (5, 3) becomes (5, 5) and no mark has a negative length.
void EdicionVideo::marcarTramos(const QList<std::pair<double, double>>& tramos)
{
    QList<std::pair<double, double>> marcas;
    marcas.reserve(tramos.size());
    for (const auto& [a, b] : tramos)
        marcas.append({a, std::max(a, b)});
    ponerMarcas(marcas);
    ponerMarcadoEn(reloj_->ahora());
}

// Takes a start and a length, not an end: 5 and 3 describe 5 to 8. The text begins with a space so
// replies can append it directly, and is empty for a still image, which has no times to tell.
QString EdicionVideo::describirTramo(double inicio, double largo) const
{
    if (esImagen_)
        return {};
    return QStringLiteral(" de ") + formatearMinutosSegundos(inicio) + QStringLiteral(" a ")
         + formatearMinutosSegundos(inicio + largo);
}

// The single path for changing an existing overlay. The callback works on a copy and may leave any
// times in it, as they are clamped afterwards. An unknown id, or a change that leaves the overlay
// equal, records nothing.
void EdicionVideo::editarSuperpuesto(const QUuid& id, const std::function<void(Superpuesto&)>& cambio)
{
    const auto it = std::find_if(superpuestos_.cbegin(), superpuestos_.cend(),
                                 [&id](const Superpuesto& s) { return s.id == id; });
    if (it == superpuestos_.cend())
        return;
    // The position is kept as an index because the change is written into a copy of the list,
    // where this iterator would not belong.
    const qsizetype indice = it - superpuestos_.cbegin();
    Superpuesto copia = *it;
    cambio(copia);

    // Below 0.2 s of edit both limits cannot hold: the overlay then spans 0 to 0.2.
    const double total = obtenerDuracionEditada();
    // The end depends on the start already clamped, so this line goes first. With 10 s of edit, a
    // start of 12 becomes 9.8 and the end 10.
    copia.inicio = std::max(0.0, std::min(copia.inicio, total - largoMinimo));
    copia.fin = std::max(std::min(copia.fin, total), copia.inicio + largoMinimo);
    // Compared after clamping, so pushing an overlay further against a limit it already touches
    // adds no entry to the history.
    if (copia == superpuestos_.at(indice))
        return;

    // The id goes along as the key for grouping, so edits of two different overlays carry
    // different keys.
    recordarAgrupando(nombreDeCambio(QStringLiteral("Editar"), copia), id.toString(QUuid::WithoutBraces));
    QList<Superpuesto> lista = superpuestos_;
    lista[indice] = copia;
    ponerSuperpuestos(lista);
}

void EdicionVideo::cambiarTextoSuperpuesto(const QUuid& id, const QString& texto)
{
    editarSuperpuesto(id, [&texto](Superpuesto& s) { s.tipo = Superpuesto::Tipo::deTexto(texto); });
}

void EdicionVideo::cambiarColorSuperpuesto(const QUuid& id, ColorTexto color)
{
    // A palette colour must clear the custom one, or both would stay set. The custom setter below
    // does the opposite and leaves the palette colour as it was.
    editarSuperpuesto(id, [color](Superpuesto& s) {
        s.color = color;
        s.colorPropio.reset();
    });
}

void EdicionVideo::cambiarColorPropioSuperpuesto(const QUuid& id, const QColor& color)
{
    editarSuperpuesto(id, [&color](Superpuesto& s) { s.colorPropio = ColorRGB::desdeColor(color); });
}

void EdicionVideo::colocarSuperpuestoEnAltura(const QUuid& id, double altura)
{
    editarSuperpuesto(id, [altura](Superpuesto& s) {
        s.x = 0.5;
        s.y = altura;
    });
}

void EdicionVideo::cambiarAManoSuperpuesto(const QUuid& id, bool aMano)
{
    editarSuperpuesto(id, [aMano](Superpuesto& s) { s.aMano = aMano; });
}

void EdicionVideo::cambiarNegritaSuperpuesto(const QUuid& id, bool negrita)
{
    editarSuperpuesto(id, [negrita](Superpuesto& s) { s.negrita = negrita; });
}

void EdicionVideo::cambiarFondoSuperpuesto(const QUuid& id, bool fondo)
{
    editarSuperpuesto(id, [fondo](Superpuesto& s) { s.fondo = fondo; });
}

void EdicionVideo::cambiarEscalaSuperpuesto(const QUuid& id, double escala)
{
    editarSuperpuesto(id, [escala](Superpuesto& s) { s.escala = escala; });
}

void EdicionVideo::cambiarTransparenciaSuperpuesto(const QUuid& id, double transparencia)
{
    // The overlay stores opacity, so the value is inverted: a transparency of 0.3 is kept as 0.7.
    editarSuperpuesto(id, [transparencia](Superpuesto& s) { s.opacidad = 1 - transparencia; });
}

void EdicionVideo::cambiarEntradaSuperpuesto(const QUuid& id, Superpuesto::Animacion entrada)
{
    editarSuperpuesto(id, [entrada](Superpuesto& s) { s.entrada = entrada; });
}

void EdicionVideo::cambiarSalidaSuperpuesto(const QUuid& id, Superpuesto::Animacion salida)
{
    editarSuperpuesto(id, [salida](Superpuesto& s) { s.salida = salida; });
}

void EdicionVideo::moverSuperpuestoEnTiempo(const QUuid& id, double deltaInicio, double deltaFin)
{
    // Equal deltas move the overlay; a single one trims an edge. For an overlay at 2 to 5, a start
    // delta of 4 gives 6 to 5, which editarSuperpuesto turns into 6 to 6.2. A move past the end of
    // the edit shortens the overlay rather than pushing it back whole.
    editarSuperpuesto(id, [deltaInicio, deltaFin](Superpuesto& s) {
        s.inicio += deltaInicio;
        s.fin += deltaFin;
    });
}

void EdicionVideo::borrarSuperpuesto(const QUuid& id)
{
    const std::optional<Superpuesto> superpuesto = buscarSuperpuesto(id);
    if (!superpuesto)
        return;
    // Needs the overlay found above for its label, so the lookup must come before the removal.
    recordar(nombreDeCambio(QStringLiteral("Borrar"), *superpuesto));
    QList<Superpuesto> lista = superpuestos_;
    lista.removeIf([&id](const Superpuesto& s) { return s.id == id; });
    ponerSuperpuestos(lista);
    // A selection on something else survives the deletion.
    if (seleccion_ && seleccion_->caso == Seleccion::Caso::superpuesto && seleccion_->id == id)
        ponerSeleccion(std::nullopt);
}

// Finds the last source that starts at or before the clip, which relies on the sources being in
// ascending order of start. The 0.001 absorbs rounding: a clip at 12.4995 still belongs to a
// source starting at 12.5. When none fits, or the list is empty, the result is 0, so check for
// sources before indexing.
int EdicionVideo::obtenerIndiceFuente(const Pieza& pieza) const
{
    for (qsizetype i = fuentes_.size() - 1; i >= 0; --i)
        if (fuentes_.at(i).desde <= pieza.inicio + 0.001)
            return int(i);
    return 0;
}

// In order of precedence: the selected clip if asked for, the target kept from a question, and
// otherwise all clips. Asking for the selected one with no clip selected is no error; it falls
// through to the next rule.
QSet<QUuid> EdicionVideo::elegirPiezasDestino(bool soloElegida) const
{
    if (soloElegida && hayPiezaElegida())
        return {seleccion_->id};
    // A confirmed look goes to what its question was about, not to a clip added since.
    if (destinoPreguntado_)
        return *destinoPreguntado_;
    QSet<QUuid> ids;
    ids.reserve(piezas_.size());
    for (const Pieza& p : piezas_)
        ids.insert(p.id);
    return ids;
}

// The selected music alone or, failing that, all of it in list order.
QList<QUuid> EdicionVideo::elegirMusicasDestino() const
{
    if (seleccion_ && seleccion_->caso == Seleccion::Caso::musica)
        return {seleccion_->id};
    QList<QUuid> ids;
    ids.reserve(musica_.size());
    for (const Musica& m : musica_)
        ids.append(m.id);
    return ids;
}

bool EdicionVideo::hayPiezaElegida() const
{
    return seleccion_ && seleccion_->caso == Seleccion::Caso::pieza;
}
