#pragma once

#include "video/analysis/Medio.h"
#include "video/analysis/Mirada.h"
#include "video/analysis/PedidoVisual.h"
#include "video/model/AjustesVideo.h"
#include "video/model/Casos.h"
#include "video/model/ColorRGB.h"
#include "video/model/ColorTexto.h"
#include "video/model/ColorTramo.h"
#include "video/model/EdicionVideoTipos.h"
#include "video/model/Geometria.h"
#include "video/model/Herramienta.h"
#include "video/model/Musica.h"
#include "video/model/OpcionesExportar.h"
#include "video/model/Recorte.h"
#include "video/model/Seleccion.h"
#include "video/model/Superpuesto.h"
#include "video/model/Transicion.h"
#include "video/model/Trazo.h"
#include "video/render/ComposicionVideo.h"
#include "video/player/ReproductorVideo.h"
#include "video/render/ConstruirComposicion.h"
#include "video/requests/Bitacora.h"
#include "video/speech/MotorVoz.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QFile;
class ArchivoTemporal;
class Galeria;
class MotorVision;
class RelojServicio;
class ServicioReconocimiento;
struct Creacion;

// The editing session of one video or photo tab: the source and what its analysis found, the edit
// (cut list, overlays, songs, format), the request chat with its log bindings, the undo and redo
// stacks, the drawing and crop tools and the export state. One per tab, main thread only.
//
// Every field has a getter of its own name and, unless it is bookkeeping of undo, a setter
// `ponerX` and a signal `xCambio`. A setter always stores; it notifies only when the value differs,
// except for the fields whose values cannot be compared cheaply (`miniaturas`, `pasos`,
// `fuentes`), which notify on every write. The undo bookkeeping (`historial`, `nombres`,
// `rehechos`, `ultimoGuardado`) changes only through `recordar`, `recordarAgrupando`, `deshacer`,
// `rehacer` and `vaciarHistorial`, and notifies once per call with `historialCambio`.
// `cambio()` follows every notification.
//
//   recordar(nombre)                 an undo step for the change about to be made
//   recordarAgrupando(nombre, clave) the same, unless the last grouped step has that key and was
//                                    touched less than 2 s ago on the session's clock
//   deshacer() / rehacer()           swap the edit with the newest step; the preview is rebuilt
//                                    in a later main-thread turn
//   revisarSeleccion()               forgets a selection whose element is gone
//   reconstruir(tiempo)              the preview rebuild: joins the cut list, builds the composition
//                                    and puts it in the player at `tiempo` (source seconds) or at
//                                    the playhead; only the newest of overlapping rebuilds shows
//   programarReconstruccion()        one rebuild 0.25 s after the last of a stream of calls
class EdicionVideo : public QObject, public EdicionVideoTipos {
    Q_OBJECT
public:
    // The eighteen request operations, in their fixed order; raw names are the case names.
    enum class Operacion {
        quitar, dejar, silenciar, acelerar, dividir, silencios, deshacer, ajustar, texto,
        estampa, transicion, imagen, musica, clip, formato, fondo, efecto, dibujar
    };

    // One step of the request chat; its index in `pasos` identifies it everywhere else.
    // `id` and `pedido` never change once the step is made.
    struct Paso {
        enum class Tipo { pensando, hecho, pregunta, nada };

        // An answer offered by a question: `valor` goes to the handler, `etiqueta` is shown.
        struct Opcion {
            QString valor;
            QString etiqueta;

            friend bool operator==(const Opcion&, const Opcion&) = default;
        };

        QUuid id = QUuid::createUuid();
        QString pedido;  // the request as typed, trimmed
        QList<QUrl> adjuntos;
        Tipo tipo = Tipo::pensando;
        QString texto;  // the reply or the question
        std::optional<QString> icono;
        QList<Opcion> opciones;
        std::function<void(const QString&)> alElegir;
    };

    // The edit as one undo step holds it; nothing else of the session is restored.
    struct Instantanea {
        QList<Pieza> piezas;
        QList<Superpuesto> superpuestos;
        QList<Musica> musica;
        AjustesVideo ajustes;

        friend bool operator==(const Instantanea&, const Instantanea&) = default;
    };

    // The last time-range change (remove, keep or speed up), which `ajustar` refines.
    struct Ultimo {
        Operacion operacion = Operacion::quitar;
        double inicio = 0;  // source seconds
        double fin = 0;

        friend bool operator==(const Ultimo&, const Ultimo&) = default;
    };

    // The group of the last grouped undo step and when it was last touched.
    struct UltimoGuardado {
        QString clave;
        QDateTime cuando;

        friend bool operator==(const UltimoGuardado&, const UltimoGuardado&) = default;
    };

    // A thumbnail of the source at `t` source seconds.
    struct Miniatura {
        double t = 0;
        QImage imagen;
    };

    // The error of the session's own operations; `mensaje` is the finished Spanish sentence.
    class Falla : public std::exception {
    public:
        explicit Falla(std::optional<QString> mensaje = std::nullopt);
        const std::optional<QString>& mensaje() const { return mensaje_; }
        const char* what() const noexcept override { return utf8_.constData(); }

    private:
        std::optional<QString> mensaje_;
        QByteArray utf8_;
    };

    // An empty session: nothing is loaded until a source is opened. `reloj` times the grouping of
    // undo steps and the rebuild delay; the system clock when none is given.
    explicit EdicionVideo(QObject* padre = nullptr, RelojServicio* reloj = nullptr);
    ~EdicionVideo() override;

    // The duration text of replies: below 60 the whole seconds rounded ("59 s", also for negative
    // values), otherwise minutes and two-digit seconds with the fraction dropped; "0:00" when not
    // finite.
    static QString formatearDuracion(double segundos);

    // Fields, in the session's order.
    const Estado& estado() const { return estado_; }
    bool visible() const { return visible_; }
    const std::optional<QUrl>& url() const { return url_; }
    double duracion() const { return duracion_; }
    const QList<Parte>& partes() const { return partes_; }
    const QList<Palabra>& voz() const { return voz_; }
    const AjustesVideo& ajustes() const { return ajustes_; }
    QSizeF tamanoOriginal() const { return tamanoOriginal_; }
    const QString& idiomaVoz() const { return idiomaVoz_; }
    const QList<Mirada>& miradas() const { return miradas_; }
    const QList<float>& niveles() const { return niveles_; }
    const QList<Pieza>& piezas() const { return piezas_; }
    const QList<Superpuesto>& superpuestos() const { return superpuestos_; }
    const QList<Musica>& musica() const { return musica_; }
    const QList<Miniatura>& miniaturas() const { return miniaturas_; }
    const std::optional<Seleccion>& seleccion() const { return seleccion_; }
    Herramienta herramienta() const { return herramienta_; }
    QSizeF tamanoVideo() const { return tamanoVideo_; }
    const QList<Paso>& pasos() const { return pasos_; }
    bool exportando() const { return exportando_; }
    const std::optional<QString>& llave() const { return llave_; }
    const QList<ComposicionVideo::Fuente>& fuentes() const { return fuentes_; }
    const std::optional<QString>& trabajando() const { return trabajando_; }
    const QList<Instantanea>& historial() const { return historial_; }
    const QStringList& nombres() const { return nombres_; }
    const QList<std::pair<Instantanea, QString>>& rehechos() const { return rehechos_; }
    const QSet<int>& confirmado() const { return confirmado_; }
    const QHash<int, QUuid>& registros() const { return registros_; }
    const QHash<int, QString>& operacionDe() const { return operacionDe_; }
    const QHash<int, QList<QUrl>>& adjuntosDe() const { return adjuntosDe_; }
    const std::optional<Ultimo>& ultimo() const { return ultimo_; }
    const std::optional<QUuid>& creacionID() const { return creacionID_; }
    const std::optional<QString>& nombre() const { return nombre_; }
    // The creation's name as the gallery holds it now (renamed there while it is open), else `nombre`.
    std::optional<QString> nombreEnGaleria() const;
    bool esImagen() const { return esImagen_; }
    const std::optional<UltimoGuardado>& ultimoGuardado() const { return ultimoGuardado_; }
    Trazo::Pincel pincel() const { return pincel_; }
    const ColorRGB& colorPincel() const { return colorPincel_; }
    double grosorPincel() const { return grosorPincel_; }
    bool comparando() const { return comparando_; }
    bool recortando() const { return recortando_; }
    const Geometria::Rect& borradorRecorte() const { return borradorRecorte_; }
    const std::optional<double>& proporcionRecorte() const { return proporcionRecorte_; }
    // A debounced rebuild is waiting for its turn.
    bool reconstruccionPendiente() const { return !reconstruccion_.isNull(); }
    const QList<std::pair<double, double>>& marcas() const { return marcas_; }  // edited seconds
    const std::optional<QDateTime>& marcadoEn() const { return marcadoEn_; }
    double progresoExportar() const { return progresoExportar_; }
    // An export is running and can be cancelled.
    bool hayExportacion() const { return bool(cancelarExportacion_); }

