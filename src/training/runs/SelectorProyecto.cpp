/*
 * Draws a button naming the watched project and runs the menu that switches to another. The folder
 * list is read at once, while project names are read on a pool thread and handed back to the
 * application's thread, which alone touches the shared name table. Choosing or adding a folder
 * writes a stored setting; the button itself changes later, when the watcher signals
 * `proyectoCambio`. The menu object is made once and refilled on each call to `menu()`.
 */
#include "training/runs/SelectorProyecto.h"

#include "app/base/CarpetaModelo.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "platform/Preferencias.h"
#include "training/records/Proyecto.h"
#include "training/runs/Entreno.h"
#include "training/runs/MenuEntreno.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>
#include <QThreadPool>

namespace {

// Sizes shared by `sizeHint()` and `paintEvent()`, which must add up the same paddings for the
// title to fit.
constexpr qreal kIcono = 15;
constexpr qreal kRellenoH = 10;
constexpr qreal kEspacio = 6;
constexpr qreal kAlto = 28;
constexpr qreal kRadio = 8;
constexpr qreal kLetra = 13;
const QString kProyectoActual = QStringLiteral("proyectoActual");

QUrl carpetaDe(const QString& ruta)
{
    // The ending slash marks the URL as a folder: resolving a relative name against a URL without
    // it would replace the last segment.
    return QUrl::fromLocalFile(ruta.endsWith(u'/') ? ruta : ruta + u'/');
}

QString sinBarraFinal(QString ruta)
{
    // Stops at one character so that the root "/" survives; "/datos/alfa//" becomes "/datos/alfa".
    while (ruta.size() > 1 && ruta.endsWith(u'/'))
        ruta.chop(1);
    return ruta;
}

// The project names of the listed folders, read off the main thread (a folder may sit on a slow
// mount) and shared by every tab's menu.
QHash<QString, QString>& nombresLeidos()
{
    static QHash<QString, QString> nombres;
    return nombres;
}

} // namespace

SelectorProyecto::SelectorProyecto(Entreno* entreno, std::function<std::optional<QString>()> elegirCarpeta, QWidget* padre)
    : BotonBase(padre), entreno_(entreno), elegirCarpeta_(std::move(elegirCarpeta))
{
    // The default picker asks for `window()` when it is called, since the button may be put in
    // another window after construction.
    if (!elegirCarpeta_)
        elegirCarpeta_ = [this] { return pedirCarpetaProyecto(window()); };
    setToolTip(QStringLiteral("Proyecto"));
    setCursor(Qt::PointingHandCursor);
    refrescarCarpetas();
    if (entreno_)
        connect(entreno_, &Entreno::proyectoCambio, this, [this] {
            // A new project means a new title, so the accessible name, the width asked of the
            // layout and the painting all have to follow.
            setAccessibleName(titulo());
            updateGeometry();
            update();
        });
    setAccessibleName(titulo());
    connect(this, &BotonBase::pulsado, this, &SelectorProyecto::abrir);
    repintarConTema(this);
}

void SelectorProyecto::refrescarCarpetas()
{
    carpetas_ = Proyecto::leerCarpetas();
    // The job works on a copy of the list and holds a guarded pointer, because the button may be
    // destroyed before the reading ends.
    QThreadPool::globalInstance()->start([yo = QPointer<SelectorProyecto>(this), carpetas = carpetas_] {
        QHash<QString, QString> leidos;
        for (const QString& ruta : carpetas)
            leidos.insert(ruta, Proyecto(carpetaDe(ruta)).nombre);
        // Posted to the application object so that this part runs in its thread, where the shared
        // table and the widgets may be used.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [yo, leidos] {
            // The line feed stands for "not read yet" in the lookup below, so a name that was read
            // as empty still counts as new.
            bool nuevos = false;
            for (auto it = leidos.cbegin(); it != leidos.cend(); ++it)
                nuevos = nuevos || nombresLeidos().value(it.key(), QStringLiteral("\n")) != it.value();
            // With nothing new, an open menu is not torn down and refilled for no gain.
            if (!nuevos)
                return;
            nombresLeidos().insert(leidos);
            // An open menu takes the names as they come.
            if (yo && yo->menu_ && yo->menu_->isVisible())
                yo->menu();
        });
    });
}

QString SelectorProyecto::tituloItem(const QString& ruta)
{
    // Until its name is read, a folder goes by its own name, as a project without settings does.
    const QString carpeta = QFileInfo(sinBarraFinal(ruta)).fileName();
    // The two-argument form fills both places in one pass, so a "%2" inside a project name is left
    // as it is. A folder "/datos/alfa/" whose name was read as "Alfa 2" gives "Alfa 2 — alfa".
    return QStringLiteral("%1 — %2").arg(nombresLeidos().value(ruta, carpeta), carpeta);
}

QList<SelectorProyecto::Item> SelectorProyecto::items() const
{
    // The watched folder as text, without a trailing slash, compared as text.
    const QString vigilada = entreno_ ? sinBarraFinal(entreno_->proyecto().carpeta().toLocalFile()) : QString();
    // Items keep the path as stored; ending slashes are removed only for the comparison, so
    // "/datos/alfa/" is still marked when "/datos/alfa" is watched.
    QList<Item> lista;
    for (const QString& ruta : carpetas_)
        lista.append({tituloItem(ruta), ruta, sinBarraFinal(ruta) == vigilada});
    return lista;
}

