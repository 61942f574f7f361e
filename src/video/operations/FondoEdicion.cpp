// Background removal with what goes behind, the answer to the format question, and one
// transition on every cut.

#include "design/ElegirArchivos.h"
#include "video/analysis/Mirada.h"
#include "video/analysis/MotorVision.h"
#include "video/model/Casos.h"
#include "video/operations/Manejador.h"
#include "video/requests/EdicionVideo.h"

#include <QColorSpace>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QStringList>

#include <algorithm>

namespace {

using Tipo = EdicionVideo::Paso::Tipo;

// The thumbnail sampled for the key colour is the one a little into the piece.
constexpr double entradaMiniatura = 0.1;

} // namespace

// Averages the border of one thumbnail into a key colour. There is no result when there is no
// piece, no usable thumbnail or no pixel to sample, so callers must cope with an empty answer.
std::optional<ColorRGB> EdicionVideo::estimarColorFondo(const std::optional<Pieza>& pieza) const
{
    // A given piece is enough by itself; the list matters only when the first piece has to stand
    // in for it.
    if (!pieza && piezas_.isEmpty())
        return std::nullopt;
    const Pieza& elegida = pieza ? *pieza : piezas_.front();
    // A piece that starts at 4 s asks for the thumbnail at 4.1 s.
    const std::optional<QImage> miniatura = buscarMiniatura(elegida.inicio + entradaMiniatura);
    if (!miniatura || miniatura->isNull())
        return std::nullopt;

    QImage imagen = *miniatura;
    const QColorSpace srgb(QColorSpace::SRgb);
    // A picture without a valid colour space skips the conversion and its values are used as they
    // are. The work is done on a local copy, so the stored thumbnail keeps its own colours.
    if (imagen.colorSpace().isValid() && imagen.colorSpace() != srgb) {
        if (imagen.format() == QImage::Format_Indexed8 || imagen.format() == QImage::Format_Mono
            || imagen.format() == QImage::Format_MonoLSB)
            imagen = imagen.convertToFormat(QImage::Format_ARGB32);
        imagen.convertToColorSpace(srgb);
        // Colours that could not be brought to sRGB would give a wrong key.
        if (imagen.colorSpace() != srgb)
            return std::nullopt;
    }

    const int w = imagen.width();
    const int h = imagen.height();
    if (w < 1)
        return std::nullopt;
    // The screen shows at the sides and the top; the subject usually stands on the bottom edge.
    const int izquierda = w / 8;
    // In a thumbnail of 160 by 90 the limits are 20, 140 and 11: rows 0 to 10 are sampled across
    // the full width, and lower rows only at columns 0 to 18 and 142 to 158.
    const int derecha = (7 * w) / 8;
    const int arriba = h / 8;
    double r = 0, g = 0, b = 0;
    int cuenta = 0;
    // Steps of two in both directions read about one pixel in four of the border, which is plenty
    // for an average.
    for (int y = 0; y < h; y += 2) {
        for (int x = 0; x < w; x += 2) {
            if (!(x < izquierda || x > derecha || y < arriba))
                continue;
            const QColor color = imagen.pixelColor(x, y);
            if (!color.isValid())
                continue;
            r += color.redF();
            g += color.greenF();
            b += color.blueF();
            ++cuenta;
        }
    }
    // A picture with no height never enters the loops, and this keeps it from dividing by zero.
    if (cuenta == 0)
        return std::nullopt;
    // This is a mean, not the most frequent colour: a border half at 0.2 and half at 0.8 in one
    // channel gives 0.5.
    return ColorRGB{r / cuenta, g / cuenta, b / cuenta};
}

