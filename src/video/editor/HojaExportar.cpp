/*
 * Shows a modal sheet that exports the open video or photo edit and moves through three pages:
 * options, progress and result. The page is not stored; it is derived from whether result files
 * exist and whether the session is exporting. User choices go into one options struct, and a
 * single refresh then pushes the current state into the widgets; signals from the session end in
 * that same refresh. Starting an export checks for missing files, copies the options and launches
 * a coroutine, which leaves behind either a list of files or a failure notice. The pages must all
 * be built before a refresh takes effect, with the result page last.
 */
#include "video/editor/HojaExportar.h"

#include "creations/MostrarEnCarpeta.h"
#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/ElegirCarpeta.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/ProgresoLineal.h"
#include "design/Tokens.h"
#include "platform/Preferencias.h"
#include "settings/base/FilaInterruptor.h"
#include "settings/base/TextoAjuste.h"
#include "video/render/CargarImagen.h"
#include "video/render/ClipDeFoto.h"
#include "video/render/SesionExportar.h"
#include "video/requests/EdicionVideo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Calidad = OpcionesExportar::Calidad;
using Archivo = OpcionesExportar::Archivo;
using ArchivoImagen = OpcionesExportar::ArchivoImagen;

// Preference key shared by carpetaInicial(), which reads it, and empezarExportacion(), which
// writes it; both must use the same one for the folder to be remembered.
const QString kClaveCarpeta = QStringLiteral("carpetaExportar");
const QString kPunto = QStringLiteral(" · ");
const QChar kPor(0x00D7);

constexpr int kLado = 28;
constexpr int kArriba = 26;
constexpr int kBajoCabecera = 16;
constexpr int kEntreItems = 18;
constexpr int kRotuloPegado = 8;  // a caption sits this much closer to its control
constexpr int kBajoForm = 8;
constexpr int kPie = 18;
constexpr int kEntreFilas = 8;
constexpr int kBajaInterruptor = 4;
constexpr int kBarraLado = 40;
constexpr int kBajoCancelar = 24;
constexpr int kEntreHecho = 14;
constexpr int kLineaHecho = 10;

BotonTavro::Estilo estilo(BotonTavro::Tipo tipo, BotonTavro::Tamano tamano)
{
    return BotonTavro::Estilo{tipo, tamano, false, false, false, 1};
}

// Limit in pixels for the longer side, or nullopt for no limit. listarCalidades() dereferences the
// result unchecked for the three reduced qualities, so those cases must keep returning a number.
std::optional<double> ladoDe(Calidad calidad)
{
    switch (calidad) {
    case Calidad::original: return std::nullopt;
    case Calidad::hd1080: return 1920;
    case Calidad::hd720: return 1280;
    case Calidad::ligera: return 854;
    }
    return std::nullopt;
}

// QString::number adds no thousands separators, so 1920 by 1080 reads "1920×1080" in any locale.
QString escribirTamano(QSize s)
{
    return QString::number(s.width()) + kPor + QString::number(s.height());
}

bool esEspacio(QChar c) { return c == u' ' || c == u'\t'; }

// Spaces and tabs off both ends; other white space is part of the name.
QString recortar(const QString& texto)
{
    // The name is the half-open range from a to b. For " a " the loops stop at a = 1 and b = 2,
    // and mid(1, 1) gives "a". For a name of blanks alone, a reaches b, the second loop does not
    // run and the result is empty, which puedeExportar() rejects.
    qsizetype a = 0;
    qsizetype b = texto.size();
    while (a < b && esEspacio(texto.at(a)))
        ++a;
    while (b > a && esEspacio(texto.at(b - 1)))
        --b;
    return texto.mid(a, b - a);
}

// Shared by the format rows of the options page and the file rows of the result page, so a format
// keeps the same icon in both.
QString iconoDeArchivo(Archivo archivo)
{
    switch (archivo) {
    case Archivo::mp4: return QStringLiteral("film");
    case Archivo::hevc: return QStringLiteral("cube");
    case Archivo::mov: return QStringLiteral("videocam");
    case Archivo::sonido: return QStringLiteral("musical-notes");
    }
    return QStringLiteral("film");
}

// The notice of a failed export; none for a cancellation.
const QString kEdicionVacia = QStringLiteral("El vídeo está vacío: no queda ningún tramo que exportar.");
// Used when the export task ends without an exception but also without files.
const QString kNadaEscrito = QStringLiteral("No se escribió ningún archivo.");

// Takes a non-null exception_ptr, because rethrowing a null one is undefined; exportarEnTarea()
// checks before calling. Rethrowing is how the stored exception's type is found out. The
// cancellation handler must stay ahead of the std::exception one, so that a cancellation gives
// nullopt and no notice whatever its base class is.
std::optional<QString> describirFalla(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SesionExportar::Cancelada&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        const QString texto = QString::fromUtf8(e.what());
        // An empty message falls out of the try block to the general sentence at the end, as does
        // an exception of a type not derived from std::exception.
        if (!texto.isEmpty())
            return texto;
    } catch (...) {
    }
    return QStringLiteral("No se pudo exportar.");
}

// A plain function, not a coroutine: it hands back the session's own task. Together with
// exportarImagen() it fills exportadores_ by default, which ponerExportadores() can replace.
QCoro::Task<QList<QUrl>> exportarVideo(EdicionVideo& edicion, OpcionesExportar opciones)
{
    return edicion.exportar(std::move(opciones));
}

QCoro::Task<QUrl> exportarImagen(EdicionVideo& edicion, OpcionesExportar opciones)
{
    return edicion.exportarImagen(std::move(opciones));
}

