/*
 * Builds and places the panels of a finished run, with the chat panel existing only while the run
 * is local. New data enters through ponerDatos, which refreshes the children, creates or deletes
 * the chat, and then calls colocar; a new frame or a resize goes to colocar directly. The geometry
 * comes from medir over the stored marco_, not from the widget's own size, so marco_ has to be
 * updated before colocar runs.
 */
#include "chat/TerminadoLenguaje.h"

#include "chat/ChatIxa.h"
#include "chat/ServidorIxa.h"
#include "design/Panel.h"
#include "training/runs/Entreno.h"
#include "training/runs/Ejemplos.h"
#include "training/runs/MedidasLenguaje.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qreal kRelleno = 18;

Panel* crearPanel(const QString& nombre, QWidget* contenido, QWidget* padre)
{
    auto* panel = new Panel(kRelleno, padre);
    panel->setObjectName(nombre);
    // The content fills the panel inside its padding, whatever size it would ask for.
    panel->disposicion()->setAlignment(Qt::Alignment());
    panel->disposicion()->addWidget(contenido, 1);
    return panel;
}

// Panels side by side must not overlap or leave a hair between them once rounded to pixels.
QRect redondear(const QRectF& r)
{
    // Edges are rounded, not widths, so neighbours agree on shared positions. QRect includes its
    // bottom-right point, hence the -1: edges 0 and 348 cover pixels 0 to 347.
    return QRect(QPoint(qRound(r.left()), qRound(r.top())), QPoint(qRound(r.right()) - 1, qRound(r.bottom()) - 1));
}

QList<ResultadosLenguaje::Ejemplo> ejemplosDe(const std::optional<ResultadosLenguaje>& r)
{
    return r ? r->ejemplos : QList<ResultadosLenguaje::Ejemplo>{};
}

} // namespace

TerminadoLenguaje::Medidas TerminadoLenguaje::medir(const Marco& marco)
{
    Medidas m;
    const double W = marco.tam.width();
    const double H = marco.tam.height();
    m.margen = marco.margenFijo.value_or(W > 1500 ? 32 : 24);
    m.hueco = H > 950 ? 20 : 16;
    m.ancho = W - 2 * m.margen;
    m.alto = H - marco.arriba - m.margen - marco.encabezado - m.hueco;
    // With a width of 1440, a height of 900 and no fixed margin, margen is 24 and ancho 1392,
    // giving 348 for the measures and 417.6 for the chat. The limits take over at the extremes: an
    // ancho of 1000 gives 290 and 340.
    m.anchoMedidas = std::clamp(0.25 * m.ancho, 290.0, 400.0);
    m.anchoChat = std::clamp(0.30 * m.ancho, 340.0, 460.0);
    return m;
}

TerminadoLenguaje::TerminadoLenguaje(Entreno* entreno, ServidorIxa* servidor, const Fuente& fuente,
                                     const std::optional<ResultadosLenguaje>& resultados, const Marco& marco,
                                     QWidget* padre)
    : QWidget(padre), entreno_(entreno), servidor_(servidor), marco_(marco), resultados_(resultados)
{
    medidas_ = new MedidasLenguaje(resultados);
    panelMedidas_ = crearPanel(QStringLiteral("medidas"), medidas_, this);
    ejemplos_ = new Ejemplos(ejemplosDe(resultados), false);
    panelEjemplos_ = crearPanel(QStringLiteral("ejemplos"), ejemplos_, this);
    // resultados_ already equals resultados here, so this call skips the setters and only adds the
    // chat, if local, and does the first layout.
    ponerDatos(fuente, resultados, marco);
}

void TerminadoLenguaje::ponerDatos(const Fuente& fuente, const std::optional<ResultadosLenguaje>& resultados,
                                   const Marco& marco)
{
    marco_ = marco;
    if (resultados != resultados_) {
        resultados_ = resultados;
        medidas_->setResultados(resultados);
        ejemplos_->setEjemplos(ejemplosDe(resultados));
    }
    const std::optional<QString> sistema = resultados ? resultados->sistema : std::nullopt;
    // Only a run made on this computer has a model here to talk to.
    if (fuente.local && !chat_) {
        chat_ = new ChatIxa(entreno_, servidor_, sistema);
        panelChat_ = crearPanel(QStringLiteral("chat"), chat_, this);
        // A child created after its parent is on screen stays hidden until shown explicitly.
        panelChat_->show();
    } else if (!fuente.local && chat_) {
        // The chat sits inside this panel, so both pointers are cleared together; colocar and
        // chat() rely on null meaning no chat.
        delete panelChat_;
        panelChat_ = nullptr;
        chat_ = nullptr;
    }
    // A chat that already exists is kept when the data changes and just receives the new system
    // text.
    if (chat_)
        chat_->ponerSistema(sistema);
    colocar();
}

void TerminadoLenguaje::ponerMarco(const Marco& marco)
{
    marco_ = marco;
    colocar();
}

void TerminadoLenguaje::resizeEvent(QResizeEvent*)
{
    colocar();
}

void TerminadoLenguaje::colocar()
{
    const Medidas m = medir(marco_);
    panelMedidas_->setGeometry(redondear(QRectF(0, 0, m.anchoMedidas, m.alto)));
    const double x = m.anchoMedidas + m.hueco;
    // Without a chat the examples extend to the full usable width; otherwise they stop one gap
    // before it.
    const double fin = panelChat_ ? m.ancho - m.anchoChat - m.hueco : m.ancho;
    panelEjemplos_->setGeometry(redondear(QRectF(x, 0, fin - x, m.alto)));
    if (panelChat_)
        panelChat_->setGeometry(redondear(QRectF(m.ancho - m.anchoChat, 0, m.anchoChat, m.alto)));
}