namespace {

// Keeping only the person leaves a frame whole where nobody is found, which looks like a fault:
// the pieces among `destino` that the frame analysis looked at and saw nobody in are named.
// Nothing is said of a piece with no sampled frame yet (the analysis may still be running).
QString avisoSinPersonas(const QList<EdicionVideo::Pieza>& piezas, const QSet<QUuid>& destino, const QList<Mirada>& miradas)
{
    // `todas` counts each targeted piece, even one without sampled frames, while `vacias` needs at
    // least one frame and no person in any of them. With three targets, two seen empty and one not
    // yet sampled, the notice speaks of 2 parts and not of all.
    int vacias = 0, todas = 0;
    for (const EdicionVideo::Pieza& p : piezas) {
        if (!destino.contains(p.id))
            continue;
        ++todas;
        bool mirada = false, alguien = false;
        for (const Mirada& m : miradas) {
            // The end is excluded, so a frame exactly on a cut between adjoining footage counts
            // for the piece that starts there.
            if (m.t >= p.inicio && m.t < p.fin) {
                mirada = true;
                alguien = alguien || m.personas > 0;
            }
        }
        if (mirada && !alguien)
            ++vacias;
    }
    // The empty text adds nothing to the caller's sentence. The other answers begin with a space
    // because they are appended after its full stop.
    if (vacias == 0)
        return {};
    // This goes before the test for a single empty piece: when only one piece is targeted both
    // hold, and "one of the parts" would be the wrong wording.
    if (vacias == todas)
        return todas == 1 ? QStringLiteral(" No veo a ninguna persona en esta parte, así que se verá entera.")
                          : QStringLiteral(" No veo a ninguna persona en estas partes, así que se verán enteras.");
    if (vacias == 1)
        return QStringLiteral(" En una de las partes no veo a ninguna persona: esa se verá entera.");
    return QStringLiteral(" En %1 de las partes no veo a ninguna persona: esas se verán enteras.").arg(vacias);
}

} // namespace

void EdicionVideo::aplicarQuitarFondo(const Recorte& recorte, int paso, Operacion operacion,
                                      const std::optional<QHash<QUuid, std::pair<double, double>>>& piezas)
{
    QSet<QUuid> destino = elegirPiezasDestino(false);
    // The pieces noted earlier can only narrow the present target, never widen it. If none of them
    // is left, the step closes here, before any edit is made.
    if (piezas) {
        const QSet<QUuid> pedidas = buscarPiezasDe(*piezas);
        destino.intersect(pedidas);
        if (destino.isEmpty()) {
            cerrarPaso(paso, Tipo::nada, QStringLiteral("Las partes a las que iba a quitar el fondo ya no están."),
                       darIcono(operacion));
            return;
        }
    }
    // The whole cut-out of each piece is replaced, not merged with what it had. `recorte` is
    // captured by reference, so this function must not be kept beyond the call.
    editarRecorteOpcional(QStringLiteral("Quitar fondo"), destino,
                          [&recorte](std::optional<Recorte>& actual) { actual = recorte; });
    if (herramienta_ != Herramienta::recorte)
        ponerHerramienta(Herramienta::recorte);

    QString detras;
    // `detras` stays empty when nothing goes behind, and the final sentence then closes right
    // after the mode.
    switch (recorte.detras.caso) {
    case Recorte::Detras::Caso::color: detras = QStringLiteral(" y puse un color detrás"); break;
    case Recorte::Detras::Caso::imagen:
        detras = QStringLiteral(" y puse «") + nombreSinExtension(recorte.detras.url) + QStringLiteral("» detrás");
        break;
    case Recorte::Detras::Caso::video:
        detras = QStringLiteral(" y puse el vídeo «") + nombreSinExtension(recorte.detras.url) + QStringLiteral("» detrás");
        break;
    case Recorte::Detras::Caso::desenfocado: detras = QStringLiteral(" y lo desenfoqué detrás"); break;
    case Recorte::Detras::Caso::nada: break;
    }
    const std::shared_ptr<MotorVision> motor = motorVision();
    // The notice makes sense only when people are what is kept and the engine can detect them;
    // otherwise a count of zero people would prove nothing.
    const QString sinPersonas = recorte.modo == Recorte::Modo::persona && motor && motor->puedeVer(MotorVision::tipoPersona)
        ? avisoSinPersonas(piezas_, destino, miradas_)
        : QString();
    cerrarPaso(paso, Tipo::hecho,
               QStringLiteral("Quité el fondo (") + obtenerNombre(recorte.modo).toLower() + u')' + detras + u'.' + sinPersonas,
               darIcono(operacion));
}