// The title and the summary on one baseline, the summary on the right.
class Cabecera final : public QWidget {
public:
    explicit Cabecera(QWidget* padre) : QWidget(padre)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The title's font is the larger of the two, so its line height also holds the summary.
        // Rounding up keeps a fractional height from cutting the last row of pixels.
        setFixedHeight(int(std::ceil(QFontMetricsF(fuenteTitulo()).height())));
        repintarConTema(this);
    }
    void ponerTextos(const QString& titulo, const QString& resumen)
    {
        // refrescar() calls this at each progress signal while the texts seldom change, so equal
        // texts skip the repaint.
        if (titulo == titulo_ && resumen == resumen_)
            return;
        titulo_ = titulo;
        resumen_ = resumen;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetricsF mt(fuenteTitulo());
        const QFontMetricsF mr(fuenteResumen());
        // Both texts are drawn from the title's ascent. Using the summary's own, smaller ascent
        // would lift it above the title's baseline.
        const qreal base = mt.ascent();
        const qreal anchoTitulo = mt.horizontalAdvance(titulo_);
        p.setFont(fuenteTitulo());
        p.setPen(tintaPrincipal().actual());
        p.drawText(QPointF(0, base), titulo_);
        // The summary gets what the title leaves, less a gap of 12: in a width of 400 with a title
        // of 120, it has 268 before it is cut with an ellipsis. The floor of zero covers a title
        // wider than the widget.
        const QString resumen = mr.elidedText(resumen_, Qt::ElideRight, std::max<qreal>(0, width() - anchoTitulo - 12));
        p.setFont(fuenteResumen());
        p.setPen(tintaSecundaria().actual());
        // The width is measured on the shortened text, so its right end lands on the widget's edge
        // even after a cut.
        p.drawText(QPointF(width() - mr.horizontalAdvance(resumen), base), resumen);
    }

private:
    static QFont fuenteTitulo() { return lexend(26, QFont::Bold); }
    static QFont fuenteResumen() { return lexend(13); }

    QString titulo_;
    QString resumen_;
};

// A scroll area that shows only its content: no frame, no bars, no background of its own.
QScrollArea* crearDesplazable(QWidget* contenido, QWidget* padre)
{
    auto* area = new QScrollArea(padre);
    area->setFrameShape(QFrame::NoFrame);
    // Hiding the bars does not stop scrolling: the wheel still works, and so does the
    // ensureWidgetVisible() call that refrescar() uses to show the notice.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    // The area takes ownership of the content, which is why callers may create it without a
    // parent.
    area->setWidget(contenido);
    // setWidget turns the content's own fill on; the sheet's background shows through instead.
    area->viewport()->setAutoFillBackground(false);
    contenido->setAutoFillBackground(false);
    return area;
}

TextoAjuste* crearRotulo(const QString& texto, QWidget* padre)
{
    return new TextoAjuste(texto, lexend(13, QFont::DemiBold), tintaSecundaria(), padre);
}

// A caption over its control, pulled closer than the column's spacing.
QWidget* agrupar(TextoAjuste* rotulo, QLayout* control, QWidget* padre)
{
    // The group becomes the parent of the caption and of the widgets in the control layout,
    // including rows added to that layout later by armarCalidades() and armarArchivos(). Hiding
    // the group hides caption and rows together.
    auto* grupo = new QWidget(padre);
    auto* columna = new QVBoxLayout(grupo);
    columna->setContentsMargins(0, 0, 0, 0);
    // 18 less 8 leaves 10 pixels between caption and control, against 18 between one group and the
    // next.
    columna->setSpacing(kEntreItems - kRotuloPegado);
    rotulo->setParent(grupo);
    columna->addWidget(rotulo);
    columna->addLayout(control);
    return grupo;
}

void vaciar(QVBoxLayout* lista, QList<HojaExportar::Fila>& filas)
{
    // Each row leaves the layout and is hidden at once, since deleteLater() waits for the event
    // loop and the old row would stay painted beside its replacement. Deferring the deletion also
    // lets a row finish an event it is still handling. Other layout items, such as the stretch of
    // the result list, stay in place.
    for (const HojaExportar::Fila& f : filas) {
        lista->removeWidget(f.boton);
        f.boton->hide();
        f.boton->deleteLater();
    }
    filas.clear();
}

} // namespace

// The session may be null, so each use of it here is guarded. esImagen_ is read once, and the
// pages are built for that kind of media without being able to switch later.
HojaExportar::HojaExportar(EdicionVideo* edicion, QWidget* padre)
    : QDialog(padre)
    , edicion_(edicion)
    , esImagen_(edicion && edicion->esImagen())
    , exportadores_{exportarVideo, exportarImagen}
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Exportar"));
    setFixedSize(ancho, alto);
    setFont(lexend(14));
    repintarConTema(this);

    // Named after the creation the user sees, as the gallery holds it now (it may have been renamed
    // there while open; a photo's file is the creation's copy "original.jpg"), else after the
    // session's file.
    QString base = esImagen_ ? QStringLiteral("Imagen") : QStringLiteral("Vídeo");
    const std::optional<QString> nombre = edicion ? edicion->nombreEnGaleria() : std::nullopt;
    if (nombre && !nombre->trimmed().isEmpty())
        base = *nombre;
    else if (edicion && edicion->url())
        base = QFileInfo(edicion->url()->path()).completeBaseName();
    // Without a gallery name, a session file "playa.sur.mp4" gives the base "playa.sur", as
    // completeBaseName() drops just the last extension, and the suggested name is "playa.sur
    // editado". The ending agrees in gender with "imagen" or "vídeo".
    opciones_.nombre = base + (esImagen_ ? QStringLiteral(" editada") : QStringLiteral(" editado"));
    // A photo larger than its still clip can hold comes out smaller than the original: said on its row.
    if (esImagen_ && edicion && edicion->url() && edicion->url()->isLocalFile()) {
        // tamanoFoto_ stays empty when the photo cannot be measured or fits within the limit;
        // describirCalidad() then describes the full size as equal to the original.
        const std::optional<QSize> foto = medirImagen(edicion->url()->toLocalFile());
        if (foto && std::max(foto->width(), foto->height()) > ClipDeFoto::ladoMaximoClip)
            tamanoFoto_ = *foto;
    }
    // These defaults must be in place before armarOpciones() runs, because the name field and the
    // option rows read opciones_ while they are being built.
    opciones_.carpeta = QUrl::fromLocalFile(carpetaInicial());
    opciones_.calidad = Calidad::original;
    opciones_.archivo = Archivo::mp4;
    opciones_.archivoImagen = ArchivoImagen::png;
    opciones_.porPartes = true;

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto* cabeza = new Cabecera(this);
    cabecera_ = cabeza;
    auto* marcoCabeza = new QVBoxLayout;
    marcoCabeza->setContentsMargins(kLado, kArriba, kLado, kBajoCabecera);
    marcoCabeza->addWidget(cabeza);
    columna->addLayout(marcoCabeza);

    pila_ = new QStackedWidget(this);
    // armarOpciones() already triggers a refresh through armarCalidades(), at a time when the
    // other two pages do not exist. refrescar() ignores it by testing mostrar_, which armarHecho()
    // sets, so that page has to come last.
    opcionesVista_ = armarOpciones();
    exportandoVista_ = armarExportando();
    hechoVista_ = armarHecho();
    pila_->addWidget(opcionesVista_);
    pila_->addWidget(exportandoVista_);
    pila_->addWidget(hechoVista_);
    columna->addWidget(pila_, 1);

    if (edicion) {
        connect(edicion, &EdicionVideo::exportandoCambio, this, &HojaExportar::refrescar);
        connect(edicion, &EdicionVideo::progresoExportarCambio, this, &HojaExportar::refrescar);
        connect(edicion, &EdicionVideo::piezasCambio, this, &HojaExportar::refrescar);
        // A change of settings or of source size can change which reduced sizes are worth
        // offering, so these two signals rebuild the quality rows. The signals above just need new
        // values in existing widgets. armarCalidades() ends with a refresh of its own.
        connect(edicion, &EdicionVideo::ajustesCambio, this, &HojaExportar::armarCalidades);
        connect(edicion, &EdicionVideo::tamanoOriginalCambio, this, &HojaExportar::armarCalidades);
        // The sheet has nothing to export once its session is gone.
        connect(edicion, &QObject::destroyed, this, [this] {
            hechos_.clear();
            close();
        });
    }
    refrescar();
}

