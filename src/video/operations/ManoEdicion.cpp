// The edits the views make by hand: pieces, songs, strokes, comparison, crop and look sliders.

#include "video/requests/EdicionVideo.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {

// The shortest piece or song an edit leaves.
constexpr double largoMinimo = 0.2;
// How close two times are to count as touching.
constexpr double toque = 0.001;
// No division this close to either end of the video on screen.
constexpr double margenExtremos = 0.3;
// A pending crop this close to the whole frame means no crop.
constexpr double cuadroEntero = 0.995;

// Used in grouping keys, so that edits to different pieces or songs don't fall into the same undo
// group.
QString texto(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

} // namespace

// Pieces.

void EdicionVideo::recortarPieza(const QUuid& id, std::optional<double> nuevoInicio, std::optional<double> nuevoFin)
{
    const auto it = std::find_if(piezas_.cbegin(), piezas_.cend(), [&id](const Pieza& p) { return p.id == id; });
    if (it == piezas_.cend())
        return;
    const qsizetype i = it - piezas_.cbegin();
    Pieza pieza = *it;

    // These hold if no source matches: the piece may then range over the whole duration.
    double desde = 0;
    double finFuente = duracion_;
    // Going backwards finds the last source that starts at or before the piece, which relies on
    // the sources being in order of `desde`. With sources at 0 to 10 and 10 to 25, a piece
    // starting at 12 is held between 10 and 25.
    for (qsizetype f = fuentes_.size() - 1; f >= 0; --f) {
        if (fuentes_.at(f).desde <= pieza.inicio + toque) {
            desde = fuentes_.at(f).desde;
            finFuente = desde + fuentes_.at(f).duracion;
            break;
        }
    }
    // The previous piece is a limit only if its footage lies before this one's. For a piece
    // starting at 8, a neighbour ending at 6 sets the limit at 6. After a reorder the neighbour
    // may end at 20, and then only the source limits it.
    double bajo = desde;
    if (i > 0 && piezas_.at(i - 1).fin <= pieza.inicio + toque)
        bajo = std::max(desde, piezas_.at(i - 1).fin);
    // The same on the other side: the next piece counts only if its footage comes later, and the
    // source's end caps the result.
    double alto = duracion_;
    if (i + 1 < piezas_.size() && piezas_.at(i + 1).inicio >= pieza.fin - toque)
        alto = piezas_.at(i + 1).inicio;
    alto = std::min(alto, finFuente);

    // The bounds win over the 0.2 s floor: a piece already shorter than the floor never grows
    // over its neighbour or out of its source.
    const double limiteBajo = std::min(pieza.inicio, bajo);
    const double limiteAlto = std::max(pieza.fin, alto);
    // With limits 6 to 12 and a piece from 8 to 9, asking for a start of 5 gives 6, and asking for
    // 8.95 gives 8.8, which leaves the shortest length.
    if (nuevoInicio)
        pieza.inicio = std::max(limiteBajo, std::min(pieza.fin - largoMinimo, std::max(*nuevoInicio, limiteBajo)));
    // This uses the start just set, so when both ends are given the minimum length is measured
    // from the new start.
    if (nuevoFin)
        pieza.fin = std::min(limiteAlto, std::max(pieza.inicio + largoMinimo, std::min(*nuevoFin, limiteAlto)));
    // A drag held against a limit changes nothing and must not add an undo entry.
    if (pieza == *it)
        return;

    recordarAgrupando(QStringLiteral("Recortar"), QStringLiteral("recortar") + texto(id));
    QList<Pieza> lista = piezas_;
    lista[i] = pieza;
    ponerPiezas(lista);
    programarReconstruccion();
}

void EdicionVideo::cambiarTransicionPieza(const QUuid& id, const QString& nombre,
                                          std::optional<Transicion> transicion)
{
    editarPieza(id, nombre, [&transicion](Pieza& p) { p.transicion = transicion; });
}

void EdicionVideo::cambiarDuracionTransicionPieza(const QUuid& id, const QString& nombre, double segundos)
{
    editarPieza(id, nombre, [segundos](Pieza& p) { p.duracionTransicion = segundos; });
}

void EdicionVideo::cambiarVelocidadPieza(const QUuid& id, const QString& nombre, double velocidad)
{
    editarPieza(id, nombre, [velocidad](Pieza& p) { p.velocidad = velocidad; });
}

// The piece stores opacity, the reverse of what the view shows: a transparency of 0.3 is kept as
// 0.7.
void EdicionVideo::cambiarTransparenciaPieza(const QUuid& id, const QString& nombre, double transparencia)
{
    editarPieza(id, nombre, [transparencia](Pieza& p) { p.opacidad = 1 - transparencia; });
}

