/*
 * Loads the account's storage figures from the service and shows them as a total, a bar and rows.
 * A show or a refresh starts cargarAlmacen, which stores the decoded reply in datos_ and calls
 * mostrar to rebuild the content; a failure goes to Cargando as long as no data have arrived. The
 * static helpers do the filtering, sums and texts, and both the total and the bar work from the
 * list filtered by listadas, so they agree with the rows. BarraAlmacen keeps its own copy of that
 * list and works out its segments again for each paint.
 */
#include "settings/AjusteAlmacenamiento.h"

#include "design/Aviso.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "service/API.h"
#include "service/WebTipada.h"
#include "settings/CamposJson.h"
#include "settings/FilaAjuste.h"
#include "settings/FondoSuave.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/TextoAjuste.h"

#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qreal kRadioFila = 26;
constexpr int kRellenoFila = 8;
constexpr qreal kTamanoTotal = 26;
constexpr qreal kEspaciadoTotal = -2.08;
// Floor for a segment's width, so that a category with very few bytes can still be seen in the
// bar.
constexpr qreal kSegmentoMinimo = 3;
constexpr int kDecimales = 1;

} // namespace

AjusteAlmacenamiento::Almacen AjusteAlmacenamiento::Almacen::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objetoJson(valor);
    Almacen a;
    a.totalBytes = enteroJson(o, "totalBytes");
    for (const QJsonValue& v : listaJson(o, "categorias")) {
        const QJsonObject c = objetoJson(v);
        a.categorias.append(Categoria{textoJson(c, "id"), enteroJson(c, "filas"), enteroJson(c, "bytes")});
    }
    return a;
}

const QHash<QString, AjusteAlmacenamiento::Nombre>& AjusteAlmacenamiento::nombres()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The key is the category id as the service sends it; adding an entry here is what
    // brings a category into the rows, the total and the bar.
    static const QHash<QString, Nombre> tabla{
        {QStringLiteral("perfil"),
         {QStringLiteral("person"), QStringLiteral("Perfil"), QStringLiteral("Tu nombre, usuario, correo y preferencias.")}},
        {QStringLiteral("sesiones"),
         {QStringLiteral("laptop"), QStringLiteral("Sesiones"), QStringLiteral("Los dispositivos donde entraste.")}},
        {QStringLiteral("uso"),
         {QStringLiteral("time"), QStringLiteral("Historial de uso"), QStringLiteral("Una fila por cada decisión.")}},
        {QStringLiteral("compartir"),
         {QStringLiteral("people"), QStringLiteral("Compartir"), QStringLiteral("Las personas con las que compartes.")}},
    };
    return tabla;
}

// Keeps the service's order, which becomes the order of the rows and of the segments.
QList<AjusteAlmacenamiento::Almacen::Categoria> AjusteAlmacenamiento::listadas(const Almacen& almacen)
{
    QList<Almacen::Categoria> lista;
    for (const Almacen::Categoria& c : almacen.categorias)
        if (nombres().contains(c.id))
            lista.append(c);
    return lista;
}

qint64 AjusteAlmacenamiento::total(const QList<Almacen::Categoria>& categorias)
{
    qint64 suma = 0;
    for (const Almacen::Categoria& c : categorias)
        suma += c.bytes;
    return suma;
}

QString AjusteAlmacenamiento::textoBytes(qint64 bytes)
{
    // The SI format counts in steps of 1000, not 1024: 1,500,000 bytes read as 1.5 MB. The locale
    // is fixed, so the text doesn't follow the language of the system.
    return QLocale(QStringLiteral("es_PR")).formattedDataSize(bytes, kDecimales, QLocale::DataSizeSIFormat);
}

QString AjusteAlmacenamiento::textoTotal(qint64 bytes)
{
    return QStringLiteral("%1 en total").arg(textoBytes(bytes));
}

// Only exactly one record takes the singular; zero gives "0 registros". The description should
// already end with its own full stop, as those in nombres() do: "Una fila por cada decisión." with
// 12 becomes "Una fila por cada decisión. 12 registros."
QString AjusteAlmacenamiento::lineaDescripcion(const QString& desc, qint64 filas)
{
    const QString registros = filas == 1 ? QStringLiteral("1 registro") : QString::number(filas) + QStringLiteral(" registros");
    return desc + u' ' + registros + u'.';
}

QList<qreal> AjusteAlmacenamiento::anchosSegmentos(qreal ancho, const QList<Almacen::Categoria>& categorias)
{
    const qint64 suma = total(categorias);
    // Avoids a division by zero when there are no bytes at all; each category then gets just the
    // minimum width.
    const qreal divisor = suma < 2 ? 1 : static_cast<qreal>(suma);
    QList<qreal> anchos;
    for (const Almacen::Categoria& c : categorias)
        anchos.append(std::max(kSegmentoMinimo, ancho * static_cast<qreal>(c.bytes) / divisor));
    return anchos;
}

AjusteAlmacenamiento::AjusteAlmacenamiento(std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Almacenamiento"), QStringLiteral("Cuántos datos guarda tu TAVRO ID, y en qué."),
                     std::move(volver), padre)
{
    cargando_ = new Cargando(std::nullopt, this);
    agregar(cargando_);
    // Only registers the reload. The first load is started by showEvent, so a screen that is built
    // but not shown asks for nothing.
    setRefrescar([this] { QCoro::connect(cargarAlmacen(), this, [] {}); });
}