    void ponerEstado(const Estado& v);
    void ponerVisible(bool v);
    void ponerUrl(const std::optional<QUrl>& v);
    void ponerDuracion(double v);
    void ponerPartes(const QList<Parte>& v);
    void ponerVoz(const QList<Palabra>& v);
    void ponerAjustes(const AjustesVideo& v);
    void ponerTamanoOriginal(QSizeF v);
    void ponerIdiomaVoz(const QString& v);
    void ponerMiradas(const QList<Mirada>& v);
    void ponerNiveles(const QList<float>& v);
    void ponerPiezas(const QList<Pieza>& v);
    void ponerSuperpuestos(const QList<Superpuesto>& v);
    void ponerMusica(const QList<Musica>& v);
    void ponerMiniaturas(const QList<Miniatura>& v);
    void ponerSeleccion(const std::optional<Seleccion>& v);
    void ponerHerramienta(Herramienta v);
    void ponerTamanoVideo(QSizeF v);
    void ponerPasos(const QList<Paso>& v);
    void ponerExportando(bool v);
    void ponerLlave(const std::optional<QString>& v);
    void ponerFuentes(const QList<ComposicionVideo::Fuente>& v);
    void ponerTrabajando(const std::optional<QString>& v);
    void ponerConfirmado(const QSet<int>& v);
    void ponerRegistros(const QHash<int, QUuid>& v);
    void ponerOperacionDe(const QHash<int, QString>& v);
    void ponerAdjuntosDe(const QHash<int, QList<QUrl>>& v);
    void ponerUltimo(const std::optional<Ultimo>& v);
    void ponerCreacionID(const std::optional<QUuid>& v);
    void ponerNombre(const std::optional<QString>& v);
    void ponerEsImagen(bool v);
    void ponerPincel(Trazo::Pincel v);
    void ponerColorPincel(const ColorRGB& v);
    void ponerGrosorPincel(double v);
    void ponerComparando(bool v);
    void ponerRecortando(bool v);
    void ponerBorradorRecorte(const Geometria::Rect& v);
    void ponerProporcionRecorte(const std::optional<double>& v);
    void ponerMarcas(const QList<std::pair<double, double>>& v);
    void ponerMarcadoEn(const std::optional<QDateTime>& v);
    void ponerProgresoExportar(double v);

    // Undo and redo.
    void recordar(const QString& nombre);
    void recordarAgrupando(const QString& nombre, const QString& clave);
    bool deshacer();
    void rehacer();
    std::optional<QString> obtenerNombreDeshacer() const;
    std::optional<QString> obtenerNombreRehacer() const;
    // Empties both stacks with their names and ends the current group: a new source was opened.
    void vaciarHistorial();
    void revisarSeleccion();

    // The preview.
    QCoro::Task<> reconstruir(std::optional<double> tiempo = std::nullopt);
    // The same, put in the player at `tiempo` on the video on screen.
    QCoro::Task<> reconstruirEnPantalla(double tiempo);
    void programarReconstruccion();
    // Called with the time of every rebuild once the cut list is tidied and the selection
    // revised, before anything is built. Tests watch the rebuilds through it.
    void ponerAlReconstruir(std::function<void(std::optional<double> tiempo)> alReconstruir);

    // The player's position in edited seconds, read through `ponerReproductor`; 0 without one.
    double obtenerTiempoReproductor() const;
    void ponerReproductor(std::function<double()> tiempoActual);

    // The running export, held by what cancels it (empty: none). Cancelling without one does nothing.
    void ponerExportacion(std::function<void()> cancelar);
    void cancelarExportacion();

    // Session services.
    // The length of the edited timeline: where the last laid-out piece ends, 0 without pieces.
    double obtenerDuracionEditada() const;
    // What the request panel tells about sources that hold less than they should: for each one
    // cut short, that it is incomplete and where its picture ends; a photo whose file ends before
    // its picture does; the files the edit shows that cannot be read now. None when all is whole.
    std::optional<QString> obtenerAvisoArchivo() const;
    // The image of the last thumbnail at most 0.01 s after `t` (source seconds), else the first;
    // none without thumbnails.
    std::optional<QImage> buscarMiniatura(double t) const;
    // The blur zones of the edit's blur strokes, on the edited timeline.
    QList<ComposicionVideo::Zona> calcularZonasDifuminadas() const;

    // Cut-list primitives: splitting, range edits, time mapping and export divisions. None of
    // them records an undo step, replies or rebuilds the preview; the calling edit does that.
    // Source times are on the common timeline of `fuentes`; edited times follow `ubicarPiezas`.
    // A cut closer than 0.01 s to a piece's end leaves it whole; a range takes the pieces that
    // lie within it widened by 0.01 s.
    //   cortarEn(a, b)             splits every piece at a, b and the start of each later source
    //   quitarRango(desde, hasta)  drops the pieces of the range
    //   silenciarRango / acelerarRango   mutes them / plays them at speed 2
    //   pasarATiempoEditado(t)     where source time t shows, whatever the order of the pieces
    //                              (a removed gap: where the next kept footage of its clip starts,
    //                              or past the clip's last kept footage, where that ends)
    //   pasarATiempoFuente(t)      the source time shown at edited time t; 0 when not finite
    //   ubicarMomento(t, cerca)    where source time t shows: of the places that show it, the one
    //                              nearest edited `cerca`; without it, where the footage from t on
    //                              plays (a piece that only ends at t is the last choice)
    //   marcarDivisionEn(t)        starts a division at edited time t, splitting the piece that
    //                              plays there; false at the very start or end of the edit
    //   pasarATramosFuente(a, b)   the source ranges shown from edited a to b, in play order
    //   pasarATramosEditados(a, b) where source a to b plays, in play order: one stretch per run of
    //                              pieces that play it on from each other, none when it is all cut
    //   ubicarPieza(id)            where a piece plays; ubicarDivisiones() where each division does
    //   buscarPiezasDe(preguntadas)      the pieces now of pieces asked about before a change
    //   agruparDivisiones()        the pieces grouped at each `corteAntes`
    //   marcarTramosFuente(tramos) marks source ranges on the edited timeline
    void cortarEn(double a, double b);
    void quitarRango(double desde, double hasta);
    void silenciarRango(double desde, double hasta);
    void acelerarRango(double desde, double hasta);
    double pasarATiempoEditado(double t) const;
    double pasarATiempoFuente(double t) const;
    double ubicarMomento(double t, std::optional<double> cerca = std::nullopt) const;
    bool marcarDivisionEn(double t);
    QList<std::pair<double, double>> pasarATramosFuente(double desde, double hasta) const;
    QList<std::pair<double, double>> pasarATramosEditados(double desde, double hasta) const;
    std::optional<std::pair<double, double>> ubicarPieza(const QUuid& id) const;
    QList<std::pair<double, double>> ubicarDivisiones() const;
    // The pieces now of those asked about (id -> source range when asked): the ones still there
    // and every piece cut from them since, wherever the cut left the id.
    QSet<QUuid> buscarPiezasDe(const QHash<QUuid, std::pair<double, double>>& preguntadas) const;
    // What a question about the whole video is about: its pieces now, by id, with their ranges.
    QHash<QUuid, std::pair<double, double>> fotografiarPiezas() const;
    QList<QList<Pieza>> agruparDivisiones() const;
    void marcarTramosFuente(const QList<std::pair<double, double>>& tramos);

    // Exports. Each publishes `exportando` and `progresoExportar`; the video export also holds
    // its cancel in `exportacion` (cancelled: throws `SesionExportar::Cancelada`). Every file is
    // written as "<name>.<ext>.part" and renamed when complete, never over an existing file.
    //   exportar(opciones)        the edit, or one file per division, as video or sound files;
    //                             the written files in division order
    //   exportarImagen(opciones)  a photo's frame at half its length with its overlays, as PNG,
    //                             JPEG or HEIC
    //   buscarURLLibre(url)       `url`, or "<base> N.<ext>" for the first N ≥ 2 free then
    QCoro::Task<QList<QUrl>> exportar(OpcionesExportar opciones);
    QCoro::Task<QUrl> exportarImagen(OpcionesExportar opciones);
    static QUrl buscarURLLibre(const QUrl& url);
    // What one division's file is made of, on the file's own timeline starting at edited time S:
    // its pieces with no transition into the first, the songs moved by −S (a head before the
    // file cut off; kept when more than 0.2 s is left) and the blur zones moved by −S.
    struct DivisionExportar {
        QList<Pieza> piezas;
        QList<Musica> musica;
        QList<ComposicionVideo::Zona> zonas;
    };
    static DivisionExportar prepararDivision(QList<Pieza> piezas, double S, const QList<Musica>& musica,
                                             const QList<ComposicionVideo::Zona>& zonas);
    // The overlays moved by −S that show in a file of that length: ending after 0, starting before its end.
    static QList<Superpuesto> superpuestosDeDivision(const QList<Superpuesto>& superpuestos, double S, double duracion);