// Turns the chosen key into a background and hands the completed cut-out to `seguir`. A key that
// matches no branch passes it on unchanged, while a cancelled or unreadable file closes the step
// and `seguir` is not called.
std::function<void(const QString&)> EdicionVideo::responderDetras(Recorte recorte, int paso, Operacion operacion,
                                                                 std::function<void(EdicionVideo&, const Recorte&)> seguir)
{
    return crearManejador(
        this, paso, idDePaso(paso),
        [recorte, paso, operacion, seguir = std::move(seguir)](EdicionVideo& sesion, const QString& clave) {
            // The captured cut-out is constant inside the handler, so each answer starts from a
            // fresh copy of it.
            Recorte listo = recorte;
            if (clave == u"imagen" || clave == u"video") {
                const bool imagen = clave == u"imagen";
                const QPointer<EdicionVideo> yo(&sesion);
                // The position alone is not enough: after the dialog the same index may hold
                // another step, so the id is noted beforehand.
                const std::optional<QUuid> id = sesion.idDePaso(paso);
                const QStringList elegidos = elegirArchivos(
                    {imagen ? QStringLiteral("Elige la imagen para poner detrás")
                            : QStringLiteral("Elige el vídeo para poner detrás"),
                     {imagen ? ::TipoArchivo::imagen : ::TipoArchivo::video},
                     false});
                // The dialog runs its own loop: the tab may have closed or the step been replaced meanwhile.
                if (!yo || yo->idDePaso(paso) != id)
                    return;
                if (elegidos.isEmpty() || elegidos.front().isEmpty()) {
                    yo->cerrarPaso(paso, Tipo::nada, QStringLiteral("No elegiste nada para poner detrás."),
                                   darIcono(operacion));
                    return;
                }
                // The result is either the background or a text with the reason it can't be used,
                // and that text becomes the closing message of the step.
                std::variant<Recorte::Detras, QString> leido = yo->leerDetras(QUrl::fromLocalFile(elegidos.front()), !imagen);
                if (const QString* motivo = std::get_if<QString>(&leido)) {
                    yo->cerrarPaso(paso, Tipo::nada, *motivo, darIcono(operacion));
                    return;
                }
                listo.detras = std::get<Recorte::Detras>(std::move(leido));
            } else if (clave == u"desenfocado") {
                listo.detras = Recorte::Detras::desenfocado();
            } else if (clave == u"blanco") {
                listo.ponerDetrasBlanco();
            }
            // `sesion` is still alive here, because the branch that opens a dialog has returned if
            // it was gone.
            seguir(sesion, listo);
        });
}

std::function<void(const QString&)> EdicionVideo::responderFormato(int paso, Operacion operacion)
{
    return crearManejador(this, paso, idDePaso(paso), [paso, operacion](EdicionVideo& sesion, const QString& clave) {
        // An unknown key leaves the settings alone and the step open.
        const auto formato = desdeValorCrudo<AjustesVideo::Formato>(clave);
        if (!formato)
            return;
        AjustesVideo nuevos = sesion.ajustes();
        nuevos.formato = *formato;
        // Choosing the format already in use records nothing to undo and rebuilds nothing. When
        // there is a change, the state is recorded before the new settings go in, so that undo
        // returns to the old ones.
        if (nuevos != sesion.ajustes()) {
            sesion.recordarAgrupando(QStringLiteral("Formato"), QStringLiteral("ajustesFormato"));
            sesion.ponerAjustes(nuevos);
            sesion.programarReconstruccion();
        }
        // A photo back to its own shape also loses the crop that gave it another.
        if (*formato == AjustesVideo::Formato::original && sesion.esImagen())
            sesion.quitarRecorteGeometria(QStringLiteral("Sin recorte"), false);
        if (sesion.herramienta() != Herramienta::formato)
            sesion.ponerHerramienta(Herramienta::formato);
        // The step is closed as done even if the format was already the chosen one.
        sesion.cerrarPaso(paso, Tipo::hecho,
                          QStringLiteral("Ahora ") + (sesion.esImagen() ? QStringLiteral("la imagen") : QStringLiteral("el vídeo"))
                              + QStringLiteral(" es ") + obtenerNombre(*formato) + u'.',
                          darIcono(operacion));
    });
}

// Sets or clears the transition on every cut as a single undoable edit. An empty value removes
// them, and their durations are not touched.
void EdicionVideo::ponerTransiciones(std::optional<Transicion> transicion)
{
    if (piezas_.size() < 2)
        return;
    recordar(transicion ? QStringLiteral("Transiciones") : QStringLiteral("Quitar transiciones"));
    QList<Pieza> lista = piezas_;
    // A transition is stored in the piece that follows the cut. The first piece has no cut before
    // it, so the loop starts at 1.
    for (qsizetype i = 1; i < lista.size(); ++i)
        lista[i].transicion = transicion;
    ponerPiezas(lista);
    empezarReconstruccion();
}