HojaExportar::~HojaExportar() = default;

HojaExportar* HojaExportar::presentar(EdicionVideo& edicion, QWidget* padre)
{
    // Without a given parent, the session's parent is used if it is a widget; otherwise the cast
    // gives null and the sheet opens as a window without a parent.
    if (!padre)
        padre = qobject_cast<QWidget*>(edicion.parent());
    auto* hoja = new HojaExportar(&edicion, padre);
    // The sheet deletes itself on closing, so a caller that keeps the returned pointer should hold
    // it in a QPointer. open() returns at once instead of running a nested event loop.
    hoja->setAttribute(Qt::WA_DeleteOnClose);
    hoja->open();
    return hoja;
}

// The folder of the last started export comes first, then the first system video folder that
// exists, then the home folder.
QString HojaExportar::carpetaInicial()
{
    const QString guardada = Preferencias::compartidas().texto(kClaveCarpeta);
    if (!guardada.isEmpty())
        return guardada;
    // The system may list standard locations that were not created, hence the directory test on
    // each one.
    for (const QString& videos : QStandardPaths::standardLocations(QStandardPaths::MoviesLocation))
        if (QFileInfo(videos).isDir())
            return videos;
    return QDir::homePath();
}

// Results are tested first, so the result page shows even if the session still reports an export
// in progress when the files arrive. A failure is not a state of its own: it leads back to the
// options, with falla_ shown as a notice.
HojaExportar::Estado HojaExportar::estado() const
{
    if (!hechos_.isEmpty())
        return Estado::hecho;
    if (edicion_ && edicion_->exportando())
        return Estado::exportando;
    return Estado::opciones;
}

bool HojaExportar::puedeExportar() const
{
    // Trimmed in the same way as the name given to the export, so a name accepted here cannot
    // become empty there. Two spaces trim to nothing and leave the button off.
    return !recortar(opciones_.nombre).isEmpty() && !edicionVacia();
}

bool HojaExportar::edicionVacia() const
{
    // A photo or a missing session does not count as empty. Writing the test as "not greater than
    // zero" also catches a NaN duration, which a plain "less than or equal to zero" would let
    // through.
    return !esImagen_ && edicion_ && (edicion_->piezas().isEmpty() || !(edicion_->obtenerDuracionEditada() > 0));
}

void HojaExportar::ponerNombre(const QString& nombre)
{
    // The text is kept as typed, without trimming, so that a space between two words can be
    // entered; trimming waits until the export starts.
    opciones_.nombre = nombre;
    // When the change comes from typing, the field already holds the text, and setting it again
    // would move the cursor to the end. Calling setText() does not come back here, because the
    // field is connected through textEdited, which fires for user edits alone.
    if (nombre_->text() != nombre)
        nombre_->setText(nombre);
    refrescar();
}

void HojaExportar::ponerCarpeta(const QUrl& carpeta)
{
    opciones_.carpeta = carpeta;
    refrescar();
}

void HojaExportar::ponerCalidad(Calidad calidad)
{
    opciones_.calidad = calidad;
    refrescar();
}

void HojaExportar::ponerArchivo(Archivo archivo)
{
    // Choosing sound alone makes the refresh hide the quality section, but the chosen quality is
    // kept and is marked again on returning to a video format.
    opciones_.archivo = archivo;
    refrescar();
}

void HojaExportar::ponerArchivoImagen(ArchivoImagen archivo)
{
    opciones_.archivoImagen = archivo;
    refrescar();
}

void HojaExportar::ponerPorPartes(bool porPartes)
{
    opciones_.porPartes = porPartes;
    refrescar();
}

QString HojaExportar::titulo() const
{
    return hechos_.isEmpty() ? QStringLiteral("Exportar") : QStringLiteral("Listo");
}

QString HojaExportar::resumirEdicion() const
{
    if (!edicion_)
        return {};
    const QString formato = obtenerNombre(edicion_->ajustes().formato);
    // A photo has no duration or parts, so its summary shows the pixel size at full quality
    // instead.
    if (esImagen_)
        return formato + kPunto + escribirTamano(calcularTamanoDeCalidad(Calidad::original));
    QString resumen = formato + kPunto + formatearMinutosSegundos(edicion_->obtenerDuracionEditada());
    const qsizetype partes = edicion_->agruparDivisiones().size();
    // One undivided edit adds nothing; three parts add " · 3 partes". The threshold matches the
    // one refrescar() uses to show the switch for separate files.
    if (partes >= 2)
        resumen += kPunto + QString::number(partes) + QStringLiteral(" partes");
    return resumen;
}

QString HojaExportar::lineaExportando() const
{
    return QStringLiteral("Exportando «") + opciones_.nombre + QStringLiteral("»…");
}

