/*
 * Keeps a tray menu, a text label and an icon in step with one training run. Signals from the
 * watcher and from the optional session lead to the same step: the menu is emptied and refilled,
 * then `cambio` is emitted so that listeners can read the label and the icon again. The run itself
 * is not cached: the getters ask `fuente()` afresh, so the menu, the label and the icon follow one
 * choice of run. The folder picker at the end stands apart from that state.
 */
#include "training/runs/MenuEntreno.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "service/Vigia.h"
#include "training/runs/Entreno.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>

MenuEntreno::MenuEntreno(Entreno* entreno, Vigia* vigia, QAction* actualizaciones, std::function<void()> abrir,
                         QObject* padre)
    : QObject(padre), entreno_(entreno), vigia_(vigia), actualizaciones_(actualizaciones), abrir_(std::move(abrir))
{
    menu_ = new QMenu;
    // A QMenu takes only a widget as parent and this object is none, so its deletion is tied to
    // this object's end here.
    connect(this, &QObject::destroyed, menu_, &QObject::deleteLater);
    // The menu is rebuilt before the signal goes out, so a listener that reads `textos()` on
    // `cambio` gets the new items.
    const auto rehacer = [this] {
        reconstruir();
        emit cambio();
    };
    for (auto senal : {&Entreno::progresoCambio, &Entreno::vivoCambio, &Entreno::proyectoCambio})
        connect(entreno_, senal, this, rehacer);
    if (vigia_)
        for (auto senal : {&Vigia::detalleCambio, &Vigia::elegidaCambio, &Vigia::yoCambio})
            connect(vigia_, senal, this, rehacer);
    reconstruir();
}

Fuente MenuEntreno::fuente() const
{
    if (!entreno_)
        return {};
    // Without a session the choice is made against an empty cloud side.
    return vigia_ ? Fuente::elegir(*entreno_, *vigia_) : Fuente::elegir(*entreno_, Fuente::Nube{});
}

QString MenuEntreno::nombreCorrida() const
{
    const QString local = entreno_ ? entreno_->proyecto().nombre : QString();
    // The test for a null detail has to come before the dereference below; until a detail exists
    // the local name stands in.
    if (fuente().local || !vigia_ || !vigia_->detalle())
        return local;
    return vigia_->detalle()->nombre;
}

double MenuEntreno::fraccion(qint64 paso, qint64 total)
{
    // Guards the division: a total of 0 gives 0. Otherwise 30 of 120 gives 0.25, and 130 of 120 is
    // capped at 1.
    if (total < 1)
        return 0;
    return std::min(double(paso) / double(total), 1.0);
}

std::optional<QString> MenuEntreno::textoEtiqueta() const
{
    const Fuente f = fuente();
    if (!f.progreso || !f.vivo)
        return std::nullopt;
    const Progreso& p = *f.progreso;
    // Whole percentage in the locale's digits: a fraction of 0.256 reads "26%", where the menu's
    // state line reads "25.6%" with the locale's decimal sign.
    return Fase::nombrar(p.fase.id()) + u' ' + QLocale().toString(fraccion(p.paso, p.total) * 100, 'f', 0) + u'%';
}

std::optional<QString> MenuEntreno::lineaEstado() const
{
    const Fuente f = fuente();
    if (!f.progreso)
        return std::nullopt;
    const Progreso& p = *f.progreso;
    // Life is tested before the stopped mark, so a living run shows its percentage even if both
    // are set.
    if (f.vivo)
        return Fase::nombrar(p.fase.id()) + u' ' + QLocale().toString(fraccion(p.paso, p.total) * 100, 'f', 1) + u'%';
    if (f.detenido)
        return QStringLiteral("Detenido");
    return Fase::nombrar(p.fase.id());
}