void EdicionVideo::silenciarPieza(const QUuid& id, const QString& nombre, bool mudo)
{
    editarPieza(id, nombre, [mudo](Pieza& p) { p.mudo = mudo; });
}

void EdicionVideo::cambiarVolumenPieza(const QUuid& id, const QString& nombre, double volumen)
{
    editarPieza(id, nombre, [volumen](Pieza& p) { p.volumen = volumen; });
}

// Only the transition goes; `duracionTransicion` keeps its value.
void EdicionVideo::quitarTransicionPieza(const QUuid& id, const QString& nombre)
{
    editarPieza(id, nombre, [](Pieza& p) { p.transicion.reset(); });
}

// The shared path of the single-piece setters. The change is tried on a copy, so an unknown id or
// a value equal to the present one leaves neither an undo entry nor a rebuild.
void EdicionVideo::editarPieza(const QUuid& id, const QString& nombre, const std::function<void(Pieza&)>& cambio)
{
    const auto it = std::find_if(piezas_.cbegin(), piezas_.cend(), [&id](const Pieza& p) { return p.id == id; });
    if (it == piezas_.cend())
        return;
    Pieza copia = *it;
    cambio(copia);
    if (copia == *it)
        return;
    const qsizetype i = it - piezas_.cbegin();
    // The key joins the name of the edit and the piece, so moves of one slider can be grouped
    // while volume and speed on the same piece stay apart.
    recordarAgrupando(nombre, nombre + texto(id));
    QList<Pieza> lista = piezas_;
    lista[i] = copia;
    ponerPiezas(lista);
    programarReconstruccion();
}

void EdicionVideo::quitarPieza(const QUuid& id)
{
    // The last remaining piece can't be removed.
    if (piezas_.size() < 2)
        return;
    const std::optional<Pieza> pieza = buscarPieza(id);
    if (!pieza)
        return;
    // The player goes to where the piece played: its footage may also show on the other side of a clip.
    const double enPantalla = ubicarPieza(id).value_or(std::pair{0.0, 0.0}).first;
    // The place on screen has to be read before this point, while the piece is still in the list.
    recordar(QStringLiteral("Quitar"));
    QList<Pieza> lista = piezas_;
    lista.removeIf([&id](const Pieza& p) { return p.id == id; });
    ponerPiezas(lista);
    ponerSeleccion(std::nullopt);
    // The rebuild waits for a later turn of the event loop, and is dropped if the session is
    // destroyed first.
    QMetaObject::invokeMethod(this, [this, enPantalla] { reconstruirEnPantalla(enPantalla); }, Qt::QueuedConnection);
}

// The division is tried on the live pieces to learn whether it shows, undone, and then made for
// real with an undo entry.
void EdicionVideo::dividirEnCursor()
{
    // Away from the ends of the video on screen, between what plays just before and just after
    // the playhead.
    const double t = obtenerCabezal();
    if (!(t > margenExtremos && t < obtenerDuracionEditada() - margenExtremos))
        return;
    const QList<Pieza> antes = piezas_;
    const auto divisionesAntes = ubicarDivisiones();
    if (!marcarDivisionEn(t))
        return;
    // A mark can be accepted and still add no division on screen. The pieces then go back as they
    // were and nothing is recorded.
    if (ubicarDivisiones() == divisionesAntes) {
        ponerPiezas(antes);
        return;
    }
    const QList<Pieza> despues = piezas_;
    // The undivided pieces return before recording, or undo would restore the list already
    // divided.
    ponerPiezas(antes);
    recordar(QStringLiteral("Dividir"));
    ponerPiezas(despues);
    QMetaObject::invokeMethod(this, [this, t] { reconstruirEnPantalla(t); }, Qt::QueuedConnection);
}

void EdicionVideo::cambiarDuracionTransiciones(double segundos)
{
    if (piezas_.size() < 2)
        return;
    // One key serves for all the cuts, since the slider moves them together.
    recordarAgrupando(QStringLiteral("Duración de las transiciones"), QStringLiteral("duracionTodas"));
    QList<Pieza> lista = piezas_;
    for (qsizetype i = 1; i < lista.size(); ++i)
        lista[i].duracionTransicion = segundos;
    ponerPiezas(lista);
    programarReconstruccion();
}

// Songs.

