// Look edits of pieces: colour grade, framing and background removal.

#include "video/model/Casos.h"
#include "video/operations/Manejador.h"
#include "video/requests/EdicionVideo.h"

#include <algorithm>

namespace {

// The prefix joined to nombre makes the key given to recordarAgrupando: "color" and "Filtro" give
// "colorFiltro". Edits of two families that share a nombre therefore keep separate keys.
const QString prefijoColor = QStringLiteral("color");
const QString prefijoGeometria = QStringLiteral("geometria");
const QString prefijoRecorte = QStringLiteral("recorte");

// The argument order decides what NaN becomes: the inner min returns alto when the comparison
// fails, so acotar(NaN, 1, 4) gives 4 and no NaN is stored.
double acotar(double valor, double bajo, double alto)
{
    return std::max(bajo, std::min(alto, valor));
}

// A stored grade may hold fewer than eight bands: the missing ones are zero, written out on the
// first band edit. A band outside the eight changes nothing.
void ponerBanda(ColorTramo& c, int banda, double ColorTramo::HSL::*campo, double valor)
{
    if (banda < 0 || banda >= 8)
        return;
    // Writing past the stored bands would index out of range. With three bands stored, an edit of
    // band 5 first grows the list to eight, so 3, 4, 6 and 7 exist too. A longer list is not cut.
    if (c.hsl.size() < 8)
        c.hsl.resize(8);
    c.hsl[banda].*campo = valor;
}

} // namespace

// The flag becomes a set of ids before the step is recorded, so the targets are those of the
// selection at the time of the call.
void EdicionVideo::editarPiezas(const QString& prefijo, const QString& nombre, bool soloElegida,
                                const std::function<void(Pieza&)>& cambio)
{
    editarPiezas(prefijo, nombre, elegirPiezasDestino(soloElegida), cambio);
}

// The colour, framing and background edits below all end here. The order matters: the undo step is
// recorded while piezas_ still holds the old values, then the changed list is put in place, and
// the rebuild is requested last. Ids in destino that match no piece are ignored.
void EdicionVideo::editarPiezas(const QString& prefijo, const QString& nombre, const QSet<QUuid>& destino,
                                const std::function<void(Pieza&)>& cambio)
{
    // The step is recorded even when nothing is a target, so a slider's group starts where the drag did.
    recordarAgrupando(nombre, prefijo + nombre);
    // The changes go to a copy, so piezas_ stays as it was until ponerPiezas receives the finished
    // list.
    QList<Pieza> lista = piezas_;
    for (Pieza& p : lista)
        if (destino.contains(p.id))
            cambio(p);
    ponerPiezas(lista);
    programarReconstruccion();
}

void EdicionVideo::editarColor(const QString& nombre, bool soloElegida,
                               const std::function<void(ColorTramo&)>& cambio)
{
    // Capturing cambio by reference works because editarPiezas runs the lambda before it returns
    // and does not keep it. A deferred call would need a copy.
    editarPiezas(prefijoColor, nombre, soloElegida, [&cambio](Pieza& p) { cambio(p.color); });
}

void EdicionVideo::editarGeometria(const QString& nombre, bool soloElegida,
                                   const std::function<void(Geometria&)>& cambio)
{
    editarPiezas(prefijoGeometria, nombre, soloElegida, [&cambio](Pieza& p) { cambio(p.geometria); });
}

void EdicionVideo::editarRecorte(const QString& nombre, bool soloElegida, const std::function<void(Recorte&)>& cambio)
{
    editarPiezas(prefijoRecorte, nombre, soloElegida, [&cambio](Pieza& p) {
        // A piece with no Recorte starts from a default one and ends up holding it, even if cambio
        // alters nothing. An edit that must be able to leave the piece without one goes through
        // editarRecorteOpcional.
        Recorte r = p.recorte.value_or(Recorte{});
        cambio(r);
        p.recorte = r;
    });
}

void EdicionVideo::editarRecorteOpcional(const QString& nombre, bool soloElegida,
                                         const std::function<void(std::optional<Recorte>&)>& cambio)
{
    editarRecorteOpcional(nombre, elegirPiezasDestino(soloElegida), cambio);
}

// Takes ids settled beforehand, such as the set buscarPiezasDe returns, so a selection that has
// moved since does not change the targets.
void EdicionVideo::editarRecorteOpcional(const QString& nombre, const QSet<QUuid>& destino,
                                         const std::function<void(std::optional<Recorte>&)>& cambio)
{
    editarPiezas(prefijoRecorte, nombre, destino, [&cambio](Pieza& p) { cambio(p.recorte); });
}