QString HojaExportar::tituloHecho() const
{
    // Two or more files get a count, such as "Tus 3 archivos están listos."; a single one is named
    // as image or video. Each variant must end with a full stop, since the code below removes the
    // last character.
    QString titulo = hechos_.size() >= 2
                       ? QStringLiteral("Tus ") + QString::number(hechos_.size()) + QStringLiteral(" archivos están listos.")
                       : esImagen_ ? QStringLiteral("Tu imagen está lista.") : QStringLiteral("Tu vídeo está listo.");
    // Never «lista» as if whole when the user agreed to leave something out.
    if (!sinEllos_.isEmpty()) {
        QStringList nombres;
        for (const QString& n : sinEllos_)
            nombres.append(u'«' + n + u'»');
        // Removing the full stop lets the left-out names continue the sentence: "Tu vídeo está
        // listo." with "a.png" missing becomes "Tu vídeo está listo, sin «a.png».".
        titulo.chop(1);
        titulo += QStringLiteral(", sin ") + nombres.join(QStringLiteral(", ")) + u'.';
    }
    return titulo;
}

QString HojaExportar::descripcionPorPartes() const
{
    if (!opciones_.porPartes)
        return QStringLiteral("Todo en un archivo");
    // With three parts and the name "Playa" this reads "3 archivos: «Playa 1», «Playa 2»…". Counts
    // below two are not seen, because refrescar() hides the row then.
    const qsizetype n = edicion_ ? edicion_->agruparDivisiones().size() : 0;
    return QString::number(n) + QStringLiteral(" archivos: «") + opciones_.nombre + QStringLiteral(" 1», «") +
           opciones_.nombre + QStringLiteral(" 2»…");
}

QString HojaExportar::formatearPorcentaje(double progreso)
{
    // llround has no defined result for NaN or infinity, so such progress reads as 0 %.
    if (!std::isfinite(progreso))
        progreso = 0;
    // std::round takes halves away from zero; 0.425 must read 43, not the even 42.
    return QString::number(std::llround(progreso * 100)) + QStringLiteral(" %");
}

