/*
 * Builds the monitor's header, failure line and tab area, and keeps them current from two stores,
 * the log and the rules. Signals from either store lead to ponerCuentas or ponerFalla, which read
 * the stores again instead of carrying values along. A tab choice goes through ponerPestana to
 * mostrarPestana, which deletes the old page and builds the new one. The chosen request is held
 * here, so it outlives the page that set it.
 */
#include "video/requests/VistaMonitor.h"

#include "creations/MostrarEnCarpeta.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/PestanasGota.h"
#include "design/Tokens.h"
#include "video/requests/Bitacora.h"
#include "video/requests/CarpetaVideo.h"
#include "video/requests/Pedidos.h"
#include "video/requests/Reglas.h"
#include "video/requests/ReglasVideo.h"
#include "video/requests/TextoMonitor.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kRelleno = 24;
constexpr int kEspacio = 16;
constexpr int kEntreCabecera = 14;
constexpr int kAnchoPestanas = 240;
constexpr qreal kAltoPestanas = 36;
constexpr qreal kIconoCarpeta = 17;

} // namespace

VistaMonitor::VistaMonitor(Bitacora& bitacora, ReglasVideo& reglas, QWidget* padre)
    : QWidget(padre), bitacora_(bitacora), reglas_(reglas)
{
    setFont(lexend(14));

    auto* titulo = new TextoMonitor(QStringLiteral("Monitor de Vídeo"), lexend(22, QFont::Bold), tintaPrincipal());
    // A one-line TextoMonitor has a minimum width of 0; the fixed policy keeps the title whole, so
    // in a narrow window the counts give way instead.
    titulo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pestanas_ = new PestanasGota({{QStringLiteral("pedidos"), QStringLiteral("Pedidos")},
                                  {QStringLiteral("reglas"), QStringLiteral("Reglas")}},
                                 pestana_, std::nullopt, kAltoPestanas, true);
    pestanas_->setFixedWidth(kAnchoPestanas);
    cuentas_ = new TextoMonitor(QString(), lexend(13), tintaSecundaria());
    cuentas_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::tonal;
    estilo.tamano = BotonTavro::Tamano::chico;
    estilo.soloIcono = true;
    carpeta_ = new BotonTavro(estilo, EtiquetaBoton{QStringLiteral("folder"), std::nullopt, kIconoCarpeta});
    carpeta_->setToolTip(QStringLiteral("Ver los archivos: reglas.json y registro.jsonl"));

    // The widgets above were made without a parent; they get this one when the header row joins
    // columna_.
    auto* cabecera = new QHBoxLayout;
    cabecera->setContentsMargins(0, 0, 0, 0);
    cabecera->setSpacing(kEntreCabecera);
    cabecera->addWidget(titulo, 0, Qt::AlignVCenter);
    cabecera->addWidget(pestanas_, 0, Qt::AlignVCenter);
    cabecera->addStretch(1);
    cabecera->addWidget(cuentas_, 0, Qt::AlignVCenter);
    cabecera->addWidget(carpeta_, 0, Qt::AlignVCenter);

    // Without it a change that did not reach the disk looks kept until the console quits.
    falla_ = new TextoMonitor(QString(), lexend(13), rojoFalla());
    falla_->hide();

    columna_ = new QVBoxLayout(this);
    // No minimum of its own: the window sets it.
    columna_->setSizeConstraint(QLayout::SetNoConstraint);
    columna_->setContentsMargins(kRelleno, kRelleno, kRelleno, kRelleno);
    columna_->setSpacing(kEspacio);
    columna_->addLayout(cabecera);
    columna_->addWidget(falla_);

    // ponerPestana stores the new name before it calls setSeleccion, so a repeated signal for the
    // same tab ends at its first check.
    connect(pestanas_, &PestanasGota::elegida, this, [this](const QVariant& v) { ponerPestana(v.toString()); });
    connect(carpeta_, &BotonTavro::pulsado, this, [] { mostrarEnCarpeta(rutasArchivos()); });
    connect(&bitacora_, &Bitacora::registrosCambio, this, &VistaMonitor::ponerCuentas);
    // Both stores share one slot, because the line shows their failures together.
    connect(&bitacora_, &Bitacora::fallaEscrituraCambio, this, &VistaMonitor::ponerFalla);
    connect(&reglas_, &ReglasVideo::fallaEscrituraCambio, this, &VistaMonitor::ponerFalla);
    // The signals only tell of later changes. A failure from before this view existed, such as one
    // in the constructor of ReglasVideo, shows only because the stores are read once here.
    ponerCuentas();
    ponerFalla();
    mostrarPestana();
    repintarConTema(this);
}