void SelectorProyecto::elegir(const QString& ruta)
{
    // Only a change to on counts: the checked folder is already the watched one.
    for (const Item& item : items())
        if (item.ruta == ruta && item.marcado)
            return;
    // Nothing is switched or repainted here: the watcher's own signal brings the new title back.
    Preferencias::compartidas().poner(kProyectoActual, ruta);
}

void SelectorProyecto::agregar()
{
    const std::optional<QString> ruta = elegirCarpeta_();
    if (!ruta)
        return;
    // Recorded before the refresh, which reads the list back and so picks up the new folder.
    Proyecto::recordarCarpeta(*ruta);
    refrescarCarpetas();
    // Written even when it equals the stored value: nothing changes then.
    if (Preferencias::compartidas().texto(kProyectoActual, carpetaModeloPorDefecto()) != *ruta)
        Preferencias::compartidas().poner(kProyectoActual, *ruta);
}

QMenu* SelectorProyecto::menu()
{
    if (!menu_) {
        menu_ = new QMenu(this);
        // Connected once, on creation. The inner call finds `menu_` already set and goes straight
        // to refilling it.
        connect(menu_, &QMenu::aboutToShow, this, [this] {
            refrescarCarpetas();
            menu();
        });
    }
    // The old items go first, so repeated calls do not pile up entries.
    menu_->clear();
    for (const Item& item : items()) {
        QAction* accion = menu_->addAction(item.titulo);
        accion->setCheckable(true);
        accion->setChecked(item.marcado);
        // The path is captured by value because the item belongs to a temporary list that is gone
        // when the action fires.
        connect(accion, &QAction::triggered, this, [this, ruta = item.ruta] { elegir(ruta); });
    }
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("Agregar proyecto…")), &QAction::triggered, this, &SelectorProyecto::agregar);
    return menu_;
}

void SelectorProyecto::abrir()
{
    refrescarCarpetas();
    // Opens just below the button, level with its left edge.
    menu()->popup(mapToGlobal(QPoint(0, height())));
}

void SelectorProyecto::showEvent(QShowEvent* e)
{
    // The stored list may have changed while this button was hidden.
    refrescarCarpetas();
    BotonBase::showEvent(e);
}

QString SelectorProyecto::titulo() const
{
    return entreno_ ? entreno_->proyecto().nombre : QString();
}

QImage SelectorProyecto::icono(qreal dpr) const
{
    const QColor azul = azulMarca().actual();
    if (!entreno_ || entreno_->proyecto().tipo != Proyecto::Tipo::tavro)
        return crearImagenIon(QStringLiteral("cube"), kIcono, tintaPrincipal().actual(), dpr);
    // The brand mark keeps its brand blue.
    QImage imagen(QSize(kIcono * dpr, kIcono * dpr), QImage::Format_ARGB32_Premultiplied);
    // A new image holds undefined pixels until it is filled.
    imagen.fill(Qt::transparent);
    QSvgRenderer tavroS(QStringLiteral(":/datos/TavroS.svg"));
    if (!tavroS.isValid())
        return crearImagenIon(QStringLiteral("ellipse-outline"), kIcono, tintaPrincipal().actual(), dpr);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    tavroS.render(&p, QRectF(QPointF(), QSizeF(imagen.size())));
    // Limits the blue fill to the pixels the mark covers.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(imagen.rect(), azul);
    p.end();
    // Set after painting, so the drawing above works in device pixels: at a ratio of 2 the image
    // is 30 by 30 and is shown as 15 by 15.
    imagen.setDevicePixelRatio(dpr);
    return imagen;
}

QSize SelectorProyecto::sizeHint() const
{
    const qreal texto = QFontMetricsF(lexend(kLetra, QFont::Medium)).horizontalAdvance(titulo());
    // A title 80 wide asks for 20 + 15 + 6 + 80 = 121 by 28.
    return QSizeF(2 * kRellenoH + kIcono + kEspacio + texto, kAlto).toSize();
}

void SelectorProyecto::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Pressed wins over hovered and gets the stronger veil.
    if (encima() || apretado())
        p.fillPath(rectanguloRedondeado(QRectF(rect()), kRadio), veloTinta().actual(apretado() ? 0.12 : 0.06));
    const qreal y = (height() - kIcono) / 2;
    p.drawImage(QRectF(kRellenoH, y, kIcono, kIcono), icono(devicePixelRatioF()));
    const QFont fuente = lexend(kLetra, QFont::Medium);
    p.setFont(fuente);
    p.setPen(tintaPrincipal().actual());
    // The same sums as in `sizeHint()`, backwards: a width of 121 leaves 80 for the title, and
    // anything narrower cuts it with an ellipsis.
    const QRectF caja(kRellenoH + kIcono + kEspacio, 0, width() - 2 * kRellenoH - kIcono - kEspacio, height());
    p.drawText(caja, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(fuente).elidedText(titulo(), Qt::ElideRight, caja.width()));
}