    // Talking to the user and to the decision model.
    // What the decision endpoint made of a question: the option keys, most likely first, and
    // whether the first one is sure enough to act on.
    struct Decision {
        QStringList claves;
        bool actuar = false;
    };

    // Adds a line to the log record of the step at `indice`; nothing when it has none.
    void anotarTraza(int indice, Bitacora::Traza::Tipo tipo, const QString& texto);
    // Asks v1/decide which option `pedido` means: the service when the session has a key (even an
    // empty one), else the local decision server. Each option's `etiqueta` is the text that
    // describes it to the model. Acting needs at least one key, no abstention and the confidence
    // at the shared rules' threshold (`seguroParte` for a question about a "parte"). The exchange
    // goes to the step's log record as one `tavro` line, unless the session or the step is gone
    // by the reply. Throws Falla "Tavro no respondió." for a reply without the answer's
    // probabilities; the call's own errors (API::Falla, API::ErrorRed, Servidor::Falla,
    // ErrorJson) pass on.
    QCoro::Task<Decision> consultarServicio(int indice, QString pedido, QString pregunta,
                                            QList<Paso::Opcion> opciones);
    // Turns the step at `indice` into a question with one button per option. Picking one notes
    // the choice, takes the buttons away, shows the step thinking again and hands the key to
    // `alElegir`; it does nothing once the session is gone or another step took the index.
    void preguntarEnPaso(int indice, const QString& pregunta, const QList<Paso::Opcion>& opciones,
                         std::function<void(const QString& clave)> alElegir);
    // Ends the step at `indice` with its final kind, text and icon and finishes its log record,
    // naming the step's operation only when it is `hecho`. Nothing for an index with no step.
    void cerrarPaso(int indice, Paso::Tipo tipo, const QString& texto, const std::optional<QString>& icono);
    // `cerrarPaso` for the step now at `indice`, for work that ends later: the closing does
    // nothing once the session is gone or another step took the index.
    std::function<void(Paso::Tipo, const QString&, const std::optional<QString>&)> prepararCierre(int indice);

    // Range edits of a request: keep, remove, mute or speed up source ranges. Each records its
    // undo step, awaits the preview rebuild and then closes the step at `paso` (hecho or nada);
    // the closing is dropped when the step was replaced meanwhile. Ranges are source seconds.
    //   recortarA             the spoken trim: `hasta` lowered to `duracion`, then recortarARango
    //   recortarARango        keeps only the range; removed footage at its ends comes back
    //   dejarMitad            keeps half "1" (0, mitad) or any other key (mitad, total) of the
    //                         video as it played when asked (edited seconds; `total` the edited
    //                         length then): the footage of the other half goes, and a clip added
    //                         after the question is left alone
    //   aplicarATramo(s)      quitar, dejar, silenciar or acelerar on one range or several; ranges
    //                         that hold nothing of the edit are refused, and removing more than 60 %
    //                         of the source or all that is left of the edit asks first, once per step
    using Tramo = std::pair<double, double>;
    QCoro::Task<> recortarA(int paso, double desde, double hasta);
    // `dicho`: the stretch of the video on screen the request named, which the reply names.
    QCoro::Task<> recortarARango(int paso, double desde, double hasta, std::optional<Tramo> dicho = std::nullopt);
    // The two halves of the video on screen: their edited times and the source ranges they show.
    struct Mitades {
        double mitad = 0;
        double total = 0;
        QList<Tramo> primera;
        QList<Tramo> segunda;
    };
    Mitades calcularMitades(double mitad, double total) const;
    QCoro::Task<> dejarMitad(int paso, QString clave, double mitad, std::optional<double> total = std::nullopt);
    QCoro::Task<> dejarMitad(int paso, QString clave, Mitades mitades);
    QCoro::Task<> aplicarATramo(Operacion operacion, int paso, std::optional<QString> etiqueta, double desde,
                                double hasta);
    QCoro::Task<> aplicarAParte(Operacion operacion, int paso, Parte parte);
    QCoro::Task<> aplicarATramos(Operacion operacion, QList<Tramo> tramos, int paso, QString etiqueta);
    // A stretch of the video on screen (edited seconds, as a half or «los últimos 5 s» names it)
    // and the footage it shows, fixed when it was read: `muestra` the source ranges inside it, `fuera`
    // those of the rest of the video then.
    struct TramoEnPantalla {
        double desde = 0;
        double hasta = 0;
        QList<Tramo> muestra;
        QList<Tramo> fuera;
    };
    TramoEnPantalla fijarEnPantalla(double desde, double hasta) const;
    // Where the first of source `tramos` plays on screen, before a change to them.
    double empezarEnPantalla(const QList<Tramo>& tramos) const;
    // A source range as the replies name it: each stretch where it plays on screen («0:22–0:38»);
    // none when it is all cut away.
    QStringList escribirEnPantalla(double desde, double hasta) const;
    // quitar, dejar, silenciar or acelerar on the footage the stretch showed, whatever changed since;
    // the reply names the stretch as it showed. `recortar`: the trim's reply.
    QCoro::Task<> aplicarEnPantalla(Operacion operacion, int paso, TramoEnPantalla tramo, bool recortar = false);
    // Choice handlers for question steps: each does nothing once the session is gone or the step
    // at `paso` was replaced, and runs its edit in a later main-thread turn.
    std::function<void(const QString& clave)> elegirMitad(int paso, double mitad);
    std::function<void(const QString& clave)> elegirTramo(Operacion operacion, int paso,
                                                          QList<std::pair<QString, Tramo>> tramos);
    std::function<void(const QString& clave)> elegirEnPantalla(Operacion operacion, int paso,
                                                               QList<std::pair<QString, TramoEnPantalla>> tramos);
    // The parts offered travel with the question: parts heard again later under the same ids
    // must not change the stretch an option showed. Without them, the parts as they are now.
    std::function<void(const QString& clave)> elegirParte(Operacion operacion, int paso);
    std::function<void(const QString& clave)> elegirParte(Operacion operacion, int paso, QList<Parte> ofrecidas);
    // What a «Sí» to removing most of the video covered: the seconds it would remove and whether
    // that was all that was left. A later run of the step that would remove more, or leave nothing
    // where the question did not say so, asks again.
    struct Confirmacion {
        double seVa = 0;
        bool vaciaria = false;
    };
    bool cubreConfirmacion(int paso, Confirmacion ahora) const;
    void confirmarPaso(int paso, Confirmacion alcance);
    std::function<void(const QString& clave)> confirmarQuitar(Operacion operacion, int paso, QList<Tramo> tramos,
                                                              QString etiqueta);
    // Source seconds of kept footage inside the ranges (overlapping ranges count once), and in the
    // whole edit.
    double metrajeEn(const QList<Tramo>& tramos) const;
    // The duration text of `parte` of `total`, in tenths when whole seconds would read as all of it.
    static QString formatearParteDe(double parte, double total);
    double metrajeConservado() const;
    // Spoken parts as targets.
    std::optional<Parte> buscarParte(const QString& id) const;
    // A sentence still heard: some piece overlaps it by more than 0.05 s at each side.
    bool conservaParte(const Parte& parte) const;
    // The option label of a part or pause, prefixed when it lies near either end.
    QString describirParte(const Parte& parte) const;
    // Names the range from the start to a sentence, or from a sentence (alFinal) to the end.
    static QString describirTramoHablado(const Parte& parte, bool alFinal);