void EdicionVideo::ponerFiltro(const QString& nombre, bool soloElegida, ColorTramo::Filtro filtro)
{
    editarColor(nombre, soloElegida, [filtro](ColorTramo& c) {
        // Choosing no filter clears the whole grade, including brightness, contrast, vignette and
        // the selective bands. Another filter replaces just the filter and its intensity.
        if (filtro == ColorTramo::Filtro::ninguno) {
            c = ColorTramo{};
            return;
        }
        c.filtro = filtro;
        c.intensidad = 1;
    });
}

// Unlike ponerFiltro, ninguno gets no special treatment here: it is stored as the filter, and the
// manual adjustments stay.
void EdicionVideo::ponerFiltroElegido(const QString& nombre, bool soloElegida, ColorTramo::Filtro filtro)
{
    editarColor(nombre, soloElegida, [filtro](ColorTramo& c) {
        c.filtro = filtro;
        c.intensidad = 1;
    });
}

// Keeps the current intensity, so switching filters does not undo a strength already set.
void EdicionVideo::cambiarFiltro(const QString& nombre, bool soloElegida, ColorTramo::Filtro filtro)
{
    editarColor(nombre, soloElegida, [filtro](ColorTramo& c) { c.filtro = filtro; });
}

void EdicionVideo::cambiarIntensidadFiltro(const QString& nombre, bool soloElegida, double intensidad)
{
    editarColor(nombre, soloElegida, [intensidad](ColorTramo& c) { c.intensidad = intensidad; });
}

void EdicionVideo::moverBrillo(const QString& nombre, bool soloElegida, double paso)
{
    editarColor(nombre, soloElegida, [paso](ColorTramo& c) { c.brillo = acotar(c.brillo + paso, -0.5, 0.5); });
}

void EdicionVideo::moverContraste(const QString& nombre, bool soloElegida, double paso)
{
    // One unit of paso is worth 0.15: from 1, a paso of 2 gives 1.3, while 4 would give 1.6 and
    // stops at 1.5.
    editarColor(nombre, soloElegida,
                [paso](ColorTramo& c) { c.contraste = acotar(c.contraste + 0.15 * paso, 0.5, 1.5); });
}

void EdicionVideo::moverSaturacion(const QString& nombre, bool soloElegida, double paso)
{
    editarColor(nombre, soloElegida, [paso](ColorTramo& c) { c.saturacion = acotar(c.saturacion + paso, 0, 2); });
}

void EdicionVideo::moverCalidez(const QString& nombre, bool soloElegida, double paso)
{
    editarColor(nombre, soloElegida, [paso](ColorTramo& c) { c.calidez = acotar(c.calidez + paso, -1, 1); });
}

void EdicionVideo::ponerVineta(const QString& nombre, bool soloElegida, bool quitar, const QString& texto)
{
    // Either the flag or the text can ask for removal. The text match is case-sensitive and
    // expects a plain n.
    const double vineta = quitar || texto.contains(u"sin vineta") ? 0 : 0.6;
    editarColor(nombre, soloElegida, [vineta](ColorTramo& c) { c.vineta = vineta; });
}

// Like the two methods after it, this replaces the band's value instead of adding to it. The band
// is checked inside the change, so one outside 0 to 7 still records a step.
void EdicionVideo::cambiarTonoSelectivo(const QString& nombre, bool soloElegida, int banda, double valor)
{
    editarColor(nombre, soloElegida, [banda, valor](ColorTramo& c) { ponerBanda(c, banda, &ColorTramo::HSL::tono, valor); });
}

void EdicionVideo::cambiarSaturacionSelectiva(const QString& nombre, bool soloElegida, int banda, double valor)
{
    editarColor(nombre, soloElegida, [banda, valor](ColorTramo& c) { ponerBanda(c, banda, &ColorTramo::HSL::saturacion, valor); });
}

void EdicionVideo::cambiarLuzSelectiva(const QString& nombre, bool soloElegida, int banda, double valor)
{
    editarColor(nombre, soloElegida, [banda, valor](ColorTramo& c) { ponerBanda(c, banda, &ColorTramo::HSL::luz, valor); });
}

void EdicionVideo::restablecerColoresSelectivos(const QString& nombre, bool soloElegida)
{
    // Takes the bands from a fresh ColorTramo, leaving the filter and the other adjustments alone.
    editarColor(nombre, soloElegida, [](ColorTramo& c) { c.hsl = ColorTramo{}.hsl; });
}

