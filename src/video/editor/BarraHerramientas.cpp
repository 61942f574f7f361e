#include "video/editor/BarraHerramientas.h"

#include "design/Animacion.h"
#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "video/requests/EdicionVideo.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace {

constexpr int kEspacio = 6;
constexpr int kHuecoMinimo = 12;
constexpr int kAnchoEstado = 260;
constexpr int kEspacioDuraciones = 5;

using Tipo = BotonTavro::Tipo;
using Tamano = BotonTavro::Tamano;

// A tool button with its name under the icon, or the icon alone; everything scaled.
class BotonHerramienta final : public BotonTavro {
public:
    BotonHerramienta(Herramienta h, bool conNombre, qreal escala, QWidget* padre)
        : BotonTavro(Estilo{Tipo::tonal, conNombre ? Tamano::grande : Tamano::normal, !conNombre, false, false, escala},
                     conNombre ? EtiquetaBoton{} : EtiquetaBoton{obtenerIcono(h), std::nullopt, 20 * escala}, padre),
          herramienta(h), conNombre_(conNombre), escala_(escala)
    {
        setToolTip(obtenerNombre(h));
        setAccessibleName(obtenerNombre(h));
    }
    const Herramienta herramienta;

    QSize sizeHint() const override
    {
        const QSize base = BotonTavro::sizeHint();
        if (!conNombre_)
            return base;
        const QFontMetricsF m(lexend(13 * escala_, QFont::DemiBold));
        const qreal relleno = BotonTavro::medidas(estilo()).relleno;
        const int ancho = int(std::ceil(std::max(m.horizontalAdvance(obtenerNombre(herramienta)), 20 * escala_) + 2 * relleno));
        return {std::max(ancho, base.height()), base.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        BotonTavro::paintEvent(e);
        if (!conNombre_)
            return;
        // The name under the icon, on the face as the button draws it now.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF cara = this->cara();
        const QColor tinta = estilo().tipo == Tipo::primario ? sobreAzul().actual() : tintaPrincipal().actual();
        const QFont f = lexend(13 * escala_, QFont::DemiBold);
        const QFontMetricsF m(f);
        const qreal icono = 20 * escala_;
        const qreal alto = icono + 3 * escala_ + m.height();
        const qreal y = cara.center().y() - alto / 2;
        pintarIon(p, obtenerIcono(herramienta), QRectF(cara.center().x() - icono / 2, y, icono, icono), tinta);
        p.setFont(f);
        p.setPen(tinta);
        p.drawText(QRectF(cara.left(), y + icono + 3 * escala_, cara.width(), m.height()), Qt::AlignHCenter | Qt::AlignTop,
                   obtenerNombre(herramienta));
    }

private:
    bool conNombre_;
    qreal escala_;
};

// The status while the session works: a turning arc and the text, at most 260 wide.
class EtiquetaEstado final : public QWidget {
public:
    explicit EtiquetaEstado(QWidget* padre) : QWidget(padre), giro_(this, [] { return quieto(); })
    {
        setFont(lexend(12));
        repintarConTema(this);
    }
    void ponerTexto(const QString& t)
    {
        texto_ = t;
        setToolTip(t);
        updateGeometry();
        update();
    }
    const QString& texto() const { return texto_; }
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        return {std::min(kAnchoEstado, 14 + 6 + m.horizontalAdvance(texto_) + 2), std::max(16, m.height())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QColor tinta = tintaSecundaria().actual();
        const QRectF arco(1, height() / 2.0 - 6, 12, 12);
        const int inicio = giro_.quieto() ? 90 * 16 : -int(std::fmod(giro_.tiempo() * 360, 360) * 16);
        p.setPen(QPen(tinta, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(arco, inicio, 270 * 16);
        p.setPen(tinta);
        const QRectF caja(20, 0, width() - 20, height());
        p.drawText(caja, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font()).elidedText(texto_, Qt::ElideRight, int(caja.width())));
    }

private:
    QString texto_;
    EfectoPorCuadro giro_;
};

// The source length, an arrow and the edited length; or the edited length alone.
class Duraciones final : public QWidget {
public:
    explicit Duraciones(QWidget* padre) : QWidget(padre)
    {
        QFont f = lexendZetta(12, QFont::ExtraBold);
        f.setStyleHint(QFont::Monospace);
        setFont(f);
        setToolTip(QStringLiteral("Duración original y editada"));
        repintarConTema(this);
    }
    QString original;
    QString editada;
    bool larga = true;