    // Follow-up edits: refining the last single-range edit, and export divisions.
    //   ajustarUltimo     redoes the last range edit over desde–hasta in place of its undo step,
    //                     so the history keeps one step for it; refused or asked about like any
    //                     range edit, judged on the edit before that step and before it is taken
    //                     back, so a refusal or an unanswered question changes nothing
    //   dividirEn         splits at the edited times away from the ends, each starting a division
    //                     between what plays just before and just after it; `reemplazar` drops the
    //                     divisions made before
    //   dividirEnMomento  dividirEn at one time, keeping earlier divisions
    // The choice handlers behave like the ones above: elegirAjuste takes an `Ajuste` key and the
    // last edit's operation and range, elegirCorte "mitad" (`mitad`, the source time of the middle
    // the option showed; the middle of the video on screen when the handler was made when none) or a
    // spoken part's id.
    // The option label of an adjustment and the range it makes of inicio–fin.
    static QString etiquetaDe(Ajuste ajuste);
    static Tramo calcularAjuste(Ajuste ajuste, double inicio, double fin);
    // `ultimo` while no undo step came after its edit; none otherwise.
    std::optional<Ultimo> ultimoVigente() const;
    QCoro::Task<> ajustarUltimo(Operacion operacion, int paso, Ajuste ajuste, double desde, double hasta);
    QCoro::Task<> dividirEn(QList<double> tiempos, int paso, bool reemplazar);
    QCoro::Task<> dividirEnMomento(double t, int paso);
    std::function<void(const QString& clave)> elegirAjuste(Operacion operacion, int paso, double inicio, double fin);
    std::function<void(const QString& clave)> elegirCorte(int paso);
    std::function<void(const QString& clave)> elegirCorte(int paso, QList<Parte> ofrecidas,
                                                          std::optional<double> mitad = std::nullopt);

    // Overlays. Adding places the overlay at `inicio` (the playhead when none) for `largo` seconds
    // within the edit, with the defaults of its kind, then `configurar`; a photo's overlays span
    // the whole photo. It records "Añadir …", appends and selects the overlay, and rebuilds nothing.
    // Editing goes through `cambio` and keeps the overlay at least 0.2 s long inside the edit;
    // repeated edits of one overlay less than 2 s apart make one undo step.
    QUuid agregarSuperpuesto(const Superpuesto::Tipo& tipo, std::optional<double> inicio, double largo);
    QUuid agregarSuperpuestoConfigurado(const Superpuesto::Tipo& tipo, std::optional<double> inicio, double largo,
                                        const std::function<void(Superpuesto&)>& configurar);
    // The timeline's title: low on the frame and a little smaller.
    QUuid agregarSuperpuestoVariante(const Superpuesto::Tipo& tipo, std::optional<double> inicio, double largo);
    // A finished stroke, 3 s at the playhead without animations; nothing for a stroke without points.
    void agregarTrazo(const Trazo& trazo);
    // Where and how big a picture goes by the words of a request ("arriba", "esquina", "grande"…).
    static void colocarSegunPalabras(Superpuesto& superpuesto, const QString& texto);
    static ColorRGB convertirColorTexto(ColorTexto color);
    // Marks ranges of the edited timeline as just changed.
    void marcarTramos(const QList<std::pair<double, double>>& tramos);
    // " de 1:05 a 1:15" for a reply; empty for a photo.
    QString describirTramo(double inicio, double largo) const;
    // Where in the edit a request for something over the picture points: its start and length on
    // the edited timeline, from a said range, one portion, a numbered division, the start, middle
    // or end, the whole video, else the playhead; always inside the edit.
    std::pair<double, double> situarPedido(const QString& texto) const;
    // The words to show and the time on screen of a request that ends them with where they go
    // («pon un título Hello en el 0:05»); none when no time within the video closes them.
    std::optional<std::pair<QString, double>> leerPalabrasEnMomento(const QString& pedido) const;
    // The height and size the words of a request give a new text: a small subtitle line, a big
    // title, and then "arriba", "centro" or "abajo".
    static void colocarTituloSegunPalabras(Superpuesto& superpuesto, const QString& texto);

    void editarSuperpuesto(const QUuid& id, const std::function<void(Superpuesto&)>& cambio);
    void cambiarTextoSuperpuesto(const QUuid& id, const QString& texto);
    void cambiarColorSuperpuesto(const QUuid& id, ColorTexto color);
    void cambiarColorPropioSuperpuesto(const QUuid& id, const QColor& color);
    void colocarSuperpuestoEnAltura(const QUuid& id, double altura);
    // One field of an overlay each, through `editarSuperpuesto`. A transparency t stores opacity 1 − t.
    void cambiarAManoSuperpuesto(const QUuid& id, bool aMano);
    void cambiarNegritaSuperpuesto(const QUuid& id, bool negrita);
    void cambiarFondoSuperpuesto(const QUuid& id, bool fondo);
    void cambiarEscalaSuperpuesto(const QUuid& id, double escala);
    void cambiarTransparenciaSuperpuesto(const QUuid& id, double transparencia);
    void cambiarEntradaSuperpuesto(const QUuid& id, Superpuesto::Animacion entrada);
    void cambiarSalidaSuperpuesto(const QUuid& id, Superpuesto::Animacion salida);
    void moverSuperpuestoEnTiempo(const QUuid& id, double deltaInicio, double deltaFin);
    void borrarSuperpuesto(const QUuid& id);

    // Lookups by id: a copy of the first element with it.
    template <class T>
    static std::optional<T> buscarPorId(const QUuid& id, const QList<T>& lista)
    {
        for (const T& elemento : lista)
            if (elemento.id == id)
                return elemento;
        return std::nullopt;
    }
    std::optional<Pieza> buscarPieza(const QUuid& id) const { return buscarPorId(id, piezas_); }
    std::optional<Superpuesto> buscarSuperpuesto(const QUuid& id) const { return buscarPorId(id, superpuestos_); }
    std::optional<Musica> buscarMusica(const QUuid& id) const { return buscarPorId(id, musica_); }
    // The index in `fuentes` of the source the piece is cut from.
    int obtenerIndiceFuente(const Pieza& pieza) const;
    // What an edit applies to: the selected piece when `soloElegida` and a piece is selected, else
    // every piece; the selected song, else every song.
    QSet<QUuid> elegirPiezasDestino(bool soloElegida) const;
    QList<QUuid> elegirMusicasDestino() const;
    bool hayPiezaElegida() const;

    // Look edits of pieces: colour grade, framing and background removal of the target pieces
    // (see `elegirPiezasDestino`). Each records an undo step grouped under the part's prefix and
    // `nombre` ("colorBrillo"), changes the targets in place and schedules one rebuild.
    void editarColor(const QString& nombre, bool soloElegida, const std::function<void(ColorTramo&)>& cambio);
    void editarGeometria(const QString& nombre, bool soloElegida, const std::function<void(Geometria&)>& cambio);
    // A piece without a removal gets the default one first.
    void editarRecorte(const QString& nombre, bool soloElegida, const std::function<void(Recorte&)>& cambio);
    void editarRecorteOpcional(const QString& nombre, bool soloElegida,
                               const std::function<void(std::optional<Recorte>&)>& cambio);
    void editarRecorteOpcional(const QString& nombre, const QSet<QUuid>& destino,
                               const std::function<void(std::optional<Recorte>&)>& cambio);
    // `ninguno` puts back the neutral grade; any other preset at full strength.
    void ponerFiltro(const QString& nombre, bool soloElegida, ColorTramo::Filtro filtro);
    void ponerFiltroElegido(const QString& nombre, bool soloElegida, ColorTramo::Filtro filtro);
    void cambiarFiltro(const QString& nombre, bool soloElegida, ColorTramo::Filtro filtro);
    void cambiarIntensidadFiltro(const QString& nombre, bool soloElegida, double intensidad);
    void moverBrillo(const QString& nombre, bool soloElegida, double paso);
    void moverContraste(const QString& nombre, bool soloElegida, double paso);
    void moverSaturacion(const QString& nombre, bool soloElegida, double paso);
    void moverCalidez(const QString& nombre, bool soloElegida, double paso);
    void ponerVineta(const QString& nombre, bool soloElegida, bool quitar, const QString& texto);
    void cambiarTonoSelectivo(const QString& nombre, bool soloElegida, int banda, double valor);
    void cambiarSaturacionSelectiva(const QString& nombre, bool soloElegida, int banda, double valor);
    void cambiarLuzSelectiva(const QString& nombre, bool soloElegida, int banda, double valor);
    void restablecerColoresSelectivos(const QString& nombre, bool soloElegida);
    void girar(const QString& nombre, bool soloElegida, bool izquierda);
    void voltear(const QString& nombre, bool soloElegida, bool vertical);
    void acercar(const QString& nombre, bool soloElegida, bool alejar, const QString& texto);
    void quitarRecorteGeometria(const QString& nombre, bool soloElegida);
    void fijarRecorteGeometria(const QString& nombre, bool soloElegida, const std::optional<Geometria::Rect>& rect);
    void devolverFondo(const QString& nombre, bool soloElegida);
    void cambiarColorClave(const QString& nombre, bool soloElegida, const ColorRGB& clave);
    void ponerFondoBlanco(const QString& nombre, bool soloElegida);
    // The answer to "¿Qué filtro le pongo?": a preset's raw name puts it on, opens the filters
    // panel and closes the step; any other key changes nothing.
    std::function<void(const QString& clave)> responderFiltro(bool soloElegida, int paso, Operacion operacion);