QIcon MenuEntreno::iconoEtiqueta() const
{
    // Trays show an icon, not text: the label is drawn into it (its text is also the tooltip).
    constexpr int lado = 64;
    QImage imagen(lado, lado, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor marca = azulMarca().resolver(false);
    const Fuente f = fuente();
    if (f.progreso && f.vivo) {
        p.setPen(Qt::NoPen);
        p.setBrush(marca);
        p.drawRoundedRect(QRectF(2, 2, lado - 4, lado - 4), 14, 14);
        const QString porcentaje = QLocale().toString(fraccion(f.progreso->paso, f.progreso->total) * 100, 'f', 0) + u'%';
        // "42%" has three characters and gets size 24; "100%" has four and drops to 20 to stay
        // inside the 64-pixel square.
        p.setFont(lexend(porcentaje.size() > 3 ? 20 : 24, QFont::Bold));
        p.setPen(sobreAzul().resolver(false));
        p.drawText(QRectF(0, 0, lado, lado), Qt::AlignCenter, porcentaje);
        // Painting ends before the image is read into a pixmap.
        p.end();
        return QIcon(QPixmap::fromImage(imagen));
    }
    // The brand mark TavroS in the brand blue, which reads on light and dark panels alike.
    QSvgRenderer tavroS(QStringLiteral(":/datos/TavroS.svg"));
    // If the drawing cannot be loaded, the desktop theme's "circle" icon stands in.
    if (!tavroS.isValid()) {
        p.end();
        return QIcon::fromTheme(QStringLiteral("circle"));
    }
    QSizeF s = tavroS.defaultSize();
    // Fits the mark in a 56-pixel box and centres it: a 100 by 50 drawing becomes 56 by 28, placed
    // at x 4 and y 18.
    s.scale(lado - 8, lado - 8, Qt::KeepAspectRatio);
    tavroS.render(&p, QRectF(QPointF((lado - s.width()) / 2, (lado - s.height()) / 2), s));
    // SourceAtop paints only where the mark already left pixels, so the fill recolours the mark
    // and the background stays transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(imagen.rect(), marca);
    p.end();
    return QIcon(QPixmap::fromImage(imagen));
}

QStringList MenuEntreno::textos() const
{
    QStringList t;
    for (QAction* a : menu_->actions())
        t << (a->isSeparator() ? QString() : a->text());
    return t;
}

void MenuEntreno::reconstruir()
{
    // Clearing deletes the actions the menu owns, and their connections with them. The update
    // action comes from outside, so it is only taken out and is added again below.
    menu_->clear();
    if (!entreno_)
        return;
    auto* nombre = menu_->addAction(nombreCorrida());
    nombre->setEnabled(false);
    if (auto linea = lineaEstado()) {
        menu_->addAction(*linea)->setEnabled(false);
        // `lineaEstado()` has a value only when there is progress, which is what makes this
        // dereference valid.
        menu_->addAction(fuente().progreso->detalle)->setEnabled(false);
    } else {
        menu_->addAction(QStringLiteral("Esperando entrenamiento"))->setEnabled(false);
    }
    menu_->addSeparator();
    if (actualizaciones_)
        menu_->addAction(actualizaciones_);
    auto* abrir = menu_->addAction(QStringLiteral("Abrir Tavro Console"));
    // Calling an empty std::function throws, hence the test when the item is pressed.
    connect(abrir, &QAction::triggered, this, [this] {
        if (abrir_)
            abrir_();
    });
    auto* salir = menu_->addAction(QStringLiteral("Salir"));
    salir->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(salir, &QAction::triggered, qApp, &QApplication::quit);
}

QString mensajeCarpetaProyecto()
{
    return QStringLiteral("Elige la carpeta del proyecto (con consola.json, o la carpeta model/ de Tavro).");
}

std::optional<QString> pedirCarpetaProyecto(QWidget* padre)
{
    const QString carpeta = QFileDialog::getExistingDirectory(padre, mensajeCarpetaProyecto(), QString(), QFileDialog::ShowDirsOnly);
    // The dialog returns an empty string when it is cancelled.
    if (carpeta.isEmpty())
        return std::nullopt;
    return carpeta;
}