void EdicionVideo::editarMusica(const QUuid& id, const std::function<void(Musica&)>& cambio)
{
    const auto it = std::find_if(musica_.cbegin(), musica_.cend(), [&id](const Musica& m) { return m.id == id; });
    if (it == musica_.cend())
        return;
    Musica copia = *it;
    cambio(copia);

    const double total = obtenerDuracionEditada();
    const double largo = copia.largoCancion;
    // The start within the song and the start in the video are settled first, because the room for
    // the duration depends on both. In a 60 s video, a 180 s song taken from 170 and placed at 55
    // with a duration of 30 gets the smallest of 30, 5 and 10, so 5.
    copia.desde = std::max(0.0, std::min(largo - largoMinimo, copia.desde));
    copia.inicio = std::max(0.0, std::min(total - largoMinimo, copia.inicio));
    copia.duracion = std::min({copia.duracion, total - copia.inicio, largo - copia.desde});
    if (copia.duracion <= largoMinimo)
        copia.duracion = largoMinimo;
    // Compared after the limits are applied, so a slider pushed past its range leaves no undo
    // entry.
    if (copia == *it)
        return;

    const qsizetype i = it - musica_.cbegin();
    // Unlike for pieces, the key doesn't include which value changed: volume, fades and position
    // of one song share a group.
    recordarAgrupando(QStringLiteral("Música"), QStringLiteral("musica") + texto(id));
    QList<Musica> lista = musica_;
    lista[i] = copia;
    ponerMusica(lista);
    programarReconstruccion();
}

void EdicionVideo::cambiarVolumenMusica(const QUuid& id, double volumen)
{
    editarMusica(id, [volumen](Musica& m) { m.volumen = volumen; });
}

void EdicionVideo::cambiarEntradaMusica(const QUuid& id, double segundos)
{
    editarMusica(id, [segundos](Musica& m) { m.entrada = segundos; });
}

void EdicionVideo::cambiarSalidaMusica(const QUuid& id, double segundos)
{
    editarMusica(id, [segundos](Musica& m) { m.salida = segundos; });
}

void EdicionVideo::cambiarDesdeMusica(const QUuid& id, double segundos)
{
    editarMusica(id, [segundos](Musica& m) { m.desde = segundos; });
}

// The song can't start in the last 0.2 s: with the playhead at the end of a 30 s video it starts
// at 29.8. Its duration shrinks to fit and does not grow back if the song is later moved earlier.
void EdicionVideo::moverMusicaAlCursor(const QUuid& id)
{
    const double t = obtenerCabezal();
    editarMusica(id, [t](Musica& m) { m.inicio = t; });
}

void EdicionVideo::quitarMusica(const QUuid& id)
{
    if (!buscarMusica(id))
        return;
    recordar(QStringLiteral("Quitar música"));
    QList<Musica> lista = musica_;
    lista.removeIf([&id](const Musica& m) { return m.id == id; });
    ponerMusica(lista);
    // The selection is cleared only if it was this song; anything else stays selected.
    if (seleccion_ && seleccion_->caso == Seleccion::Caso::musica && seleccion_->id == id)
        ponerSeleccion(std::nullopt);
    empezarReconstruccion();
}

// Strokes, comparison and crop.

void EdicionVideo::borrarConBorrador(double x, double y, double ancho, double alto)
{
    const double t = obtenerCabezal();
    // The position comes as fractions of the frame and is scaled to the same size the strokes are
    // built at.
    const QPointF punto(x * ancho, y * alto);
    QSet<QUuid> tocados;
    bool difuminado = false;
    for (const Superpuesto& s : superpuestos_) {
        // Only strokes visible at the playhead can be erased, with a hundredth of a second of
        // slack at either end.
        if (s.tipo.caso != Superpuesto::Tipo::Caso::trazo || t < s.inicio - 0.01 || t > s.fin + 0.01)
            continue;
        const Trazo& trazo = s.tipo.trazo;
        QPainterPath ruta = trazo.construirRuta(ancho, alto);
        // With the winding rule, a stroke that crosses itself leaves no holes where the eraser
        // would miss.
        ruta.setFillRule(Qt::WindingFill);
        const double k = trazo.pincel == Trazo::Pincel::marcador ? 3 : 1;
        QPainterPathStroker contorno;
        // The 14 added gives 7 units of reach on each side. At 1920 by 1080 a thickness of 0.01 is
        // 10.8 wide, so the eraser works on a band of 24.8; for a marker, 46.4.
        contorno.setWidth(std::max(trazo.grosor * std::min(ancho, alto), 1.0) * k + 14);
        contorno.setCapStyle(Qt::RoundCap);
        contorno.setJoinStyle(Qt::RoundJoin);
        contorno.setMiterLimit(10);
        QPainterPath alcance = contorno.createStroke(ruta);
        alcance.setFillRule(Qt::WindingFill);
        const bool esZona = trazo.pincel == Trazo::Pincel::difuminar;
        // A blur stroke covers an area, so touching its inside counts as well as touching its
        // line.
        if (alcance.contains(punto) || (esZona && ruta.contains(punto))) {
            tocados.insert(s.id);
            difuminado = difuminado || esZona;
        }
    }
    if (tocados.isEmpty())
        return;
    recordarAgrupando(QStringLiteral("Borrar trazos"), QStringLiteral("borrador"));
    QList<Superpuesto> lista = superpuestos_;
    lista.removeIf([&tocados](const Superpuesto& s) { return tocados.contains(s.id); });
    ponerSuperpuestos(lista);
    // Removing ordinary strokes needs no rebuild; one blur among those touched is enough to
    // require it.
    if (difuminado)
        programarReconstruccion();
}