    // Background removal, the format answer and transitions on every cut.
    //   estimarColorFondo(pieza)   the mean sRGB colour of the left, right and top eighths of the
    //                              thumbnail at the piece's start (the first piece when none);
    //                              none without pieces, thumbnails or readable pixels
    //   aplicarQuitarFondo         puts the removal on every piece, opens its panel and closes
    //                              the step at `paso` with what was done
    //   responderDetras            the answer to "¿Qué pongo detrás?": "imagen" and "video" ask
    //                              for a file, "desenfocado" and "blanco" set what goes behind,
    //                              any other key keeps the removal; then `seguir` runs with it
    //   responderFormato           the answer to "¿Qué forma le doy?": a format's raw name sets it
    //                              (a photo's crops go with "original"), opens the format panel
    //                              and closes the step; any other key changes nothing
    //   ponerTransiciones          the transition into every piece but the first (none removes
    //                              them); nothing with fewer than two pieces
    std::optional<ColorRGB> estimarColorFondo(const std::optional<Pieza>& pieza = std::nullopt) const;
    // `piezas`: the pieces the request was about when it asked, with their source ranges; those
    // still there get it, and so does every piece cut from them since (a cut, a mute or a division
    // gives the later half a new id), but not a copy of one still there. None: every piece now.
    void aplicarQuitarFondo(const Recorte& recorte, int paso, Operacion operacion,
                            const std::optional<QHash<QUuid, std::pair<double, double>>>& piezas = std::nullopt);
    std::function<void(const QString& clave)> responderDetras(
        Recorte recorte, int paso, Operacion operacion, std::function<void(EdicionVideo&, const Recorte&)> seguir);
    std::function<void(const QString& clave)> responderFormato(int paso, Operacion operacion);
    void ponerTransiciones(std::optional<Transicion> transicion);

    // Hand edits of the views. Each keeps the edit in its limits, records one named undo step
    // (grouped for drags and sliders) only when something changes, and rebuilds the preview: at
    // once for removals, the division at the playhead and the comparison, else 0.25 s after the
    // last change.
    //   recortarPieza       moves one or both edges, never past the piece's source or its
    //                       touching neighbours, keeping at least 0.2 s where the bounds allow
    //   cambiar…Pieza       one field of one piece, under the caller's name
    //   quitarPieza         never the last piece; the playhead goes where the piece was
    //   dividirEnCursor     splits the piece under the playhead and starts a division there
    void recortarPieza(const QUuid& id, std::optional<double> inicio, std::optional<double> fin);
    void cambiarTransicionPieza(const QUuid& id, const QString& nombre, std::optional<Transicion> transicion);
    void cambiarDuracionTransicionPieza(const QUuid& id, const QString& nombre, double segundos);
    void cambiarVelocidadPieza(const QUuid& id, const QString& nombre, double velocidad);
    void cambiarTransparenciaPieza(const QUuid& id, const QString& nombre, double transparencia);
    void silenciarPieza(const QUuid& id, const QString& nombre, bool mudo);
    void cambiarVolumenPieza(const QUuid& id, const QString& nombre, double volumen);
    void quitarTransicionPieza(const QUuid& id, const QString& nombre);
    void quitarPieza(const QUuid& id);
    void dividirEnCursor();
    void cambiarDuracionTransiciones(double segundos);

    // Songs stay inside the video and their file and play at least 0.2 s.
    void editarMusica(const QUuid& id, const std::function<void(Musica&)>& cambio);
    void cambiarVolumenMusica(const QUuid& id, double volumen);
    void cambiarEntradaMusica(const QUuid& id, double segundos);
    void cambiarSalidaMusica(const QUuid& id, double segundos);
    void cambiarDesdeMusica(const QUuid& id, double segundos);
    void moverMusicaAlCursor(const QUuid& id);
    void quitarMusica(const QUuid& id);

    // Songs and clips brought in from files.
    //   agregarMusica(url, inicio, largo)  lays the song from `inicio` (edited seconds, at least
    //                                      0.5 s before the end) for `largo`, or to the end of the
    //                                      video; its id, or none when the file has no sound or
    //                                      lasts 0.2 s or less (nothing changes then); `alFinal`:
    //                                      `inicio` is counted back from the end of the video as
    //                                      it is once the song is read
    //   agregarClip(url, lugar)            the file as a new source with one piece at `lugar`;
    //                                      true once the clip's speech, loudness, thumbnails and
    //                                      frames are merged at its place. Additions run one at a
    //                                      time in the order asked, so their analyses never mix
    enum class LugarClip { final, principio, aqui };
    QCoro::Task<std::optional<QUuid>> agregarMusica(QUrl url, double inicio, std::optional<double> largo = std::nullopt,
                                                    bool alFinal = false);
    QCoro::Task<bool> agregarClip(QUrl url, LugarClip lugar);
    // A song or clip the user brings in from the editor itself (the Audio panel, the timeline, a
    // drop): a song from `inicio` (edited seconds), a clip at the end. One that cannot be read is
    // told in `avisoAgregar`; a file another opening overtook is not. True when it went in.
    QCoro::Task<bool> agregarArchivo(QUrl url, bool cancion, double inicio = 0);
    // A picture overlay, once the file reads as a picture; none, told in `avisoAgregar`, otherwise.
    std::optional<QUuid> agregarImagenLeida(const QUrl& url, std::optional<double> inicio, double largo);
    // A picture the user adds (an overlay, what goes behind a cut-out) kept with the creation as its
    // photo is: copied once into the creation's folder under its own name, and the copy's URL
    // returned. The URL itself when there is no creation, it is kept there already, or the copy fails.
    QUrl conservarImagen(const QUrl& url) const;
    // A file the edit shows that cannot be read now, and what it was for in the edit.
    struct Faltante {
        QString ruta;
        enum class Uso { encima, imagenDetras, videoDetras } uso = Uso::encima;
        // There, but cut short (a download that stopped).
        bool incompleto = false;
        bool operator==(const Faltante&) const = default;
    };
    // The pictures over the frame and the pictures or videos behind a cut-out that cannot be read
    // whole now (missing, cut short, not a picture or a video), each file once, in the edit's order.
    QList<Faltante> buscarFaltantes() const;
    // «No encuentro «logo.png» en /home/ana/Descargas: la imagen que pusiste encima no saldrá al
    // exportar.», «No puedo leer «fondo.mp4»: …», «El archivo «logo.png» está incompleto: …»
    static QString describirFaltantes(const QList<Faltante>& faltantes);
    // What goes behind a cut-out from a file the user picked or attached: a picture kept with the
    // creation, a video where it is; why not (`revisarAgregado`) when it does not read whole.
    std::variant<Recorte::Detras, QString> leerDetras(const QUrl& url, bool video) const;
    // What the last file added from the editor could not be; shown in the request panel until the
    // next addition or opening.
    const std::optional<QString>& avisoAgregar() const { return avisoAgregar_; }
    void ponerAvisoAgregar(const std::optional<QString>& v);
    // Why the last save was refused (its creation changed in another tab or window, or was deleted); shown in the
    // request panel until a save goes through or another creation opens.
    const std::optional<QString>& avisoGuardado() const { return avisoGuardado_; }
    // The last save was refused because the creation changed elsewhere: the work here is not in
    // the gallery. Kept by `guardarComoCopia`.
    bool guardadoRechazado() const { return rechazadoPorCambio_; }
    // The refusal was because another console deleted the creation.
    bool borradaFuera() const { return borradaFuera_; }
    // Saves the edit here as a new creation named "<name> (copia)" and goes on with that one; its
    // name, or nothing when there is nothing to save.
    std::optional<QString> guardarComoCopia();

    // The eraser at a point (fractions of a frame of `ancho` × `alto` points) removes the strokes
    // visible at the playhead that it touches.
    void borrarConBorrador(double x, double y, double ancho, double alto);
    void borrarUltimoTrazo();
    void compararConOriginal(bool comparar);
    void empezarRecorte();
    // With a ratio, the pending crop becomes the largest centred rectangle of it.
    void elegirProporcionRecorte(std::optional<double> proporcion, double proporcionCuadro);
    // Applying crops every piece; a pending crop of nearly the whole frame removes the crops.
    void terminarRecorte(bool aplicar);

