#include "training/runs/MenuEntreno.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "training/runs/Entreno.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMenu>
#include <QPainter>

MenuEntreno::MenuEntreno(Entreno* entreno, QAction* actualizaciones, std::function<void()> abrir, QObject* padre)
    : QObject(padre), entreno_(entreno), actualizaciones_(actualizaciones), abrir_(std::move(abrir))
{
    menu_ = new QMenu;
    connect(this, &QObject::destroyed, menu_, &QObject::deleteLater);
    for (auto senal : {&Entreno::progresoCambio, &Entreno::vivoCambio, &Entreno::proyectoCambio})
        connect(entreno_, senal, this, [this] {
            reconstruir();
            emit cambio();
        });
    reconstruir();
}

double MenuEntreno::fraccion(qint64 paso, qint64 total)
{
    if (total < 1)
        return 0;
    return std::min(double(paso) / double(total), 1.0);
}

std::optional<QString> MenuEntreno::textoEtiqueta() const
{
    if (!entreno_ || !entreno_->progreso() || !entreno_->vivo())
        return std::nullopt;
    const Progreso& p = *entreno_->progreso();
    return Fase::nombrar(p.fase.id()) + u' ' + QLocale().toString(fraccion(p.paso, p.total) * 100, 'f', 0) + u'%';
}

std::optional<QString> MenuEntreno::lineaEstado() const
{
    if (!entreno_ || !entreno_->progreso())
        return std::nullopt;
    const Progreso& p = *entreno_->progreso();
    if (entreno_->vivo())
        return Fase::nombrar(p.fase.id()) + u' ' + QLocale().toString(fraccion(p.paso, p.total) * 100, 'f', 1) + u'%';
    if (entreno_->detenido())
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
    p.setPen(Qt::NoPen);
    p.setBrush(marca);
    p.drawRoundedRect(QRectF(2, 2, lado - 4, lado - 4), 14, 14);
    const QColor sobre = sobreAzul().resolver(false);
    if (entreno_ && entreno_->progreso() && entreno_->vivo()) {
        const Progreso& pr = *entreno_->progreso();
        const QString porcentaje = QLocale().toString(fraccion(pr.paso, pr.total) * 100, 'f', 0) + u'%';
        QFont f = lexend(porcentaje.size() > 3 ? 20 : 24, QFont::Bold);
        p.setFont(f);
        p.setPen(sobre);
        p.drawText(QRectF(0, 0, lado, lado), Qt::AlignCenter, porcentaje);
    } else {
        QFont f = lexendZetta(34, QFont::ExtraBold);
        p.setFont(f);
        p.setPen(sobre);
        p.drawText(QRectF(0, 0, lado, lado), Qt::AlignCenter, QStringLiteral("T"));
    }
    p.end();
    return QIcon(QPixmap::fromImage(imagen));
}

void MenuEntreno::reconstruir()
{
    menu_->clear();
    if (!entreno_)
        return;
    auto* nombre = menu_->addAction(entreno_->proyecto().nombre);
    nombre->setEnabled(false);
    if (auto linea = lineaEstado()) {
        menu_->addAction(*linea)->setEnabled(false);
        menu_->addAction(entreno_->progreso()->detalle)->setEnabled(false);
    } else {
        menu_->addAction(QStringLiteral("Esperando entrenamiento"))->setEnabled(false);
    }
    menu_->addSeparator();
    if (actualizaciones_)
        menu_->addAction(actualizaciones_);
    auto* abrir = menu_->addAction(QStringLiteral("Abrir Tavro Console"));
    connect(abrir, &QAction::triggered, this, [this] {
        if (abrir_)
            abrir_();
    });
    auto* salir = menu_->addAction(QStringLiteral("Salir"));
    salir->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(salir, &QAction::triggered, qApp, &QApplication::quit);
}

std::optional<QString> pedirCarpetaProyecto(QWidget* padre)
{
    const QString carpeta = QFileDialog::getExistingDirectory(padre, QStringLiteral("Elige la carpeta de un proyecto de entrenamiento"),
                                                              QString(), QFileDialog::ShowDirsOnly);
    if (carpeta.isEmpty())
        return std::nullopt;
    return carpeta;
}