QString VistaMonitor::textoCuentas(const Bitacora& bitacora)
{
    using V = Bitacora::Registro::Veredicto;
    qsizetype bien = 0;
    qsizetype obvio = 0;
    qsizetype mal = 0;
    for (const Bitacora::Registro& r : bitacora.registros()) {
        // Each comparison adds 1 or 0. Five records with two bien, one obvio and one mal give "5
        // pedidos · 2 bien · 1 obvios · 1 mal": the fifth counts only in the total.
        bien += r.veredicto == V::bien;
        obvio += r.veredicto == V::obvio;
        mal += r.veredicto == V::mal;
    }
    return QStringLiteral("%1 pedidos · %2 bien · %3 obvios · %4 mal")
        .arg(bitacora.registros().size())
        .arg(bien)
        .arg(obvio)
        .arg(mal);
}

QStringList VistaMonitor::rutasArchivos()
{
    const QDir carpeta(carpetaVideo());
    return {carpeta.filePath(QStringLiteral("reglas.json")), carpeta.filePath(QStringLiteral("registro.jsonl"))};
}

Pedidos* VistaMonitor::pedidos() const
{
    // Null while the other tab is shown, because the QPointer clears itself when mostrarPestana
    // deletes the page.
    return pedidos_;
}

Reglas* VistaMonitor::reglas() const
{
    return reglasVista_;
}

void VistaMonitor::ponerPestana(const QString& pestana)
{
    // Choosing the current tab again must not rebuild it, or words being typed there would be
    // lost.
    if (pestana == pestana_)
        return;
    pestana_ = pestana;
    pestanas_->setSeleccion(pestana_);
    mostrarPestana();
}

void VistaMonitor::mostrarPestana()
{
    // Each tab is made anew when chosen: typed words and an open confirmation do not survive.
    delete pedidos_;
    // On the first call both pointers are null and the deletes do nothing. Later, deleting a page
    // also takes it out of columna_, so the new one lands in the same place below the failure
    // line.
    delete reglasVista_;
    // Any name other than "pedidos" ends in the rules page.
    if (pestana_ == u"pedidos") {
        pedidos_ = new Pedidos(bitacora_, reglas_, elegido_);
        // Keeps the choice in elegido_, which is handed to the next Pedidos when the user comes
        // back to this tab.
        connect(pedidos_, &Pedidos::elegir, this, [this](const QUuid& id) { elegido_ = id; });
        columna_->addWidget(pedidos_, 1);
    } else {
        reglasVista_ = new Reglas(reglas_);
        columna_->addWidget(reglasVista_, 1);
    }
}

void VistaMonitor::ponerCuentas()
{
    cuentas_->ponerTexto(textoCuentas(bitacora_));
}

void VistaMonitor::ponerFalla()
{
    QStringList fallas;
    if (const auto& f = bitacora_.fallaEscritura())
        fallas.append(*f);
    if (const auto& f = reglas_.fallaEscritura())
        fallas.append(*f);
    // If both stores failed, the log's message comes first and the rules' follows after a space.
    falla_->ponerTexto(fallas.join(QStringLiteral(" ")));
    // The line is cut when too long, so the tooltip carries the full text.
    falla_->setToolTip(falla_->text());
    falla_->setVisible(!fallas.isEmpty());
}

void VistaMonitor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colour is asked for at each paint and not stored, so a repaint is enough to follow a
    // theme change.
    p.fillRect(rect(), fondoVentana().actual());
}