    // One numeric setting of the grade of the target pieces: set as given, or moved by
    // paso × factor and kept within bajo–alto.
    void fijarAjusteColor(const QString& nombre, bool soloElegida, double ColorTramo::*campo, double valor);
    void moverAjusteColor(const QString& nombre, bool soloElegida, double ColorTramo::*campo, double paso, double bajo,
                          double alto, double factor);

    // Question options and the material an operation takes.
    // "1:15 · Pausa", "0:03 · Sin voz", "0:07 · «text»" (a long text cut to 36 characters and "…").
    static QString etiquetarParte(const Parte& parte);
    static QList<Paso::Opcion> opcionesDePartes(const QList<Parte>& partes);
    static QList<Paso::Opcion> opcionesAntesDePartes(const QList<Parte>& partes);
    // The same, each part at its time on screen.
    QList<Paso::Opcion> opcionesEnPantalla(const QList<Parte>& partes, bool antes) const;
    QList<Parte> buscarPartesPorId(const QStringList& ids) const;
    // Times and parts more than 0.3 s away from both ends of the source timeline.
    QList<double> filtrarTiemposInteriores(const QList<double>& tiempos) const;
    QList<Parte> filtrarPartesInteriores(const QList<Parte>& partes) const;
    QList<Parte> filtrarPausas() const;
    // Texts for `texto`, stickers for any other operation.
    static QList<Superpuesto> filtrarSuperpuestosDeTipo(const QList<Superpuesto>& superpuestos, Operacion operacion);
    enum class TipoArchivo { imagen, audio, video };
    static QList<QUrl> filtrarAdjuntosDeTipo(const QList<QUrl>& adjuntos, TipoArchivo tipo);
    // «No pude leer «logo.png»: no parece una imagen.», and the same for a song or a video.
    static QString describirNoLeido(const QUrl& url, TipoArchivo tipo);
    // Why a picture or a video the user adds cannot go into the edit: «El archivo «logo.png» está
    // incompleto: falta parte de la imagen.» or `describirNoLeido`; none when it reads whole.
    static std::optional<QString> revisarAgregado(const QUrl& url, TipoArchivo tipo);
    // The first palette colour, in palette order, named in the folded request as a whole word, or
    // (`palabraEntera` false, as the overlay rule reads it) as a word's beginning: "rojizo" is red.
    static std::optional<ColorTexto> buscarColorNombrado(const QString& textoPlegado, bool palabraEntera = true);
    // Longest label first, equal lengths in their order: a longer name is tried before one it contains.
    static QList<Superpuesto> ordenarPorEtiqueta(QList<Superpuesto> superpuestos);
    static void ordenarMiniaturas(QList<Miniatura>& miniaturas);

    // Opening and saving. Both openings empty the session, give it its creation's identity and
    // start the loading task, which shows the first preview and then analyses the sources
    // (speech, sound levels, thumbnails, frames) while `estado` says what is going on. Each opening
    // starts a new generation: the loading of an older one stops at its next wait, before it
    // writes anything.
    //   abrir(url)             a dropped or picked file: a photo (its type is an image type) is
    //                          copied into its creation and becomes a 4-second still clip; ends
    //                          by saving a new creation of the gallery
    //   abrirCreacion(c)       a saved creation: the files its pieces play must still be there
    //                          (one no piece plays is left out when gone); the saved edit is
    //                          restored and the analyses run again, source by source; no save
    //   guardar()              the files, the edit and the first thumbnail into the creation, then
    //                          its upload is scheduled; nothing without a creation or sources
    //   calcularHuella()       a hash of the editable state (pieces, overlays, settings, number of
    //                          sources, songs), compared within one run to autosave on change
    // A photo's still clip lives in the user's private temporary folder until the session opens
    // another file or goes.
    void abrir(const QUrl& url);
    void abrirCreacion(const Creacion& creacion);
    void guardar();
    size_t calcularHuella() const;
    // Whether the extension of `ruta` names an image type (or one inheriting from an image type).
    static bool esArchivoDeImagen(const QString& ruta);
    // Five-second parts "p1", "p2", … over `duracion`, the last one ending at it; none for 0 or less.
    // A source of over 10000 s gets parts longer by whole fives, never more than 2000 of them.
    static QList<Parte> crearPartesFijas(double duracion);
    // One thumbnail per whole second of the file, upright, within 160 × 160; read on a worker that
    // stops at its next frame once `cancelar` is set.
    static QCoro::Task<QList<Miniatura>> generarMiniaturas(QString ruta, double duracion,
                                                           std::shared_ptr<const std::atomic<bool>> cancelar = {});
    // The store the session saves into; the shared gallery when none is given.
    void ponerGaleria(Galeria* galeria);
    // The engine that looks at the frames; OpenCV's when none is given.
    void ponerMotorVision(std::shared_ptr<MotorVision> motor);
    // What reads a song's loudness when it is added; the file's own reading when none is given.
    // Tests hold it to change the edit while a song is read.
    using MedidorNiveles =
        std::function<QCoro::Task<QList<float>>(QString ruta, std::shared_ptr<const std::atomic<bool>> cancelar)>;
    void ponerMedidorNiveles(MedidorNiveles medidor);
    // The photo's still clip, while the session holds one.
    QString rutaClipFoto() const;

    // Typed requests. `pedir` makes the request's step and log record (a request made while the
    // media shows but is still analysed, or while an added clip is, waits for its results), reads it through the
    // lexicon, and answers it with the overlay rule, a spoken trim shortcut, or the keyword
    // decision, which runs the operation, asks the decision service, or asks the user.
    void pedir(const QString& texto, const QList<QUrl>& adjuntos);
    // A new source is being opened: requests still waiting for the old one are dropped.
    void empezarApertura();
    // «mueve el título arriba», «hazlo más grande», «quita la estampa»: true when it answered.
    bool cambiarSuperpuestoPorPedido(const QString& texto, int paso);
    // `soloAdjuntos`: the request was files alone, decided by their type.
    QCoro::Task<> decidirOperacion(std::shared_ptr<QString> caja, int paso, QList<QUrl> adjuntos, bool soloAdjuntos);
    // One of the operation's words is one typing error away from a word of the folded request.
    static bool coincidirCasi(Operacion operacion, const QString& plegado);
    static bool hayAdjuntoDeTipo(TipoArchivo tipo, const QList<QUrl>& adjuntos);
    // The operation a key names cannot run now (nothing to undo, no cut to adjust, one piece).
    bool noSePuedeAhora(const QString& clave) const;
    // The last undo step as it stands: the history's length, the edit before the step and the edit after it.
    struct Cima {
        qsizetype largo = 0;
        std::optional<Instantanea> antes;
        Instantanea despues;

        friend bool operator==(const Cima&, const Cima&) = default;
    };
    Cima tomarCima() const;
    // The chosen operation on the request's text. `corte` and `cima` are the last cut and the last
    // undo step when the request came; an adjustment or undo chosen after a newer change is refused.
    std::function<void(const QString& clave)> ejecutarEleccion(std::shared_ptr<QString> caja, int paso,
                                                               std::optional<Ultimo> corte, Cima cima);
    bool rechazarEleccionTardia(Operacion operacion, int paso, const std::optional<Ultimo>& corte, const Cima& cima);
    // Carries out an operation for the request's step and ends the step with a reply or a question.
    QCoro::Task<> ejecutar(Operacion operacion, QString texto, int paso);
    // The answer to removing pauses or silences that are most of the video: "si" removes them.
    std::function<void(const QString& clave)> confirmarSilencios(int paso, QString texto, Confirmacion alcance);
    // "No pude preguntarle a Tavro: " and what went wrong.
    static QString describirFallaServicio(std::exception_ptr falla);

    // The preview player. Rebuilds replace its composition and read its playhead; it is held
    // weakly. Without one a rebuild tidies the cut list and builds nothing. A different one
    // signals `reproductorCambio`.
    void ponerReproductor(ReproductorVideo* reproductor);
    ReproductorVideo* reproductor() const { return reproductor_; }
    // The player's cut list: appends `pieza`, or lengthens the last piece of `lista` when `pieza`
    // plays on from it (touching, same look, same source, no division mark, no transition).
    void agregarPiezaUniendo(QList<Pieza>& lista, const Pieza& pieza) const;
    // What the crop and compare views show: the plain project settings, and a piece's cuts and
    // speed with every look taken off.
    static AjustesVideo ajustesSinCambios();
    static Pieza quitarAspecto(const Pieza& pieza);

private:
    void vaciarParaAbrir();
    void abrirImagen(const QString& ruta, quint64 generacion);
    QCoro::Task<> cargarVideo(QString ruta, quint64 generacion);
    QCoro::Task<> cargarImagen(QString ruta, quint64 generacion);
    QCoro::Task<> terminarApertura(QCoro::Task<QList<Miniatura>> tareaMiniaturas, QCoro::Task<QList<Mirada>> tareaMiradas,
                                   quint64 generacion);
    QCoro::Task<> cargarCreacion(Creacion creacion, quint64 generacion);
    Galeria& galeria() const;
    std::shared_ptr<MotorVision> motorVision();