QString HojaExportar::describirTamanoArchivo(const QUrl& archivo)
{
    const QFileInfo info(archivo.toLocalFile());
    // A missing file or a folder counts as 0 bytes instead of failing. Units are powers of 1000
    // with one decimal, so 1,500,000 bytes read as 1.5 MB.
    const qint64 bytes = info.isFile() ? info.size() : 0;
    return QLocale(QStringLiteral("es_PR")).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

HojaExportar::Descripcion HojaExportar::describirCarpeta(const QUrl& carpeta)
{
    // cleanPath drops a trailing slash, without which fileName() would be empty for a path such as
    // "/datos/Viajes/". The root still has no file name, so its title is the path itself.
    const QString ruta = QDir::cleanPath(carpeta.toLocalFile());
    const QFileInfo info(ruta);
    Descripcion d;
    d.icono = QStringLiteral("folder");
    d.titulo = info.fileName().isEmpty() ? ruta : info.fileName();
    QString padre = info.path();
    if (!padre.endsWith(u'/'))
        padre += u'/';
    // Both paths end in a slash before they are compared, so a home of "/home/u" does not match
    // "/home/u2". For "/home/u/Vídeos/Viajes" the title is "Viajes" and the parent
    // "/home/u/Vídeos/" shortens to "~/Vídeos/".
    const QString casa = QDir::cleanPath(QDir::homePath()) + u'/';
    if (padre.startsWith(casa))
        padre = QStringLiteral("~/") + padre.mid(casa.size());
    // The root has no parent to show, and repeating "/" under a title of "/" would say nothing.
    d.detalle = ruta == QStringLiteral("/") ? QString() : padre;
    return d;
}

QList<Calidad> HojaExportar::listarCalidades() const
{
    // Sizes are compared after the edit's own settings are applied, not on the raw source. Without
    // a session the size is invalid, both sides are -1, and the full quality is the one option
    // left.
    const QSize completo = calcularTamanoDeCalidad(Calidad::original);
    const int L = std::max(completo.width(), completo.height());
    QList<Calidad> lista{Calidad::original};
    // A reduced quality is offered when its limit is strictly below the longer side, so no option
    // enlarges or repeats the full size. With a longer side of 1920, the 1080p limit of 1920 fails
    // the test and the list is original, 720p and light; with 1280, just original and light
    // remain.
    for (Calidad c : {Calidad::hd1080, Calidad::hd720, Calidad::ligera})
        if (*ladoDe(c) < L)
            lista.append(c);
    return lista;
}

QSize HojaExportar::calcularTamanoDeCalidad(Calidad calidad) const
{
    if (!edicion_)
        return {};
    // Works on a copy, so trying out a quality does not alter the session's settings. For the
    // original quality this also lifts a maximum side that the settings may already carry.
    AjustesVideo ajustes = edicion_->ajustes();
    ajustes.ladoMaximo = ladoDe(calidad);
    const QSizeF original = edicion_->tamanoOriginal();
    return ajustes.calcularTamano(original.width(), original.height());
}

HojaExportar::Descripcion HojaExportar::describirCalidad(Calidad calidad) const
{
    const QString icono = QStringLiteral("options");
    const QString tamano = escribirTamano(calcularTamanoDeCalidad(calidad));
    // For photos the pixel size is the title and the second line compares it with the original;
    // videos use a quality name as title and put the size, if shown, in the second line.
    if (esImagen_)
        return {icono, tamano,
                calidad != Calidad::original ? QStringLiteral("Más pequeña")
                : tamanoFoto_                ? QStringLiteral("Reducida: la original mide ") + escribirTamano(*tamanoFoto_)
                                             : QStringLiteral("Como la original")};
    switch (calidad) {
    case Calidad::original: return {icono, QStringLiteral("Máxima"), QStringLiteral("Como el original") + kPunto + tamano};
    case Calidad::hd1080:
        return {icono, QStringLiteral("1080p"), QStringLiteral("Full HD, para redes y pantallas") + kPunto + tamano};
    case Calidad::hd720: return {icono, QStringLiteral("720p"), QStringLiteral("HD, pesa menos") + kPunto + tamano};
    case Calidad::ligera: return {icono, QStringLiteral("Ligera"), QStringLiteral("Pesa poco, para mandarlo por mensaje")};
    }
    return {};
}

HojaExportar::Descripcion HojaExportar::describirArchivoImagen(ArchivoImagen archivo)
{
    const QString icono = QStringLiteral("image");
    switch (archivo) {
    case ArchivoImagen::png: return {icono, QStringLiteral("PNG"), QStringLiteral("Sin pérdida, con la mejor calidad")};
    case ArchivoImagen::jpeg: return {icono, QStringLiteral("JPEG"), QStringLiteral("Pesa poco y se abre en cualquier lugar")};
    case ArchivoImagen::heic: return {icono, QStringLiteral("HEIC"), QStringLiteral("Pesa menos aún (Apple y móviles recientes)")};
    }
    return {};
}

HojaExportar::Descripcion HojaExportar::describirArchivo(Archivo archivo)
{
    const QString icono = iconoDeArchivo(archivo);
    switch (archivo) {
    case Archivo::mp4: return {icono, QStringLiteral("MP4"), QStringLiteral("Se abre en cualquier lugar")};
    case Archivo::hevc:
        return {icono, QStringLiteral("HEVC"), QStringLiteral("Códec moderno, colores más finos (Apple y móviles recientes)")};
    // The editors the original names are not on this desktop.
    case Archivo::mov: return {icono, QStringLiteral("MOV"), QStringLiteral("Para seguir editando en otro editor de vídeo")};
    case Archivo::sonido: return {icono, QStringLiteral("Solo el sonido"), QStringLiteral("M4A, sin imagen")};
    }
    return {};
}

// The chosen option is shown by a blue icon, semi-bold text and a mark, all driven by the same
// flag.
RotuloFila::Datos HojaExportar::rotularOpcion(const Descripcion& descripcion, bool marcada)
{
    RotuloFila::Datos d;
    d.icono = descripcion.icono;
    d.iconoAzul = marcada;
    d.titulo = descripcion.titulo;
    d.detalle = descripcion.detalle;
    d.seminegrita = marcada;
    d.marca = marcada;
    return d;
}

RotuloFila* HojaExportar::rotularFila(const RotuloFila::Datos& datos, QWidget* padre)
{
    return new RotuloFila(datos, padre);
}

void HojaExportar::elegirCarpeta()
{
    // The leading :: selects the free function that opens the folder dialog; without it this
    // method would be found first. An empty result leaves the folder as it was.
    const std::optional<QString> elegida =
        ::elegirCarpeta(PedidoCarpeta{opciones_.carpeta.toLocalFile(), QStringLiteral("Elegir")}, this);
    if (elegida)
        ponerCarpeta(QUrl::fromLocalFile(*elegida));
}

void HojaExportar::empezarExportacion()
{
    // These checks are needed even though the button is disabled when the options are not valid,
    // because the Return key reaches this method directly and looks at the page alone.
    if (!edicion_ || estado() != Estado::opciones || !puedeExportar())
        return;
    falla_.reset();
    // What the edit shows but cannot be read now is told before an export leaves it out; pressed
    // again with the same files missing, the export goes ahead without them.
    const QList<EdicionVideo::Faltante> faltantes = edicion_->buscarFaltantes();
    QStringList faltan;
    for (const EdicionVideo::Faltante& f : faltantes)
        faltan.append(f.ruta);
    // The lists are compared in full and in order. With "a.png" missing, the first press stores it
    // and stops; a second press finds the same list and goes on. If "b.png" has vanished too by
    // then, the lists differ and the user is asked again.
    if (!faltan.isEmpty() && faltan != aceptadas_) {
        aceptadas_ = faltan;
        falla_ = EdicionVideo::describirFaltantes(faltantes) + QStringLiteral(" Pulsa «Exportar» otra vez para exportar sin eso.");
        refrescar();
        return;
    }
    // Remembered as the export starts, so the next sheet proposes this folder even if the export
    // is later cancelled or fails.
    Preferencias::compartidas().poner(kClaveCarpeta, QDir::cleanPath(opciones_.carpeta.toLocalFile()));
    OpcionesExportar copia = opciones_;
    // Just the copy is changed, so the field still shows what was typed if the export fails. A
    // slash would be read as a folder separator: " Parte 1/2 " is exported as "Parte 1-2".
    copia.nombre = recortar(copia.nombre).replace(u'/', u'-');
    copia.dejarFuera = faltan;
    // Cleared first because an earlier failed attempt may have filled it. It keeps bare file names
    // for the title of the result page, while the export gets the full paths.
    sinEllos_.clear();
    for (const QString& ruta : std::as_const(faltan))
        sinEllos_.append(QFileInfo(ruta).fileName());
    refrescar();
    // The task starts running inside this call, up to its first suspension, so the old notice is
    // refreshed away beforehand. It is stored in a member instead of being awaited, as this method
    // is called from button and key handlers.
    tarea_.emplace(exportarEnTarea(std::move(copia)));
}

// The options come by value because a coroutine keeps its parameters in its own frame; a reference
// to the caller's local would dangle after the first suspension.
QCoro::Task<> HojaExportar::exportarEnTarea(OpcionesExportar copia)
{
    // The sheet can be destroyed while the export is awaited. Until this pointer has been checked,
    // the code after the wait uses locals alone and touches no member.
    QPointer<HojaExportar> vivo(this);
    QPointer<EdicionVideo> sesion = edicion_;
    QList<QUrl> archivos;
    std::exception_ptr error;
    try {
        if (esImagen_) {
            QCoro::Task<QUrl> exportacion = exportadores_.imagen(*sesion, std::move(copia));
            // A single image is wrapped in a list, so the result page treats photos and videos
            // alike.
            const QUrl archivo = co_await std::move(exportacion);
            archivos = {archivo};
        } else {
            QCoro::Task<QList<QUrl>> exportacion = exportadores_.video(*sesion, std::move(copia));
            archivos = co_await std::move(exportacion);
        }
    } catch (...) {
        // The exception is kept instead of being handled here, so that the one check of the
        // sheet's life below covers success and failure.
        error = std::current_exception();
    }
    if (!vivo)
        co_return;
    // A cancellation is described as nullopt: falla_ and hechos_ both stay empty, and the sheet
    // returns to the options without a notice.
    if (error)
        falla_ = describirFalla(error);
    else if (archivos.isEmpty())
        // An export that wrote nothing must not pass for one that did.
        falla_ = kNadaEscrito;
    else
        hechos_ = archivos;
    // The rows must exist before the refresh, which switches to the result page as soon as hechos_
    // holds files.
    if (!hechos_.isEmpty())
        armarHechos();
    refrescar();
}

// This asks the session to stop and changes no page. The progress page stays until the session no
// longer reports an export and a refresh follows.
void HojaExportar::cancelarExportacion()
{
    if (edicion_)
        edicion_->cancelarExportacion();
}

void HojaExportar::abrirArchivo(const QUrl& archivo)
{
    QDesktopServices::openUrl(archivo);
}

void HojaExportar::mostrarEnFinder()
{
    // All files go in one call instead of one call per file. A function set through ponerMostrar()
    // takes the place of the system one.
    QStringList rutas;
    for (const QUrl& u : hechos_)
        rutas.append(u.toLocalFile());
    if (mostrarEnCarpeta_)
        mostrarEnCarpeta_(rutas);
    else
        mostrarEnCarpeta(rutas);
}

// Replaces both the video and the image exporter. To take effect it must be called before an
// export starts, since a running one already holds its task.
void HojaExportar::ponerExportadores(Exportadores exportadores)
{
    exportadores_ = std::move(exportadores);
}

void HojaExportar::ponerMostrar(std::function<void(const QStringList&)> mostrar)
{
    mostrarEnCarpeta_ = std::move(mostrar);
}

// The Cancel button of the options, the Close button of the result and the Escape key all arrive
// here; closeEvent() applies the same condition to a request to close the window.
void HojaExportar::reject()
{
    // An export that is running belongs to this sheet until it ends.
    if (estado() == Estado::exportando)
        return;
    QDialog::reject();
}

void HojaExportar::closeEvent(QCloseEvent* e)
{
    if (estado() == Estado::exportando) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void HojaExportar::keyPressEvent(QKeyEvent* e)
{
    const bool intro = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Handled here so that Escape obeys reject(): during an export the key is consumed and the
    // sheet stays open.
    if (e->key() == Qt::Key_Escape) {
        reject();
        e->accept();
        return;
    }
    // Return does what the main button of the visible page does. During an export it is consumed
    // without effect, so QDialog does not get to press a button of its own choosing.
    if (intro && e->modifiers() == Qt::NoModifier) {
        if (estado() == Estado::opciones)
            empezarExportacion();
        else if (estado() == Estado::hecho)
            mostrarEnFinder();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void HojaExportar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colour is looked up at each paint, so a repaint is enough to follow a change of theme.
    p.fillRect(rect(), fondoVentana().actual());
}

QWidget* HojaExportar::armarOpciones()
{
    auto* vista = new QWidget;
    auto* columna = new QVBoxLayout(vista);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    // The form goes into the scrolling area while the buttons sit outside it, so Cancel and Export
    // stay in view however tall the form grows.
    auto* form = new QWidget;
    auto* items = new QVBoxLayout(form);
    items->setContentsMargins(kLado, 0, kLado, kBajoForm);
    items->setSpacing(kEntreItems);

    nombre_ = new QLineEdit(opciones_.nombre);
    nombre_->setPlaceholderText(QStringLiteral("Mi vídeo"));
    connect(nombre_, &QLineEdit::textEdited, this, &HojaExportar::ponerNombre);
    auto* campo = new Campo(esImagen_ ? QStringLiteral("Nombre de la imagen") : QStringLiteral("Nombre del vídeo"), nombre_, form);
    items->addWidget(campo);

    // Just the action word is set here. refrescar() fills in icon, name and path, and starts from
    // the row's existing data so that this word survives.
    RotuloFila::Datos datosCarpeta;
    datosCarpeta.accion = QStringLiteral("Cambiar");
    carpeta_.rotulo = rotularFila(datosCarpeta);
    carpeta_.boton = new BotonFila(carpeta_.rotulo, false, std::nullopt, 20, 7);
    connect(carpeta_.boton, &BotonBase::pulsado, this, &HojaExportar::elegirCarpeta);
    auto* filaCarpeta = new QVBoxLayout;
    filaCarpeta->addWidget(carpeta_.boton);
    items->addWidget(agrupar(crearRotulo(QStringLiteral("Dónde se guarda"), form), filaCarpeta, form));

    listaCalidad_ = new QVBoxLayout;
    listaCalidad_->setSpacing(kEntreFilas);
    rotuloCalidad_ = crearRotulo(esImagen_ ? QStringLiteral("Tamaño") : QStringLiteral("Calidad"), form);
    seccionCalidad_ = agrupar(rotuloCalidad_, listaCalidad_, form);
    items->addWidget(seccionCalidad_);
    armarCalidades();

    listaArchivo_ = new QVBoxLayout;
    listaArchivo_->setSpacing(kEntreFilas);
    items->addWidget(agrupar(crearRotulo(QStringLiteral("Archivo"), form), listaArchivo_, form));
    armarArchivos();

    // The switch has a wrapper so that its extra top margin disappears along with it when the edit
    // has fewer than two parts.
    marcoPorPartes_ = new QWidget(form);
    auto* bajada = new QVBoxLayout(marcoPorPartes_);
    bajada->setContentsMargins(0, kBajaInterruptor, 0, 0);
    porPartes_ = new FilaInterruptor(QStringLiteral("Un archivo por parte"), descripcionPorPartes(), opciones_.porPartes,
                                     marcoPorPartes_);
    bajada->addWidget(porPartes_);
    connect(porPartes_, &FilaInterruptor::cambiado, this, &HojaExportar::ponerPorPartes);
    items->addWidget(marcoPorPartes_);

    aviso_ = new Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("alert-circle"), form);
    // Starts hidden explicitly, because refrescar() uses isHidden() to decide whether a notice has
    // just appeared.
    aviso_->hide();
    items->addWidget(aviso_);
    items->addStretch(1);

    desplazable_ = crearDesplazable(form, vista);
    columna->addWidget(desplazable_, 1);

    auto* pie = new QHBoxLayout;
    pie->setContentsMargins(kLado, kPie, kLado, kPie);
    cancelar_ = new BotonTavro(estilo(BotonTavro::Tipo::texto, BotonTavro::Tamano::normal),
                               EtiquetaBoton{std::nullopt, QStringLiteral("Cancelar"), 18}, vista);
    connect(cancelar_, &BotonBase::pulsado, this, &HojaExportar::reject);
    exportar_ = new BotonTavro(estilo(BotonTavro::Tipo::primario, BotonTavro::Tamano::normal),
                               EtiquetaBoton{QStringLiteral("share"), QStringLiteral("Exportar"), 18}, vista);
    connect(exportar_, &BotonBase::pulsado, this, &HojaExportar::empezarExportacion);
    pie->addWidget(cancelar_);
    pie->addStretch(1);
    pie->addWidget(exportar_);
    columna->addLayout(pie);
    return vista;
}

QWidget* HojaExportar::armarExportando()
{
    auto* vista = new QWidget;
    auto* columna = new QVBoxLayout(vista);
    columna->setContentsMargins(0, 0, 0, kBajoCancelar);
    columna->setSpacing(kEntreItems);
    // This stretch and the one after the percentage share the free height, which centres the icon,
    // text and bar and leaves the cancel button at the bottom. The texts are empty until the first
    // refresh.
    columna->addStretch(1);
    columna->addWidget(new Ion(QStringLiteral("share"), 40, azulMarca(), vista), 0, Qt::AlignHCenter);

    lineaExportando_ = new TextoAjuste(QString(), lexend(17, QFont::DemiBold), tintaPrincipal(), vista);
    lineaExportando_->setCentrado(true);
    lineaExportando_->setLineas(2);
    auto* marcoLinea = new QHBoxLayout;
    marcoLinea->setContentsMargins(kLado, 0, kLado, 0);
    marcoLinea->addWidget(lineaExportando_);
    columna->addLayout(marcoLinea);

    progreso_ = new ProgresoLineal(0, azulMarca(), 10, vista);
    auto* marcoBarra = new QHBoxLayout;
    marcoBarra->setContentsMargins(kBarraLado, 0, kBarraLado, 0);
    marcoBarra->addWidget(progreso_);
    columna->addLayout(marcoBarra);

    porcentaje_ = new TextoAjuste(QString(), lexendZetta(14, QFont::ExtraBold), tintaSecundaria(), vista);
    porcentaje_->setCentrado(true);
    columna->addWidget(porcentaje_);
    columna->addStretch(1);

    cancelarExportacion_ = new BotonTavro(estilo(BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico),
                                          EtiquetaBoton{std::nullopt, QStringLiteral("Cancelar"), 18}, vista);
    connect(cancelarExportacion_, &BotonBase::pulsado, this, &HojaExportar::cancelarExportacion);
    columna->addWidget(cancelarExportacion_, 0, Qt::AlignHCenter);
    return vista;
}

QWidget* HojaExportar::armarHecho()
{
    auto* vista = new QWidget;
    auto* columna = new QVBoxLayout(vista);
    columna->setContentsMargins(kLado, 0, kLado, kPie);
    columna->setSpacing(kEntreHecho);

    auto* linea = new QHBoxLayout;
    linea->setSpacing(kLineaHecho);
    linea->addWidget(new Ion(QStringLiteral("checkmark"), 22, azulMarca(), vista), 0, Qt::AlignVCenter);
    tituloHecho_ = new TextoAjuste(QString(), lexend(16, QFont::DemiBold), tintaPrincipal(), vista);
    linea->addWidget(tituloHecho_, 1, Qt::AlignVCenter);
    columna->addLayout(linea);

    // Many divisions make many files: the list scrolls rather than crushing its rows.
    auto* lista = new QWidget;
    listaHechos_ = new QVBoxLayout(lista);
    listaHechos_->setContentsMargins(0, 0, 0, 0);
    listaHechos_->setSpacing(kEntreFilas);
    // This stretch keeps a few rows at the top instead of spreading them out. armarHechos() counts
    // on it being the last item and inserts the rows before it.
    listaHechos_->addStretch(1);
    columna->addWidget(crearDesplazable(lista, vista), 1);

    auto* pie = new QHBoxLayout;
    cerrar_ = new BotonTavro(estilo(BotonTavro::Tipo::texto, BotonTavro::Tamano::normal),
                             EtiquetaBoton{std::nullopt, QStringLiteral("Cerrar"), 18}, vista);
    connect(cerrar_, &BotonBase::pulsado, this, &HojaExportar::reject);
    // refrescar() takes a set mostrar_ as the sign that the whole sheet is built, so the widgets
    // it touches must have been created before this one.
    mostrar_ = new BotonTavro(estilo(BotonTavro::Tipo::primario, BotonTavro::Tamano::normal),
                              EtiquetaBoton{QStringLiteral("folder"), QStringLiteral("Mostrar en la carpeta"), 17}, vista);
    connect(mostrar_, &BotonBase::pulsado, this, &HojaExportar::mostrarEnFinder);
    pie->addWidget(cerrar_);
    pie->addStretch(1);
    pie->addWidget(mostrar_);
    columna->addLayout(pie);
    return vista;
}

void HojaExportar::armarCalidades()
{
    if (!listaCalidad_)
        return;
    // The rows are rebuilt instead of updated because their number can change. Afterwards row i
    // stands for entry i of listarCalidades(), a pairing that refrescarFilas() relies on.
    vaciar(listaCalidad_, filasCalidad_);
    const std::function<Descripcion(Calidad)> describir = [this](Calidad c) { return describirCalidad(c); };
    for (Calidad c : listarCalidades()) {
        const Fila fila = crearFilaOpcion<Calidad>(c, describir, opciones_.calidad, [this](Calidad v) { ponerCalidad(v); });
        listaCalidad_->addWidget(fila.boton);
        filasCalidad_.append(fila);
    }
    refrescar();
}

// Runs once, as the formats do not depend on the edit, so there is nothing to empty first. Rows
// follow the order of Casos::lista, and refrescarFilas() finds each row's format again by that
// index.
void HojaExportar::armarArchivos()
{
    if (esImagen_) {
        const std::function<Descripcion(ArchivoImagen)> describir = &HojaExportar::describirArchivoImagen;
        for (const auto& [a, _] : Casos<ArchivoImagen>::lista) {
            const Fila fila = crearFilaOpcion<ArchivoImagen>(a, describir, opciones_.archivoImagen,
                                                             [this](ArchivoImagen v) { ponerArchivoImagen(v); });
            listaArchivo_->addWidget(fila.boton);
            filasArchivo_.append(fila);
        }
        return;
    }
    const std::function<Descripcion(Archivo)> describir = &HojaExportar::describirArchivo;
    for (const auto& [a, _] : Casos<Archivo>::lista) {
        const Fila fila = crearFilaOpcion<Archivo>(a, describir, opciones_.archivo, [this](Archivo v) { ponerArchivo(v); });
        listaArchivo_->addWidget(fila.boton);
        filasArchivo_.append(fila);
    }
}

void HojaExportar::armarHechos()
{
    vaciar(listaHechos_, filasHechos_);
    for (const QUrl& archivo : hechos_) {
        RotuloFila::Datos d;
        d.icono = esImagen_ ? QStringLiteral("image") : iconoDeArchivo(opciones_.archivo);
        d.titulo = archivo.fileName();
        d.detalle = describirTamanoArchivo(archivo);
        d.accion = QStringLiteral("Abrir");
        Fila fila;
        fila.rotulo = rotularFila(d);
        fila.boton = new BotonFila(fila.rotulo, false, std::nullopt, 20, 7);
        // The URL is captured by value, because the loop's reference ends long before the row is
        // pressed.
        connect(fila.boton, &BotonBase::pulsado, this, [this, archivo] { abrirArchivo(archivo); });
        // Inserts just before the closing stretch. With no rows the count is 1 and the first file
        // goes to position 0; the next one finds 2 and goes to 1, so the files keep their order.
        listaHechos_->insertWidget(listaHechos_->count() - 1, fila.boton);
        filasHechos_.append(fila);
    }
}

void HojaExportar::refrescarFilas()
{
    const QList<Calidad> calidades = listarCalidades();
    // Both lengths are checked because a refresh may arrive after the edit's size has changed but
    // before armarCalidades() has rebuilt the rows.
    for (qsizetype i = 0; i < filasCalidad_.size() && i < calidades.size(); ++i) {
        const bool marcada = calidades.at(i) == opciones_.calidad;
        filasCalidad_.at(i).boton->setMarcada(marcada);
        filasCalidad_.at(i).rotulo->ponerDatos(rotularOpcion(describirCalidad(calidades.at(i)), marcada));
    }
    for (qsizetype i = 0; i < filasArchivo_.size(); ++i) {
        bool marcada = false;
        Descripcion d;
        if (esImagen_) {
            // The index is valid because armarArchivos() made one row per entry of this same list.
            const ArchivoImagen a = Casos<ArchivoImagen>::lista.at(size_t(i)).first;
            marcada = a == opciones_.archivoImagen;
            d = describirArchivoImagen(a);
        } else {
            const Archivo a = Casos<Archivo>::lista.at(size_t(i)).first;
            marcada = a == opciones_.archivo;
            d = describirArchivo(a);
        }
        filasArchivo_.at(i).boton->setMarcada(marcada);
        filasArchivo_.at(i).rotulo->ponerDatos(rotularOpcion(d, marcada));
    }
    // Runs after the loops above, since it copies the title and detail that they have just put
    // into the labels for screen readers.
    for (const Fila& f : filasCalidad_ + filasArchivo_) {
        f.boton->setAccessibleName(f.rotulo->datos().titulo);
        f.boton->setAccessibleDescription(f.rotulo->datos().detalle);
    }
}

void HojaExportar::refrescar()
{
    // Still being built: the constructor refreshes once everything is there.
    if (!mostrar_)
        return;
    // Everything below is derived again from the options, the session and the results, so a call
    // may come at any time and as often as needed. Setters and signals need not know which widgets
    // their change affects.
    const Estado e = estado();
    static_cast<Cabecera*>(cabecera_)->ponerTextos(titulo(), resumirEdicion());
    pila_->setCurrentWidget(e == Estado::hecho ? hechoVista_ : e == Estado::exportando ? exportandoVista_ : opcionesVista_);

    exportar_->setEnabled(puedeExportar());
    // Picture quality means nothing for a sound-only file. Photos keep the section regardless,
    // because opciones_.archivo describes video formats and plays no part in their export.
    seccionCalidad_->setVisible(esImagen_ || opciones_.archivo != Archivo::sonido);
    const bool partes = !esImagen_ && edicion_ && edicion_->agruparDivisiones().size() >= 2;
    marcoPorPartes_->setVisible(partes);
    porPartes_->setActivo(opciones_.porPartes);
    porPartes_->setDesc(descripcionPorPartes());
    // An empty edit cannot be exported: the notice says why "Exportar" is off.
    const std::optional<QString> aviso = falla_ ? falla_ : edicionVacia() ? std::optional<QString>(kEdicionVacia) : std::nullopt;
    // Must be worked out before the two lines below overwrite the visibility and text it compares.
    // isHidden() tells whether the notice itself was hidden, whereas isVisible() would also be
    // false while its page or the sheet is not on screen.
    const bool avisoNuevo = aviso && (aviso_->isHidden() || aviso_->texto() != *aviso);
    aviso_->setVisible(aviso.has_value());
    aviso_->setTexto(aviso.value_or(QString()));
    // Starts from the row's current data so that fields not set here, such as the "Cambiar"
    // action, are kept.
    RotuloFila::Datos carpeta = carpeta_.rotulo->datos();
    const Descripcion d = describirCarpeta(opciones_.carpeta);
    carpeta.icono = d.icono;
    carpeta.titulo = d.titulo;
    carpeta.detalle = d.detalle;
    carpeta_.rotulo->ponerDatos(carpeta);
    refrescarFilas();

    lineaExportando_->setTexto(lineaExportando());
    const double progreso = edicion_ ? edicion_->progresoExportar() : 0;
    progreso_->setValor(progreso);
    porcentaje_->setTexto(formatearPorcentaje(progreso));

    tituloHecho_->setTexto(tituloHecho());

    // The notice sits at the end of a form that may be taller than the sheet: bring it into view.
    if (avisoNuevo && e == Estado::opciones)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The call is queued so that it runs after the current change, and pending layout
                // requests are delivered first. Otherwise the form would still have its height
                // without the notice, and the scroll would stop short. Passing the sheet as
                // context drops the call if the sheet is destroyed before then.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                desplazable_->ensureWidgetVisible(aviso_);
            },
            Qt::QueuedConnection);
}
