#include "video/editor/ComandosDeshacer.h"

#include "video/editor/VistaVideo.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

const QString kDeshacer = QStringLiteral("Deshacer");
const QString kRehacer = QStringLiteral("Rehacer");

// Standard undo and redo go to the focused field.
void enviarAlFoco(const char* metodo)
{
    if (QWidget* foco = QApplication::focusWidget())
        QMetaObject::invokeMethod(foco, metodo);
}

} // namespace

ComandosDeshacer::ComandosDeshacer(QMenu* menu) : QObject(menu)
{
    deshacer_ = menu->addAction(kDeshacer);
    deshacer_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    rehacer_ = menu->addAction(kRehacer);
    rehacer_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    connect(deshacer_, &QAction::triggered, this, [this] { ejecutar(true); });
    connect(rehacer_, &QAction::triggered, this, [this] { ejecutar(false); });
    connect(menu, &QMenu::aboutToShow, this, &ComandosDeshacer::actualizar);
    // Any editor's history, focus or front-tab change can change what the items say. Read in a
    // later turn: focus also moves while a window is being torn down.
    connect(&AvisosDeshacer::compartidos(), &AvisosDeshacer::cambio, this, &ComandosDeshacer::programar);
    connect(qApp, &QApplication::focusChanged, this, &ComandosDeshacer::programar);
    actualizar();
}

ComandosDeshacer::Estado ComandosDeshacer::calcular(const std::optional<DeshacerVideo>& video)
{
    Estado e;
    if (!video || video->escribiendo) {
        e.deshacer = {kDeshacer, true};
        e.rehacer = {kRehacer, true};
        return e;
    }
    e.alVideo = true;
    e.deshacer.activo = video->puedeDeshacer;
    e.deshacer.titulo = video->puedeDeshacer && !video->nombreDeshacer.isEmpty()
                            ? kDeshacer + u' ' + video->nombreDeshacer
                            : kDeshacer;
    e.rehacer.activo = video->puedeRehacer;
    e.rehacer.titulo = video->puedeRehacer && !video->nombreRehacer.isEmpty() ? kRehacer + u' ' + video->nombreRehacer
                                                                                : kRehacer;
    return e;
}

std::optional<DeshacerVideo> ComandosDeshacer::publicado()
{
    QWidget* ventana = QApplication::activeWindow();
    if (!ventana)
        return std::nullopt;
    // Only the editor of the front tab publishes; background editors answer none.
    for (VistaVideo* v : ventana->findChildren<VistaVideo*>())
        if (auto d = v->deshacerVideo())
            return d;
    return std::nullopt;
}

void ComandosDeshacer::programar()
{
    if (pendiente_)
        return;
    pendiente_ = true;
    QMetaObject::invokeMethod(this, &ComandosDeshacer::actualizar, Qt::QueuedConnection);
}

void ComandosDeshacer::actualizar()
{
    pendiente_ = false;
    const Estado e = calcular(publicado());
    deshacer_->setText(e.deshacer.titulo);
    deshacer_->setEnabled(e.deshacer.activo);
    rehacer_->setText(e.rehacer.titulo);
    rehacer_->setEnabled(e.rehacer.activo);
}

void ComandosDeshacer::ejecutar(bool deshacer)
{
    // Read again at the moment of the command: the titles may be a turn behind.
    const auto video = publicado();
    const Estado e = calcular(video);
    if (!e.alVideo) {
        enviarAlFoco(deshacer ? "undo" : "redo");
        return;
    }
    if (deshacer && video->puedeDeshacer && video->deshacer)
        video->deshacer();
    else if (!deshacer && video->puedeRehacer && video->rehacer)
        video->rehacer();
    actualizar();
}