    QPointer<Galeria> galeria_;
    std::shared_ptr<MotorVision> motorVision_;
    MedidorNiveles medidorNiveles_;
    std::shared_ptr<ArchivoTemporal> clipFoto_;
    std::shared_ptr<QFile> fotoAbierta_;
    void abrirFoto(const QString& ruta);
    // The photo's file ends before its picture does (a download that stopped).
    bool fotoIncompleta_ = false;

private:
    QPointer<ReproductorVideo> reproductor_;
    // Bumped by every rebuild: a build that a newer rebuild overtook shows nothing.
    quint64 generacionReconstruccion_ = 0;

public:
    // Speech: the words of each source and the spoken language.
    // `escuchar` writes the sound of `medio` to a private temporary file, picks the spoken language
    // (`idiomaVoz`), transcribes it with the speech engine, else with the older recogniser, appends
    // the words shifted by `desplazamiento` to `voz` and returns the spoken parts on the source's
    // own clock (0 to `duracion`). Without sound: no parts, nothing changed. Throws when the file
    // cannot be read or its sound not written; the engines' failures only mean no words. The
    // temporary files are gone after every return, throw or cancellation.
    QCoro::Task<QList<Parte>> escuchar(MedioVideo medio, double duracion, double desplazamiento);
    // The words of a sound file heard in `locale` and their mean confidence; none, without error,
    // when the engine does not serve the locale. Throws what the engine throws.
    // `cancelar`, when given and set, stops the engine (the call then throws).
    QCoro::Task<MotorVoz::Transcripcion> transcribir(QString archivo, QString locale,
                                                     std::shared_ptr<const std::atomic<bool>> cancelar = {});
    // The spoken language of a sound file of `duracion` seconds (see IdiomaVoz); never throws.
    QCoro::Task<QString> elegirIdioma(QString archivo, double duracion,
                                      std::shared_ptr<const std::atomic<bool>> cancelar = {});
    // Why the words of the sources cannot be heard: the speech engine's notice (the one the
    // request panel shows) and whether the model the console offers to download would mend it.
    // None when the engine can work or no source has sound. Asks the engine on a worker.
    struct SinVoz {
        QString aviso;
        bool descargable = false;
    };
    QCoro::Task<std::optional<SinVoz>> revisarMotorVoz();
    // A speech model arrived: the open video, when it has sound and no words yet, is heard again
    // (once its opening has ended) and its spoken parts replace the fixed ones.
    void volverAEscuchar();
    // The engines, shared with the workers that call them. Without a speech engine the whisper one
    // is made on first use; without a recogniser service (Linux has none) that path hears nothing.
    void ponerMotorVoz(std::shared_ptr<MotorVoz> motor);
    std::shared_ptr<MotorVoz> motorVoz();
    void ponerReconocimiento(std::shared_ptr<ServicioReconocimiento> servicio);
    // The user's preferred languages, most wanted first; the system's UI languages when not set.
    void ponerIdiomasPreferidos(std::function<QStringList()> idiomas);

signals:
    void estadoCambio();
    void visibleCambio();
    void urlCambio();
    void duracionCambio();
    void partesCambio();
    void vozCambio();
    void ajustesCambio();
    void tamanoOriginalCambio();
    void idiomaVozCambio();
    void miradasCambio();
    void nivelesCambio();
    void piezasCambio();
    void superpuestosCambio();
    void musicaCambio();
    void miniaturasCambio();
    void seleccionCambio();
    void herramientaCambio();
    void tamanoVideoCambio();
    void pasosCambio();
    void exportandoCambio();
    void llaveCambio();
    void fuentesCambio();
    void trabajandoCambio();
    void historialCambio();
    void confirmadoCambio();
    void registrosCambio();
    void operacionDeCambio();
    void adjuntosDeCambio();
    void ultimoCambio();
    void creacionIDCambio();
    void nombreCambio();
    void esImagenCambio();
    void pincelCambio();
    void colorPincelCambio();
    void grosorPincelCambio();
    void comparandoCambio();
    void recortandoCambio();
    void borradorRecorteCambio();
    void proporcionRecorteCambio();
    void marcasCambio();
    void marcadoEnCambio();
    void reproductorCambio();
    void progresoExportarCambio();
    void avisoAgregarCambio();
    void avisoGuardadoCambio();
    void cambio();

private:
    template <class T>
    void poner(T& campo, const T& valor, void (EdicionVideo::*senal)());
    template <class T>
    void ponerSiempre(T& campo, const T& valor, void (EdicionVideo::*senal)());
    void notificarHistorial();

    Instantanea tomarInstantanea() const;
    void aplicar(const Instantanea& instantanea);
    void apilar(const QString& nombre);
    // A rebuild in a turn of its own, seeking to `tiempo` (source seconds) when given.
    void empezarReconstruccion(std::optional<double> tiempo = std::nullopt);
    QCoro::Task<> reconstruirHacia(std::optional<double> fuente, std::optional<double> enPantalla);
    // The player's time, 0 when not finite or below 0.
    double obtenerCabezal() const;
    void esperarCargaYPedir(QString texto, QList<QUrl> adjuntos, quint64 generacion);
    QCoro::Task<> ejecutarRango(Operacion operacion, QString texto, int paso);
    // Before a range edit: true when it stopped there, with the step refused (the ranges hold
    // nothing of the edit) or asked about (most of the source, or all that is left, would go);
    // "si" runs `repetir` on the step once it is confirmed. Judged on `sobre` when given (the edit
    // an adjustment starts from), else on the current cut list.
    bool frenarTramos(Operacion operacion, int paso, const QList<Tramo>& tramos,
                      std::function<void(EdicionVideo&)> repetir, const QList<Pieza>* sobre = nullptr);
    // `corte` is still the last cut and nothing was recorded or undone since the history was `largo` long.
    bool esCorteVigente(const Ultimo& corte, qsizetype largo) const;
    // Closes an answer about a cut that a newer edit replaced: "Ese corte ya cambió: no ajusté nada.",
    // or "Todavía no hay un corte que ajustar." when no cut is left to adjust.
    void rechazarCorteCambiado(int paso);
    QCoro::Task<> preguntarParte(Operacion operacion, QString texto, int paso);
    QCoro::Task<> ejecutarDividir(QString texto, int paso);
    QCoro::Task<> ejecutarSilencios(QString texto, int paso);
    QCoro::Task<> ejecutarAjustar(QString texto, int paso);
    void ejecutarDeshacer(int paso);
    // The look cases: the output format (or a photo's crop), the background, the colour and framing words.
    QCoro::Task<> ejecutarFormato(QString texto, int paso);
    void ejecutarFondo(const QString& texto, int paso);
    void ejecutarEfecto(const QString& texto, int paso);
    // The decision service's answer; none, with the step closed, when the call failed, and none
    // when the session went away meanwhile.
    QCoro::Task<std::optional<Decision>> consultarOCerrar(int paso, QString texto, QString pregunta,
                                                          QList<Paso::Opcion> opciones);
    // The source ranges where a visual request holds, written to the step's log.
    QList<Tramo> leerTramosVisuales(const PedidoVisual& visual, int paso);
    // True when the vision engine cannot see what the request is about: the step is refused then,
    // since frames where nothing could be seen would read as frames without it.
    bool rechazarSinVision(const PedidoVisual& visual, int paso, const QString& icono);
    // Asks before muting or speeding up stretches the frames point to that are all or nearly all of
    // the video; true when it asked.
    bool preguntarSiEsCasiTodo(Operacion operacion, const QList<Tramo>& tramos, int paso, const QString& etiqueta);
    // A question, or, with no option left, a reply saying how to ask.
    void preguntarSinOpcionesVacias(int paso, const QString& pregunta, const QList<Paso::Opcion>& opciones,
                                    std::function<void(const QString&)> alElegir, const QString& icono);
    // One field of one piece under the caller's name, grouped per piece.
    void editarPieza(const QUuid& id, const QString& nombre, const std::function<void(Pieza&)>& cambio);
    // The shared steps of the look edits: targets, grouped undo step, change, debounced rebuild.
    void editarPiezas(const QString& prefijo, const QString& nombre, bool soloElegida,
                      const std::function<void(Pieza&)>& cambio);
    void editarPiezas(const QString& prefijo, const QString& nombre, const QSet<QUuid>& destino,
                      const std::function<void(Pieza&)>& cambio);
    // The id of the step at `indice`; none when there is no such step.
    std::optional<QUuid> idDePaso(int indice) const;
    // The cases that put texts, subtitles, stickers, pictures and drawings over the picture, or
    // take texts or stickers away; none of them waits.
    void ejecutarTextoOEstampa(Operacion operacion, const QString& texto, int paso);
    void ejecutarImagen(const QString& texto, int paso);
    void ejecutarDibujar(const QString& texto, int paso);