void AjusteAlmacenamiento::showEvent(QShowEvent* e)
{
    PantallaAjuste::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they don't reload. A show made by the program does, even when data are already on
    // screen.
    if (!e->spontaneous())
        QCoro::connect(cargarAlmacen(), this, [] {});
}

QCoro::Task<> AjusteAlmacenamiento::cargarAlmacen()
{
    // The screen can be destroyed while the request is on its way. The result is kept in locals of
    // the coroutine, and no member is touched after the wait until this pointer has been checked.
    QPointer<AjusteAlmacenamiento> yo(this);
    std::optional<Almacen> leido;
    std::optional<QString> falla;
    try {
        leido = co_await API::pedirWebDecodificado<Almacen>(QStringLiteral("/api/account/storage"), QStringLiteral("GET"));
    } catch (...) {
        falla = API::describir(std::current_exception());
    }
    if (!yo)
        co_return;
    if (leido) {
        // Stored before mostrar runs, because mostrar dereferences datos_ without testing it.
        datos_ = leido;
        mostrar();
    } else {
        falla_ = falla;
        // Shown only until the first load succeeds; after it the last data stay on screen.
        if (!datos_)
            cargando_->setFalla(falla_);
    }
}

// Builds a complete new content widget first and swaps it in at the end, so the previous content
// stays in place while the new one is made. Needs datos_ to be set.
void AjusteAlmacenamiento::mostrar()
{
    const QList<Almacen::Categoria> lista = listadas(*datos_);
    auto* nuevo = new QWidget(this);
    auto* col = new QVBoxLayout(nuevo);
    col->setContentsMargins(0, 0, 0, 0);
    // The content is a single item of the screen's layout, so its inner column repeats the
    // screen's spacing to look like separate items.
    col->setSpacing(cuerpo()->spacing());

    auto* resumen = new TarjetaAjuste(std::nullopt, nuevo);
    QFont fuente = lexendZetta(kTamanoTotal, QFont::Bold);
    fuente.setLetterSpacing(QFont::AbsoluteSpacing, kEspaciadoTotal);
    resumen->agregar(new TextoAjuste(textoTotal(total(lista)), fuente, azulMarca(), resumen));
    auto* barra = new BarraAlmacen(resumen);
    barra->setCategorias(lista);
    resumen->agregar(barra);
    col->addWidget(resumen);

    auto* grupo = new GrupoAjustes(std::nullopt, nuevo);
    for (const Almacen::Categoria& c : lista) {
        // value() returns a copy, whose life the const reference extends to the end of this pass.
        // The id is sure to be in the table, since listadas dropped the others.
        const Nombre& n = nombres().value(c.id);
        FilaAjuste::Datos d;
        d.ico = n.ico;
        d.titulo = n.titulo;
        d.desc = lineaDescripcion(n.desc, c.filas);
        d.valor = textoBytes(c.bytes);
        d.flecha = false;
        auto* fila = new FondoSuave(new FilaAjuste(d), kRadioFila, QMargins(0, kRellenoFila, 0, kRellenoFila), grupo);
        fila->setObjectName(c.id);
        grupo->agregar(fila);
    }
    col->addWidget(grupo);
    col->addWidget(new Aviso(QStringLiteral("Las contraseñas se guardan como huellas cifradas, nunca su texto."),
                             Aviso::Tipo::nota, QStringLiteral("lock-closed"), nuevo));

    cargando_->hide();
    if (contenido_) {
        // replaceWidget hands back the old layout item, which the caller must delete; that doesn't
        // delete the widget it held. The old content is therefore released separately, and hidden
        // because it remains a child of the screen until the event loop frees it.
        delete cuerpo()->replaceWidget(contenido_, nuevo);
        contenido_->deleteLater();
        contenido_->hide();
    } else {
        agregar(nuevo);
    }
    contenido_ = nuevo;
}

BarraAlmacen::BarraAlmacen(QWidget* padre) : QWidget(padre)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(alto));
    repintarConTema(this);
}

void BarraAlmacen::setCategorias(const QList<AjusteAlmacenamiento::Almacen::Categoria>& categorias)
{
    categorias_ = categorias;
    update();
}

QSize BarraAlmacen::sizeHint() const
{
    return QSize(200, static_cast<int>(alto));
}

// Lays the widths end to end with a gap of 2, which anchosSegmentos doesn't subtract. At width
// 300, shares of 75% and 25% give x 0 to 225 and 227 to 302, so the last segment runs 2 past the
// edge and paintEvent cuts it there.
QList<QRectF> BarraAlmacen::segmentos() const
{
    QList<QRectF> lista;
    qreal x = 0;
    for (const qreal w : AjusteAlmacenamiento::anchosSegmentos(width(), categorias_)) {
        lista.append(QRectF(x, 0, w, alto));
        x += w + espacio;
    }
    return lista;
}

void BarraAlmacen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath capsula = rectanguloRedondeado(QRectF(rect()), alto / 2);
    p.fillPath(capsula, carril().actual());
    // Set after the track is filled and before the segments are drawn: they are plain rectangles,
    // and the clip gives the bar its round ends and hides what overflows.
    p.setClipPath(capsula);
    const QList<QRectF> rects = segmentos();
    for (qsizetype i = 0; i < rects.size(); ++i) {
        // Past the fifth segment the opacity is below zero: drawn as nothing, still taking its width.
        const qreal opacidad = std::clamp(AjusteAlmacenamiento::opacidadSegmento(static_cast<int>(i)), 0.0, 1.0);
        p.fillRect(rects.at(i), azulMarca().actual(opacidad));
    }
}