void EdicionVideo::borrarUltimoTrazo()
{
    // The last stroke is the last in the list, whether or not it is visible at the playhead.
    for (qsizetype i = superpuestos_.size() - 1; i >= 0; --i) {
        const Superpuesto& s = superpuestos_.at(i);
        if (s.tipo.caso != Superpuesto::Tipo::Caso::trazo)
            continue;
        // Read before the list is replaced, because `s` refers to an element of that list.
        const bool difuminado = s.tipo.trazo.pincel == Trazo::Pincel::difuminar;
        recordar(QStringLiteral("Borrar trazo"));
        QList<Superpuesto> lista = superpuestos_;
        lista.removeAt(i);
        ponerSuperpuestos(lista);
        if (difuminado)
            programarReconstruccion();
        return;
    }
}

void EdicionVideo::compararConOriginal(bool comparar)
{
    // Repeating the present state must not start another rebuild.
    if (comparar == comparando_)
        return;
    ponerComparando(comparar);
    empezarReconstruccion();
}

void EdicionVideo::empezarRecorte()
{
    std::optional<Pieza> destino;
    // The chosen piece gives the starting crop, or the first piece if none is chosen. The draft is
    // ready before crop mode is turned on.
    if (hayPiezaElegida())
        destino = buscarPieza(seleccion_->id);
    if (!destino && !piezas_.isEmpty())
        destino = piezas_.front();
    ponerBorradorRecorte(destino && destino->geometria.recorte ? *destino->geometria.recorte : Geometria::Rect{});
    ponerProporcionRecorte(std::nullopt);
    ponerRecortando(true);
    programarReconstruccion();
}

void EdicionVideo::elegirProporcionRecorte(std::optional<double> proporcion, double proporcionCuadro)
{
    ponerProporcionRecorte(proporcion);
    // With no fixed proportion, or a frame proportion that is not positive, the draft stays as it
    // is.
    if (!proporcion || !(proporcionCuadro > 0))
        return;
    // The crop is in fractions of the frame, so the wanted proportion is divided by the frame's. A
    // square in a 16:9 frame gives 0.5625: that width, full height and a left edge at 0.21875. A
    // ratio above 1 keeps the full width and lowers the height.
    const double r = *proporcion / proporcionCuadro;
    const double w = std::min(1.0, r);
    const double h = r >= 1 ? 1 / r : 1;
    ponerBorradorRecorte(Geometria::Rect{(1 - w) / 2, (1 - h) / 2, w, h});
}

void EdicionVideo::terminarRecorte(bool aplicar)
{
    ponerRecortando(false);
    if (!aplicar) {
        programarReconstruccion();
        return;
    }
    const Geometria::Rect& borrador = borradorRecorte_;
    // Both sides must be over the limit: a draft of 0.999 by 0.99 is still a crop. A whole frame
    // is passed as no crop, which also removes an earlier one.
    const bool entero = borrador.w > cuadroEntero && borrador.h > cuadroEntero;
    fijarRecorteGeometria(QStringLiteral("Recortar"), false,
                          entero ? std::nullopt : std::optional<Geometria::Rect>(borrador));
}

// Look sliders.

void EdicionVideo::fijarAjusteColor(const QString& nombre, bool soloElegida, double ColorTramo::*campo, double valor)
{
    // The field comes as a pointer to member, so one function serves every slider of the look.
    editarColor(nombre, soloElegida, [campo, valor](ColorTramo& c) { c.*campo = valor; });
}

void EdicionVideo::moverAjusteColor(const QString& nombre, bool soloElegida, double ColorTramo::*campo, double paso,
                                    double bajo, double alto, double factor)
{
    // The step is added to each stretch's own value and then limited: 0.9 with a step of 0.1, a
    // factor of 2 and a top of 1 stops at 1.
    editarColor(nombre, soloElegida, [=](ColorTramo& c) {
        c.*campo = std::max(bajo, std::min(c.*campo + paso * factor, alto));
    });
}