    RelojServicio* reloj_;

    Estado estado_;
    bool visible_ = false;
    std::optional<QUrl> url_;
    double duracion_ = 0;
    QList<Parte> partes_;
    QList<Palabra> voz_;
    AjustesVideo ajustes_;
    QSizeF tamanoOriginal_{0, 0};
    QString idiomaVoz_ = QStringLiteral("es-US");
    QList<Mirada> miradas_;
    QList<float> niveles_;
    QList<Pieza> piezas_;
    QList<Superpuesto> superpuestos_;
    QList<Musica> musica_;
    QList<Miniatura> miniaturas_;
    std::optional<Seleccion> seleccion_;
    Herramienta herramienta_ = Herramienta::tavro;
    QSizeF tamanoVideo_{16, 9};
    QList<Paso> pasos_;
    bool exportando_ = false;
    std::function<double()> tiempoReproductor_;
    std::optional<QString> llave_;
    QList<ComposicionVideo::Fuente> fuentes_;
    std::optional<QString> trabajando_;
    QList<Instantanea> historial_;
    QStringList nombres_;
    QList<std::pair<Instantanea, QString>> rehechos_;
    QSet<int> confirmado_;
    QHash<int, Confirmacion> confirmaciones_;
    QHash<int, QUuid> registros_;
    QHash<int, QString> operacionDe_;
    QHash<int, QList<QUrl>> adjuntosDe_;
    std::optional<Ultimo> ultimo_;
    // The length of `historial` the edit of `ultimo` left; another step makes `ultimo` stale.
    std::optional<qsizetype> largoUltimo_;
    // The last cut its undo took away, with the length `rehechos` had then: redoing that step
    // brings the cut back for `ajustar`.
    std::optional<std::pair<qsizetype, Ultimo>> ultimoDeshecho_;
    // While a confirmed look runs: the pieces of what its question asked about.
    std::optional<QSet<QUuid>> destinoPreguntado_;
    // Counts the openings of a source; a waiting request belongs to one.
    quint64 generacionApertura_ = 0;
    // Set once its opening is overtaken or the session goes: the speech engine's runs for that
    // opening stop instead of holding up the next one.
    // Readers that take a flag of their own (a temporary file's) are linked to it with `enlazar`.
    struct CancelarApertura {
        std::shared_ptr<std::atomic<bool>> bandera = std::make_shared<std::atomic<bool>>(false);
        std::vector<std::weak_ptr<std::atomic<bool>>> enlazadas;
        ~CancelarApertura() { parar(); }
        void renovar()
        {
            parar();
            bandera = std::make_shared<std::atomic<bool>>(false);
        }
        // `otra` is set with the flag `de`: at once when `de` is already set or replaced.
        void enlazar(const std::shared_ptr<const std::atomic<bool>>& de, const std::shared_ptr<std::atomic<bool>>& otra)
        {
            if (de != bandera || bandera->load()) {
                otra->store(true);
                return;
            }
            std::erase_if(enlazadas, [](const auto& e) { return e.expired(); });
            enlazadas.push_back(otra);
        }
        void parar()
        {
            bandera->store(true);
            for (const auto& e : enlazadas)
                if (const auto o = e.lock())
                    o->store(true);
            enlazadas.clear();
        }
    };
    CancelarApertura cancelarApertura_;
    QCoro::Task<> escucharDeNuevo(quint64 apertura);
    std::optional<QUuid> creacionID_;
    std::optional<QString> nombre_;
    bool esImagen_ = false;
    std::optional<UltimoGuardado> ultimoGuardado_;
    Trazo::Pincel pincel_ = Trazo::Pincel::lapiz;
    ColorRGB colorPincel_{0.9, 0.22, 0.2};
    double grosorPincel_ = 0.012;
    bool comparando_ = false;
    bool recortando_ = false;
    Geometria::Rect borradorRecorte_;
    std::optional<double> proporcionRecorte_;
    // The pending debounced rebuild: deleting it cancels the turn it was scheduled with.
    QPointer<QObject> reconstruccion_;
    QList<std::pair<double, double>> marcas_;
    std::optional<QDateTime> marcadoEn_;
    double progresoExportar_ = 0;
    std::function<void()> cancelarExportacion_;

    std::function<void(std::optional<double>)> alReconstruir_;

    // The transition, music and clip requests.
    QCoro::Task<> ejecutarMusicaOClip(Operacion operacion, QString texto, int paso);
    // Held by the clip addition running now; the next one waits until it is gone.
    QPointer<QObject> turnoClip_;
    std::optional<QString> avisoAgregar_;
    std::optional<QString> avisoGuardado_;
    bool rechazadoPorCambio_ = false;
    bool borradaFuera_ = false;
    void ponerAvisoGuardado(const std::optional<QString>& v);
    // The record `guardar` writes for `base`: this session's files and edit over it.
    Creacion registroParaGuardar(Creacion base) const;
    // The saved edit of the creation as this session last read or wrote it (JSON; empty for none):
    // a record holding another one was saved from elsewhere meanwhile.
    QByteArray edicionConocida_;
    // The creation's record as this session last read or wrote it; none while it has no record
    // (a new file not saved yet): a record known here that is gone was deleted.
    struct RegistroLeido {
        QUuid id;
        QString nombre;
    };
    std::optional<RegistroLeido> registroLeido_;
    // The labels of the background passes running now, oldest first: `trabajando` shows the
    // newest, and a pass that ends leaves the label of one still running.
    QStringList trabajos_;
    void tomarTrabajo(const QString& texto);
    void soltarTrabajo(const QString& texto);
    // A speech model's re-listening is running: requests for the words wait for it.
    bool reescuchando_ = false;
    // A request needs results a background pass has not landed yet (the opening's, a clip's, the
    // re-listening's): it waits for them.
    bool hayPasadaPendiente() const;

    std::shared_ptr<MotorVoz> motorVoz_;
    std::shared_ptr<ServicioReconocimiento> reconocimiento_;
    std::function<QStringList()> idiomasPreferidos_;
};

template <>
struct Casos<EdicionVideo::Operacion> {
    using O = EdicionVideo::Operacion;
    static constexpr std::array<std::pair<O, const char*>, 18> lista{{
        {O::quitar, "quitar"}, {O::dejar, "dejar"}, {O::silenciar, "silenciar"}, {O::acelerar, "acelerar"},
        {O::dividir, "dividir"}, {O::silencios, "silencios"}, {O::deshacer, "deshacer"}, {O::ajustar, "ajustar"},
        {O::texto, "texto"}, {O::estampa, "estampa"}, {O::transicion, "transicion"}, {O::imagen, "imagen"},
        {O::musica, "musica"}, {O::clip, "clip"}, {O::formato, "formato"}, {O::fondo, "fondo"},
        {O::efecto, "efecto"}, {O::dibujar, "dibujar"},
    }};
};

template <>
struct Casos<EdicionVideo::Paso::Tipo> {
    using T = EdicionVideo::Paso::Tipo;
    static constexpr std::array<std::pair<T, const char*>, 4> lista{{
        {T::pensando, "pensando"}, {T::hecho, "hecho"}, {T::pregunta, "pregunta"}, {T::nada, "nada"},
    }};
};

// The icon name shown with the replies of the operation.
QString darIcono(EdicionVideo::Operacion operacion);
// The display name: the `nombre` of the operation's rule when it has one, else its raw name.
QString obtenerNombre(EdicionVideo::Operacion operacion);
// Where the rules' display names come from, by raw name: the rules store installs its lookup (the
// user's rule, else the built-in one). Without one no operation has a rule.
void usarNombresDeReglas(std::function<std::optional<QString>(const QString& crudo)> buscar);

inline size_t qHash(EdicionVideo::Operacion o, size_t semilla = 0) noexcept
{
    return ::qHash(int(o), semilla);
}

// Seconds as minutes and two-digit seconds, the fraction dropped ("1:05", "62:05"); "0:00" for a
// value that is not finite or below zero.
QString formatearMinutosSegundos(double segundos);