    int anchoPara(bool conOriginal) const
    {
        const QFontMetrics m(font());
        const int e = m.horizontalAdvance(editada);
        return conOriginal ? m.horizontalAdvance(original) + kEspacioDuraciones + 12 + kEspacioDuraciones + e : e;
    }
    QSize sizeHint() const override { return {anchoPara(larga), QFontMetrics(font()).height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QColor tinta = tintaTerciaria().actual();
        const QFontMetrics m(font());
        p.setPen(tinta);
        qreal x = 0;
        if (larga) {
            p.drawText(QRectF(0, 0, m.horizontalAdvance(original), height()), Qt::AlignVCenter, original);
            x = m.horizontalAdvance(original) + kEspacioDuraciones;
            pintarIon(p, QStringLiteral("arrow-forward"), QRectF(x, height() / 2.0 - 6, 12, 12), tinta);
            x += 12 + kEspacioDuraciones;
        }
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, editada);
    }
};

BotonTavro* botonIcono(QWidget* padre, const QString& icono, const QString& ayuda)
{
    auto* b = new BotonTavro(BotonTavro::Estilo{Tipo::tonal, Tamano::chico, true, false, false, 1},
                             EtiquetaBoton{icono, std::nullopt, 17}, padre);
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    return b;
}

} // namespace

QList<Herramienta> BarraHerramientas::herramientasPara(bool esImagen)
{
    using H = Herramienta;
    QList<H> lista{H::tavro, H::texto, H::estampas, H::imagenes, H::dibujo, H::transiciones, H::efectos, H::audio, H::formato};
    if (esImagen) {
        lista.removeAll(H::transiciones);
        lista.removeAll(H::audio);
    }
    return lista;
}

const QList<BarraHerramientas::Variante>& BarraHerramientas::variantes()
{
    static const QList<Variante> v{{true, 0.9}, {true, 0.76}, {false, 0.92}, {false, 0.78}};
    return v;
}

int BarraHerramientas::elegirVariante(const QList<int>& anchos, int disponible)
{
    for (int i = 0; i < anchos.size(); ++i)
        if (anchos[i] <= disponible)
            return i;
    return int(anchos.size()) - 1;
}

BarraHerramientas::BarraHerramientas(EdicionVideo* edicion, Acciones acciones, QWidget* padre)
    : QWidget(padre), edicion_(edicion), acciones_(std::move(acciones))
{
    estado_ = new EtiquetaEstado(this);
    duraciones_ = new Duraciones(this);
    dividir_ = botonIcono(this, QStringLiteral("cut"), QStringLiteral("Dividir donde está el reproductor (Ctrl+B)"));
    monitor_ = botonIcono(this, QStringLiteral("stats-chart"), QStringLiteral("Monitor: qué hizo Tavro con cada pedido (Ctrl+Alt+M)"));
    abrir_ = botonIcono(this, QStringLiteral("folder"), QStringLiteral("Abrir otro vídeo"));
    exportarTexto_ = new BotonTavro(BotonTavro::Estilo{Tipo::primario, Tamano::chico, false, false, false, 1},
                                    EtiquetaBoton{QStringLiteral("share"), QStringLiteral("Exportar"), 17}, this);
    exportarIcono_ = new BotonTavro(BotonTavro::Estilo{Tipo::primario, Tamano::chico, true, false, false, 1},
                                    EtiquetaBoton{QStringLiteral("share"), std::nullopt, 17}, this);
    for (BotonTavro* b : {exportarTexto_, exportarIcono_}) {
        b->setToolTip(QStringLiteral("Exportar (Ctrl+E)"));
        b->setAccessibleName(QStringLiteral("Exportar"));
        connect(b, &BotonTavro::pulsado, this, &BarraHerramientas::exportar);
    }
    connect(dividir_, &BotonTavro::pulsado, this, [this] {
        if (edicion_ && !edicion_->esImagen())
            edicion_->dividirEnCursor();
    });
    connect(monitor_, &BotonTavro::pulsado, this, [this] {
        if (acciones_.monitor)
            acciones_.monitor();
    });
    connect(abrir_, &BotonTavro::pulsado, this, [this] {
        if (acciones_.abrir)
            acciones_.abrir();
    });

    // The shortcuts serve the window while the toolbar shows; a hidden (background) tab's do not.
    accionDividir_ = new QAction(QStringLiteral("Dividir"), this);
    accionDividir_->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    accionDividir_->setShortcutContext(Qt::WindowShortcut);
    connect(accionDividir_, &QAction::triggered, this, [this] {
        if (edicion_ && !edicion_->esImagen())
            edicion_->dividirEnCursor();
    });
    addAction(accionDividir_);
    accionExportar_ = new QAction(QStringLiteral("Exportar"), this);
    accionExportar_->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    accionExportar_->setShortcutContext(Qt::WindowShortcut);
    connect(accionExportar_, &QAction::triggered, this, &BarraHerramientas::exportar);
    addAction(accionExportar_);

    if (edicion) {
        for (auto senal : {&EdicionVideo::herramientaCambio, &EdicionVideo::esImagenCambio, &EdicionVideo::trabajandoCambio,
                           &EdicionVideo::estadoCambio, &EdicionVideo::duracionCambio, &EdicionVideo::piezasCambio,
                           &EdicionVideo::exportandoCambio})
            connect(edicion, senal, this, &BarraHerramientas::actualizar);
    }
    armarFilas();
    actualizar();
}

void BarraHerramientas::armarFilas()
{
    const bool esImagen = edicion_ && edicion_->esImagen();
    if (!filas_.isEmpty() && esImagen == filasParaImagen_)
        return;
    filasParaImagen_ = esImagen;
    qDeleteAll(filas_);
    filas_.clear();
    botones_.clear();
    const QList<Herramienta> lista = herramientasPara(esImagen);
    for (const Variante& v : variantes()) {
        auto* fila = new QWidget(this);
        auto* capa = new QHBoxLayout(fila);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(qRound(kEspacio * v.escala));
        QList<BotonTavro*> botones;
        for (Herramienta h : lista) {
            auto* b = new BotonHerramienta(h, v.conNombre, v.escala, fila);
            capa->addWidget(b);
            botones.append(b);
            connect(b, &BotonTavro::pulsado, this, [this, h] {
                if (edicion_ && edicion_->herramienta() != h)
                    edicion_->ponerHerramienta(h);
            });
        }
        fila->hide();
        filas_.append(fila);
        botones_.append(botones);
    }
}

QList<BotonTavro*> BarraHerramientas::botonesHerramienta() const
{
    return botones_.value(variante_);
}

BotonTavro* BarraHerramientas::botonExportar() const
{
    return exportarConTexto_ ? exportarTexto_ : exportarIcono_;
}

QList<int> BarraHerramientas::anchosFilas() const
{
    QList<int> anchos;
    for (QWidget* f : filas_)
        anchos.append(f->sizeHint().width());
    return anchos;
}

int BarraHerramientas::reservaDerecha() const
{
    // The right side at its smallest: the edited length alone and the export icon.
    const bool esImagen = edicion_ && edicion_->esImagen();
    QList<QWidget*> derecha;
    if (estado_->isVisibleTo(this))
        derecha.append(estado_);
    if (!esImagen)
        derecha << duraciones_ << dividir_;
    derecha << monitor_ << abrir_;
    int reserva = kHuecoMinimo;
    for (QWidget* w : std::as_const(derecha)) {
        const int ancho = w == duraciones_ ? static_cast<Duraciones*>(duraciones_)->anchoPara(false)
                        : w == estado_     ? std::min(kAnchoEstado, w->sizeHint().width())
                                           : w->sizeHint().width();
        reserva += kEspacio + ancho;
    }
    return reserva + kEspacio + exportarIcono_->sizeHint().width();
}

QString BarraHerramientas::textoEstado() const
{
    return estado_->isVisibleTo(this) ? static_cast<EtiquetaEstado*>(estado_)->texto() : QString();
}

void BarraHerramientas::exportar()
{
    if (!edicion_ || edicion_->exportando())
        return;
    if (acciones_.exportar)
        acciones_.exportar();
}

void BarraHerramientas::actualizar()
{
    armarFilas();
    if (!edicion_)
        return;
    const Herramienta grupo = obtenerGrupo(edicion_->herramienta());
    for (const auto& botones : std::as_const(botones_))
        for (BotonTavro* b : botones) {
            auto estilo = b->estilo();
            estilo.tipo = static_cast<BotonHerramienta*>(b)->herramienta == grupo ? Tipo::primario : Tipo::tonal;
            b->setEstilo(estilo);
        }
    std::optional<QString> estado = edicion_->trabajando();
    if (!estado && edicion_->estado().caso == EdicionVideo::Estado::Caso::cargando)
        estado = edicion_->estado().mensaje;
    static_cast<EtiquetaEstado*>(estado_)->ponerTexto(estado.value_or(QString()));
    estado_->setVisible(estado.has_value());
    auto* d = static_cast<Duraciones*>(duraciones_);
    d->original = formatearMinutosSegundos(edicion_->duracion());
    d->editada = formatearMinutosSegundos(edicion_->obtenerDuracionEditada());
    const bool esImagen = edicion_->esImagen();
    accionDividir_->setEnabled(!esImagen);
    const bool exportando = edicion_->exportando();
    accionExportar_->setEnabled(!exportando);
    const QString icono = exportando ? QStringLiteral("hourglass") : QStringLiteral("share");
    exportarTexto_->setEtiqueta({icono, exportando ? QStringLiteral("Exportando…") : QStringLiteral("Exportar"), 17});
    exportarIcono_->setEtiqueta({icono, std::nullopt, 17});
    exportarTexto_->setEnabled(!exportando);
    exportarIcono_->setEnabled(!exportando);
    colocar();
}

QSize BarraHerramientas::sizeHint() const
{
    int alto = 0;
    for (QWidget* f : filas_)
        alto = std::max(alto, f->sizeHint().height());
    for (QWidget* w : {static_cast<QWidget*>(exportarTexto_), static_cast<QWidget*>(abrir_)})
        alto = std::max(alto, w->sizeHint().height());
    return {900, alto};
}

QSize BarraHerramientas::minimumSizeHint() const
{
    return {200, sizeHint().height()};
}

void BarraHerramientas::resizeEvent(QResizeEvent*)
{
    colocar();
}

void BarraHerramientas::colocar()
{
    if (!edicion_ || filas_.isEmpty())
        return;
    const bool esImagen = edicion_->esImagen();
    auto* d = static_cast<Duraciones*>(duraciones_);
    const int minimoDerecha = reservaDerecha();
    // The tool row has the first claim on the room.
    const QList<int> anchos = anchosFilas();
    variante_ = elegirVariante(anchos, width() - minimoDerecha);
    int sobra = width() - minimoDerecha - anchos[variante_];
    const int extraExportar = exportarTexto_->sizeHint().width() - exportarIcono_->sizeHint().width();
    exportarConTexto_ = sobra >= extraExportar;
    if (exportarConTexto_)
        sobra -= extraExportar;
    duracionesLargas_ = !esImagen && sobra >= d->anchoPara(true) - d->anchoPara(false);
    d->larga = duracionesLargas_;

    const int alto = height();
    for (int i = 0; i < filas_.size(); ++i) {
        QWidget* f = filas_[i];
        f->setVisible(i == variante_);
        if (i == variante_) {
            const QSize s = f->sizeHint();
            f->setGeometry(0, (alto - s.height()) / 2, s.width(), s.height());
        }
    }
    // From the right edge leftwards.
    int x = width();
    auto poner = [&](QWidget* w, int ancho) {
        const int h = w->sizeHint().height();
        x -= ancho;
        w->setGeometry(x, (alto - h) / 2, ancho, h);
        w->show();
        x -= kEspacio;
    };
    BotonTavro* exportarB = exportarConTexto_ ? exportarTexto_ : exportarIcono_;
    (exportarConTexto_ ? exportarIcono_ : exportarTexto_)->hide();
    poner(exportarB, exportarB->sizeHint().width());
    poner(abrir_, abrir_->sizeHint().width());
    poner(monitor_, monitor_->sizeHint().width());
    dividir_->setVisible(!esImagen);
    duraciones_->setVisible(!esImagen);
    if (!esImagen) {
        poner(dividir_, dividir_->sizeHint().width());
        poner(duraciones_, d->anchoPara(duracionesLargas_));
    }
    if (estado_->isVisibleTo(this))
        poner(estado_, std::min(kAnchoEstado, estado_->sizeHint().width()));
    update();
}