void EdicionVideo::girar(const QString& nombre, bool soloElegida, bool izquierda)
{
    editarGeometria(nombre, soloElegida, [izquierda](Geometria& g) {
        if (izquierda)
            g.girarIzquierda();
        else
            g.girarDerecha();
    });
}

void EdicionVideo::voltear(const QString& nombre, bool soloElegida, bool vertical)
{
    // Each piece toggles its own flag, so a mixed selection stays mixed, and a second call
    // restores it.
    editarGeometria(nombre, soloElegida, [vertical](Geometria& g) {
        if (vertical)
            g.espejoV = !g.espejoV;
        else
            g.espejoH = !g.espejoH;
    });
}

void EdicionVideo::acercar(const QString& nombre, bool soloElegida, bool alejar, const QString& texto)
{
    const double paso = alejar || texto.contains(u"aleja") ? -0.25 : 0.25;
    // Zoom never drops below 1: from 1.1, a step of -0.25 gives 1.
    editarGeometria(nombre, soloElegida, [paso](Geometria& g) { g.zoom = acotar(g.zoom + paso, 1, 4); });
}

void EdicionVideo::quitarRecorteGeometria(const QString& nombre, bool soloElegida)
{
    fijarRecorteGeometria(nombre, soloElegida, std::nullopt);
}

// This sets the rectangle inside Geometria, not the piece's own Recorte, which holds the
// background removal; hence the geometry key. An empty rect clears it.
void EdicionVideo::fijarRecorteGeometria(const QString& nombre, bool soloElegida,
                                         const std::optional<Geometria::Rect>& rect)
{
    editarGeometria(nombre, soloElegida, [&rect](Geometria& g) { g.recorte = rect; });
}

void EdicionVideo::devolverFondo(const QString& nombre, bool soloElegida)
{
    // Drops the key colour along with the rest, so a later background edit starts again from
    // defaults.
    editarRecorteOpcional(nombre, soloElegida, [](std::optional<Recorte>& r) { r.reset(); });
}

void EdicionVideo::cambiarColorClave(const QString& nombre, bool soloElegida, const ColorRGB& clave)
{
    editarRecorte(nombre, soloElegida, [&clave](Recorte& r) { r.clave = clave; });
}

void EdicionVideo::ponerFondoBlanco(const QString& nombre, bool soloElegida)
{
    editarRecorte(nombre, soloElegida, [](Recorte& r) { r.ponerDetrasBlanco(); });
}

std::function<void(const QString&)> EdicionVideo::responderFiltro(bool soloElegida, int paso, Operacion operacion)
{
    // The piece chosen when asked: a filter for it never goes to another one chosen since.
    const std::optional<QUuid> elegida =
        soloElegida && hayPiezaElegida() ? std::optional(seleccion_->id) : std::nullopt;
    return crearManejador(this, paso, idDePaso(paso),
                          [soloElegida, paso, operacion, elegida](EdicionVideo& sesion, const QString& clave) {
                              // An unknown key leaves both the edit and the step untouched.
                              const auto filtro = desdeValorCrudo<ColorTramo::Filtro>(clave);
                              if (!filtro)
                                  return;
                              const auto& ahora = sesion.seleccion();
                              // If no piece was chosen when asked, elegida is empty and equals no
                              // id, so an answer meant for the chosen piece is refused.
                              const bool mismo = ahora && ahora->caso == Seleccion::Caso::pieza && ahora->id == elegida;
                              if (soloElegida && !mismo) {
                                  sesion.cerrarPaso(paso, Paso::Tipo::nada,
                                                    QStringLiteral("Ese tramo ya no es el elegido: no puse ningún filtro."),
                                                    darIcono(operacion));
                                  return;
                              }
                              // Targets are worked out again from the current selection, which the
                              // check above has just matched to the piece asked about. Without
                              // soloElegida, they are whatever elegirPiezasDestino gives at answer
                              // time.
                              sesion.ponerFiltroElegido(QStringLiteral("Filtro"), soloElegida, *filtro);
                              sesion.ponerHerramienta(Herramienta::filtros);
                              sesion.cerrarPaso(paso, Paso::Tipo::hecho,
                                                QStringLiteral("Puse el filtro ") + obtenerNombre(*filtro) + u'.',
                                                darIcono(operacion));
                          });
}
