/*
 * Shows one training run as a waiting mark, a live body or one of two finished bodies. Signals
 * from the watcher or the session lead through `ponerFuente` to `reconstruir`, which picks the
 * state, replaces the widgets when the state changes and otherwise feeds new data to the existing
 * ones. Geometry takes another path: `medir` turns the view's size into shared metrics, and
 * `colocar` hands them to the header and the body. Apart from the waiting mark, which stands
 * alone, a header and exactly one body are present once `reconstruir` ends.
 */
#include "training/runs/VistaEntrenamiento.h"

#include "chat/ServidorIxa.h"
#include "chat/TerminadoLenguaje.h"
#include "design/Animacion.h"
#include "design/Avance.h"
#include "design/BloqueCodigo.h"
#include "design/Curva.h"
#include "design/Familias.h"
#include "design/Fuentes.h"
#include "design/LineasAjustadas.h"
#include "design/MarcaGrabada.h"
#include "design/Panel.h"
#include "design/Puntos.h"
#include "design/Resumen.h"
#include "design/Tokens.h"
#include "models/Probar.h"
#include "service/Vigia.h"
#include "training/runs/BotonModelo.h"
#include "training/runs/Ejemplos.h"
#include "training/runs/Entreno.h"
#include "training/runs/MedidasLenguaje.h"

#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Vertical metrics that `medir` works from: the space above the header, the header's height and
// the padding inside each panel.
constexpr double kArriba = 58;
constexpr double kEncabezado = 40;
constexpr double kRelleno = 18;
constexpr qreal kTamanoMarca = 132;
constexpr qreal kLetraMarca = 14;
constexpr qreal kLetraTitulo = 26;
constexpr qreal kEspacioEncabezado = 18;
constexpr qreal kEspacioMinimo = 12;
constexpr qreal kLetraEje = 10;
constexpr qreal kGrosorCurva = 2.2;
constexpr qreal kEspacioPerdida = 10;
constexpr qreal kAltoFilaPerdida = 26;
constexpr qreal kRellenoSerie = 10;
constexpr double kFundidoTitulo = 0.35;

// Panels side by side must not overlap or leave a hair between them once rounded to pixels.
QRect redondear(const QRectF& r)
{
    // This QRect constructor takes the last pixel inside, hence the -1. Two areas sharing an edge
    // at 100.5 end at pixel 100 and begin at pixel 101, with no overlap and no gap.
    return QRect(QPoint(qRound(r.left()), qRound(r.top())), QPoint(qRound(r.right()) - 1, qRound(r.bottom()) - 1));
}

Panel* crearPanel(const QString& nombre, QWidget* contenido, QWidget* padre)
{
    auto* panel = new Panel(kRelleno, padre);
    panel->setObjectName(nombre);
    // The content fills the panel inside its padding, whatever size it would ask for.
    panel->disposicion()->setAlignment(Qt::Alignment());
    panel->disposicion()->addWidget(contenido, 1);
    return panel;
}

QString nombreFase(const Fase& fase)
{
    return Fase::nombrar(fase.id());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Header: the title, the model button, a spacer and the phase dots.

class VistaEntrenamiento::Encabezado final : public QWidget {
public:
    // The fade starts at its end value, so the first title is painted fully opaque.
    explicit Encabezado(QWidget* padre) : QWidget(padre), fundido_(1)
    {
        puntos_ = new Puntos({}, Fase(), std::nullopt, false, this);
        fundido_.alCambiar([this] { update(); });
        repintarConTema(this);
    }

    // Takes in a new state of the run. The title width has to be measured before `colocar()`,
    // which places the button and the dots after it.
    void ponerDatos(const Fuente& f, const Progreso& p, const Accion& ver)
    {
        const QString titulo = tituloEncabezado(f, p);
        if (titulo != titulo_ && !titulo_.isEmpty()) {
            // A new title cross-fades over the old one.
            anterior_ = titulo_;
            // Put back to 0 first, so a title that changes during a fade starts a full fade of its
            // own.
            fundido_.fijar(0);
            fundido_.ir(1, kFundidoTitulo, CurvaTiempo::entradaSalida(), !quieto());
        }
        titulo_ = titulo;
        // Measured once per update and kept, since both painting and placing need it.
        anchoTitulo_ = QFontMetricsF(lexend(kLetraTitulo, QFont::Bold)).horizontalAdvance(titulo_);
        fases_ = fasesMostradas(f, p);
        puntos_->setEstado(fases_, p.fase, fallidaMostrada(f, p));
        // Compares with the owner of the previous update, so `dueno_` may be overwritten only
        // after the button has been dealt with.
        const bool otroBoton = !boton_ || boton_->nombre() != f.nombre.value_or(QString()) || dueno_ != f.dueno;
        if (!f.nombre) {
            delete boton_;
            // Later code tests this pointer to learn whether there is a button, so it must not
            // keep the deleted address.
            boton_ = nullptr;
        } else if (otroBoton) {
            delete boton_;
            // The action is read when pressed, so a later `ponerVerEntrenamientos` still counts.
            boton_ = new BotonModelo(*f.nombre, f.dueno, false, ver, this);
            boton_->show();
        }
        dueno_ = f.dueno;
        // A longer title or another button moves the row without any resize event, so it is placed
        // by hand.
        colocar();
        update();
    }

    QString titulo() const { return titulo_; }
    QList<Fase> fases() const { return fases_; }
    BotonModelo* boton() const { return boton_; }

protected:
    void resizeEvent(QResizeEvent*) override { colocar(); }

    void paintEvent(QPaintEvent* e) override
    {
        // The dot's frames repaint its square only, away from the title: no text is laid out for them.
        const double f = fundido_.valor();
        // During a fade the whole width counts, because the old title may be longer than the new
        // one.
        const bool fundiendo = f < 1 && !anterior_.isEmpty();
        if (!e->rect().intersects(QRectF(0, 0, fundiendo ? width() : anchoTitulo(), height()).toAlignedRect()))
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(lexend(kLetraTitulo, QFont::Bold));
        p.setPen(tintaPrincipal().actual());
        // The two opacities add up to 1: at 0.25 the old title is drawn at 0.75 and the new one at
        // 0.25.
        if (fundiendo) {
            p.setOpacity(1 - f);
            p.drawText(QRectF(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, anterior_);
        }
        p.setOpacity(f);
        p.drawText(QRectF(0, 0, anchoTitulo(), height()), Qt::AlignLeft | Qt::AlignVCenter, titulo_);
    }

private:
    qreal anchoTitulo() const { return anchoTitulo_; }

    void colocar()
    {
        // `x` is where the next item would start, its gap of 18 included. With a title 200 wide
        // and no button it is 218, and the dots may start no further left than 218 + 12 - 18 =
        // 212.
        qreal x = anchoTitulo() + kEspacioEncabezado;
        if (boton_) {
            const QSize s = boton_->sizeHint();
            boton_->setGeometry(qRound(x), (height() - s.height()) / 2, s.width(), s.height());
            x += s.width() + kEspacioEncabezado;
        }
        const QSize s = puntos_->sizeHint();
        // The spacer takes what is left; the dots sit at the trailing edge, at least 12 points on.
        const qreal xPuntos = std::max(x + kEspacioMinimo - kEspacioEncabezado, width() - qreal(s.width()));
        puntos_->setGeometry(qRound(xPuntos), (height() - s.height()) / 2, s.width(), s.height());
    }

    QString titulo_;
    qreal anchoTitulo_ = 0;
    QString anterior_;
    ValorSuave fundido_;
    QList<Fase> fases_;
    Puntos* puntos_;
    BotonModelo* boton_ = nullptr;
    std::optional<API::Dueno> dueno_;
};

// ---------------------------------------------------------------------------------------------
// Live body: progress on the left; the loss and the log on the right.

namespace {

// The loss panel's content: the title row (label, each series' last value, the last loss)
// over the curve.
class Perdida final : public QWidget {
public:
    explicit Perdida(QWidget* padre) : QWidget(padre) { repintarConTema(this); }

    // Updates the curve in place when the look is unchanged, and works out the texts of the title
    // row so that painting only has to draw them.
    void ponerDatos(const Progreso& p, bool mal)
    {
        // The curve's colour is fixed at creation: a change of look makes a new one.
        if (!curva_ || mal != mal_) {
            delete curva_;
            curva_ = new Curva(p.perdidas, mal ? rojoFalla() : azulMarca(), kLetraEje, kGrosorCurva, this);
            curva_->show();
            mal_ = mal;
            // The new curve has no geometry yet, and this widget's size did not change, so no
            // resize event would set it.
            colocar();
        } else {
            curva_->setPuntos(p.perdidas);
        }
        series_.clear();
        // A series with no values is left out, because `last()` needs at least one.
        for (auto it = p.series.cbegin(); it != p.series.cend(); ++it)
            if (!it.value().isEmpty())
                series_.append(VistaEntrenamiento::textoSerie(it.key(), it.value().last()));
        // An empty text means there is no loss yet, and painting then skips it.
        ultima_ = p.perdidas.isEmpty() ? QString() : VistaEntrenamiento::textoPerdida(p.perdidas.last());
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { colocar(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont fuenteTitulo = lexend(13, QFont::Medium);
        const QFont fuenteSerie = lexend(12);
        const QFont fuenteValor = conTracking(lexendZetta(18, QFont::DemiBold), -1.44);
        // Texts of different sizes share the first baseline.
        const qreal base = QFontMetricsF(fuenteValor).ascent() + 2;
        p.setPen(tintaSecundaria().actual());
        p.setFont(fuenteTitulo);
        p.drawText(QPointF(0, base), QStringLiteral("Pérdida"));
        // `x` starts at the right edge and moves left as each text is placed.
        qreal x = width();
        if (!ultima_.isEmpty()) {
            p.setFont(fuenteValor);
            p.setPen(tintaPrincipal().actual());
            x -= QFontMetricsF(fuenteValor).horizontalAdvance(ultima_);
            p.drawText(QPointF(x, base), ultima_);
        }
        p.setFont(fuenteSerie);
        p.setPen(tintaSecundaria().actual());
        const QFontMetricsF ms(fuenteSerie);
        // Walked backwards so that the series read in order from left to right. With a width of
        // 300 and a loss text 50 wide, two series 40 wide start at 200 for the last and 150 for
        // the first.
        for (auto it = series_.crbegin(); it != series_.crend(); ++it) {
            x -= kRellenoSerie + ms.horizontalAdvance(*it);
            p.drawText(QPointF(x, base), *it);
        }
    }

private:
    void colocar()
    {
        // The curve starts 36 pixels down, below the title row; a widget lower than that gives it
        // height 0, not a negative one.
        const int arriba = qRound(kAltoFilaPerdida + kEspacioPerdida);
        if (curva_)
            curva_->setGeometry(0, arriba, width(), std::max(0, height() - arriba));
    }

    Curva* curva_ = nullptr;
    bool mal_ = false;
    QStringList series_;
    QString ultima_;
};

} // namespace

// A body lays its panels out from the screen's metrics.
class VistaEntrenamiento::Cuerpo : public QWidget {
public:
    using QWidget::QWidget;

    void ponerMedidas(const Medidas& me)
    {
        // Laid out here even if the body's own size is the same. When it did change, the resize
        // event ran first with the previous metrics, and this pass corrects it.
        medidas_ = me;
        colocar();
    }

protected:
    virtual void colocar() = 0;
    void resizeEvent(QResizeEvent*) override { colocar(); }

    Medidas medidas_;
};

class VistaEntrenamiento::EnVivo final : public Cuerpo {
public:
    // Builds the three parts without placing them; the owner calls `colocar()` once the body is in
    // place, which brings the geometry.
    EnVivo(const Fuente& f, const Progreso& p, const Medidas& me, QWidget* padre) : Cuerpo(padre)
    {
        const bool m = mal(f, p);
        // The ring gets the height inside the panel, so the padding is taken off at the top and
        // the bottom.
        avance_ = new Avance(p, m, f.vivo, me.B - 2 * kRelleno);
        panelAvance_ = crearPanel(QStringLiteral("avance"), avance_, this);
        // Made without a parent, as its panel takes it in on the next line.
        perdida_ = new Perdida(nullptr);
        panelPerdida_ = crearPanel(QStringLiteral("perdida"), perdida_, this);
        // A failed or stopped run's log (or trace) is in ink; a working run's, secondary.
        lineas_ = new LineasAjustadas(lineasLog(f, p), m ? tintaPrincipal() : tintaSecundaria());
        colorTinta_ = m;
        log_ = new BloqueCodigo(lineas_, this);
        log_->setObjectName(QStringLiteral("log"));
        perdida_->ponerDatos(p, m);
        f_ = f;
        p_ = p;
        medidas_ = me;
    }

    void ponerDatos(const Fuente& f, const Progreso& p, const Medidas& me)
    {
        // The data is kept because `colocar()` may have to feed it to the ring again after a
        // resize, when no new data arrives.
        f_ = f;
        p_ = p;
        medidas_ = me;
        const bool m = mal(f, p);
        avance_->setDatos(p, m, f.vivo, me.B - 2 * kRelleno);
        perdida_->ponerDatos(p, m);
        if (m != colorTinta_) {
            // The log's colour is fixed at creation: a change of look makes a new one.
            auto* nuevas = new LineasAjustadas(lineasLog(f, p), m ? tintaPrincipal() : tintaSecundaria());
            auto* bloque = new BloqueCodigo(nuevas, this);
            bloque->setObjectName(QStringLiteral("log"));
            delete log_;
            log_ = bloque;
            // The view of the lines and the block around it are replaced together, so later
            // updates reach the block on screen.
            lineas_ = nuevas;
            colorTinta_ = m;
            // A child added to a parent that is already visible stays hidden until it is shown.
            log_->show();
        } else {
            lineas_->setLineas(lineasLog(f, p));
        }
        colocar();
    }

    QStringList lineas() const { return lineas_->lineas(); }

    void colocar() override
    {
        const Medidas& me = medidas_;
        // The ring is sized from the height it is told, which follows the screen.
        if (avance_->sizeHint().height() != qCeil(me.B - 2 * kRelleno))
            avance_->setDatos(p_, mal(f_, p_), f_.vivo, me.B - 2 * kRelleno);
        panelAvance_->setGeometry(redondear(QRectF(0, 0, me.anchoAvance, me.B)));
        // The right column starts after the ring's panel and one gap. The heights of the loss and
        // the log plus a gap add up to `B`, so both columns end level.
        const double x = me.anchoAvance + me.g;
        const double ancho = me.A - x;
        panelPerdida_->setGeometry(redondear(QRectF(x, 0, ancho, me.altoPerdida)));
        log_->setGeometry(redondear(QRectF(x, me.altoPerdida + me.g, ancho, me.altoLog)));
    }

private:
    Avance* avance_;
    Panel* panelAvance_;
    Perdida* perdida_;
    Panel* panelPerdida_;
    LineasAjustadas* lineas_;
    BloqueCodigo* log_;
    bool colorTinta_ = false;
    Fuente f_;
    Progreso p_;
};

// ---------------------------------------------------------------------------------------------
// Finished decision-model run: the summary, the families and, for the built-in project run on
// this computer, the test of the model just trained.
class VistaEntrenamiento::Terminado final : public Cuerpo {
public:
    Terminado(const Progreso& p, const Medidas& me, Entreno* entreno, Servidor* servidor, QWidget* padre)
        : Cuerpo(padre)
    {
        resumen_ = new Resumen(p, me.B - 2 * kRelleno);
        panelResumen_ = crearPanel(QStringLiteral("resumen"), resumen_, this);
        familias_ = new Familias(p.familias);
        panelFamilias_ = crearPanel(QStringLiteral("familias"), familias_, this);
        // The test panel needs both the project and the server; a null for either leaves the two
        // pointers null, and the layout counts on that.
        if (entreno && servidor) {
            probar_ = new Probar(entreno, servidor, me.B - 2 * kRelleno);
            panelProbar_ = crearPanel(QStringLiteral("probar"), probar_, this);
        }
        p_ = p;
        medidas_ = me;
    }

    // Lets the owner decide whether this body can be kept: the panel is made in the constructor
    // only, so a change in this answer needs a new body.
    bool conProbar() const { return probar_; }

    void ponerDatos(const Progreso& p, const Medidas& me)
    {
        p_ = p;
        medidas_ = me;
        resumen_->setDatos(p, me.B - 2 * kRelleno);
        familias_->setGrupos(p.familias);
        colocar();
    }

    void colocar() override
    {
        const Medidas& me = medidas_;
        if (resumen_->sizeHint().height() != qCeil(me.B - 2 * kRelleno))
            resumen_->setDatos(p_, me.B - 2 * kRelleno);
        panelResumen_->setGeometry(redondear(QRectF(0, 0, me.anchoResumen, me.B)));
        const double x = me.anchoResumen + me.g;
        // With a test panel the families stop one gap before it, otherwise they run to the right
        // edge. In a 1440 by 900 view with the panel they span 336.16 to 1000.16, which is 664
        // wide.
        const double fin = panelProbar_ ? me.A - me.anchoProbar - me.g : me.A;
        panelFamilias_->setGeometry(redondear(QRectF(x, 0, fin - x, me.B)));
        if (panelProbar_) {
            probar_->ponerAlto(me.B - 2 * kRelleno);
            panelProbar_->setGeometry(redondear(QRectF(me.A - me.anchoProbar, 0, me.anchoProbar, me.B)));
        }
    }

private:
    Resumen* resumen_;
    Panel* panelResumen_;
    Familias* familias_;
    Panel* panelFamilias_;
    Probar* probar_ = nullptr;
    Panel* panelProbar_ = nullptr;
    Progreso p_;
};

// Finished language-model run: the measures, the examples and, for a run on this computer, the chat.
class VistaEntrenamiento::CuerpoLenguaje final : public Cuerpo {
public:
    CuerpoLenguaje(Entreno* entreno, ServidorIxa* servidor, const Fuente& f, const std::optional<ResultadosLenguaje>& r,
                   const Medidas& me, QWidget* padre)
        : Cuerpo(padre)
    {
        terminado_ = new TerminadoLenguaje(entreno, servidor, f, r, me.marco, this);
        medidas_ = me;
    }

    void ponerDatos(const Fuente& f, const std::optional<ResultadosLenguaje>& r, const Medidas& me)
    {
        medidas_ = me;
        terminado_->ponerDatos(f, r, me.marco);
        colocar();
    }

    void colocar() override
    {
        // The frame goes ahead of the geometry, so a resize caused by the next line already meets
        // the new one.
        terminado_->ponerMarco(medidas_.marco);
        terminado_->setGeometry(rect());
    }

private:
    TerminadoLenguaje* terminado_;
};

// ---------------------------------------------------------------------------------------------

VistaEntrenamiento::VistaEntrenamiento(Entreno* entreno, QWidget* padre) : QWidget(padre), entreno_(entreno)
{
    setAccessibleName(QStringLiteral("Entrenamiento"));
    // Builds a first state at once, before any source is set.
    reconstruir();
}

VistaEntrenamiento::~VistaEntrenamiento() = default;

// Works out all sizes from the view's size alone. At 1440 by 900 the gap `g` is 16, the margin `m`
// 24, the usable height `U` 900 - 58 - 24 = 818, the body height `B` 818 - 40 - 16 = 762 and the
// body width `A` 1440 - 48 = 1392.
VistaEntrenamiento::Medidas VistaEntrenamiento::medir(const QSizeF& tam)
{
    Medidas me;
    me.marco = Marco{tam, kArriba, std::nullopt, kEncabezado};
    const double W = tam.width();
    const double H = tam.height();
    // The limits are strict: a height of exactly 950 still gets 16, and below a width of exactly
    // 1500 still gets 24.
    me.g = H > 950 ? 20 : 16;
    me.m = me.marco.margenFijo.value_or(W > 1500 ? 32 : 24);
    me.U = H - me.marco.arriba - me.m;
    me.B = me.U - me.marco.encabezado - me.g;
    me.A = W - 2 * me.m;
    // A share of the width held between two limits: 27% of 1392 is 375.84, while a body 1000 wide
    // would give 270 and is raised to 290.
    me.anchoAvance = std::clamp(0.27 * me.A, 290.0, 420.0);
    // The height left for the loss and the log once the header and two gaps are taken off: 818 -
    // 40 - 32 = 746.
    const double R = me.U - me.marco.encabezado - 2 * me.g;
    me.altoPerdida = 0.64 * R;
    // Taken as the remainder, not as a second share, so the two heights add up to `R`: 477.44 and
    // 268.56 at 900 high.
    me.altoLog = R - me.altoPerdida;
    me.anchoResumen = std::clamp(0.23 * me.A, 270.0, 360.0);
    me.anchoProbar = std::clamp(0.27 * me.A, 320.0, 430.0);
    me.anchoMedidas = std::clamp(0.25 * me.A, 290.0, 400.0);
    me.anchoChat = std::clamp(0.30 * me.A, 340.0, 460.0);
    return me;
}

QString VistaEntrenamiento::tituloEncabezado(const Fuente& f, const Progreso& p)
{
    // Lost signal is tested before stopped, and both before the phase, so the most pressing state
    // names the header.
    if (f.sinSenal)
        return QStringLiteral("Sin señal");
    if (f.detenido)
        return QStringLiteral("Detenido");
    return nombreFase(p.fase);
}

QList<Fase> VistaEntrenamiento::fasesMostradas(const Fuente& f, const Progreso& p)
{
    // A source that lists no phases gets the three basic ones.
    QList<Fase> fases = f.fases.value_or(QList<Fase>{Fase::cargando, Fase::entrenando, Fase::listo});
    // The error phase gets no dot of its own; a failure is marked on one of the others through
    // `fallidaMostrada`.
    if (p.fase == Fase::error || fases.contains(p.fase))
        return fases;
    // An unlisted phase goes just before the last one: with three listed it lands at index 2 and
    // the final phase stays last. An empty list takes it at 0, as size - 1 would be negative.
    fases.insert(fases.isEmpty() ? 0 : fases.size() - 1, p.fase);
    return fases;
}

bool VistaEntrenamiento::mal(const Fuente& f, const Progreso& p)
{
    return p.fase == Fase::error || f.detenido;
}

std::optional<int> VistaEntrenamiento::fallidaMostrada(const Fuente& f, const Progreso& p)
{
    if (!mal(f, p))
        return std::nullopt;
    // The index is looked up in the same list the dots are given, or the mark could land on
    // another phase.
    return buscarIndiceFase(p, fasesMostradas(f, p));
}

QString VistaEntrenamiento::textoPerdida(double valor)
{
    return QLocale().toString(valor, 'f', 4);
}

QString VistaEntrenamiento::textoSerie(const QString& nombre, double valor)
{
    // Small values keep four decimals and larger ones a single one: 0.12345 shows four, 12.34 is
    // shortened to 12.3 in the locale's format.
    return nombre + u' ' + QLocale().toString(valor, 'f', valor < 10 ? 4 : 1);
}

QStringList VistaEntrenamiento::lineasLog(const Fuente& f, const Progreso& p)
{
    // For a failed or stopped run the trace replaces the log. It is turned round so that its last
    // line comes first, and empty lines are dropped.
    if (mal(f, p) && p.traza) {
        QStringList lineas = p.traza->split(u'\n', Qt::SkipEmptyParts);
        std::reverse(lineas.begin(), lineas.end());
        return lineas;
    }
    return f.log;
}

void VistaEntrenamiento::ponerFuente(const Fuente& fuente)
{
    // Several signals can bring an equal source; this keeps them from updating every widget again.
    if (fuente == fuente_)
        return;
    fuente_ = fuente;
    reconstruir();
}

void VistaEntrenamiento::ponerServidores(Servidor* servidor, ServidorIxa* servidorIxa)
{
    if (servidor == servidor_ && servidorIxa == servidorIxa_)
        return;
    servidor_ = servidor;
    servidorIxa_ = servidorIxa;
    // The finished bodies hold the servers: they are made again with the new ones.
    if (estado_ == Estado::terminado || estado_ == Estado::terminadoLenguaje) {
        // Removing the body is enough to force a fresh build: the state stays the same, but
        // `reconstruir` also starts over when it finds neither a mark nor a body.
        delete cuerpo_;
        cuerpo_ = nullptr;
        reconstruir();
    }
}

void VistaEntrenamiento::ponerVerEntrenamientos(Accion accion)
{
    // Only stored: the header's action reads this member when the button is pressed, so nothing
    // has to be rebuilt.
    verEntrenamientos_ = std::move(accion);
}

void VistaEntrenamiento::seguir(Entreno* entreno, Vigia* vigia)
{
    entreno_ = entreno;
    if (!entreno)
        return;
    const auto elegir = [this] {
        // The watcher is held by a guarded pointer and may be gone by the time a session signal
        // arrives.
        if (!entreno_)
            return;
        const Vigia* v = vigia_;
        ponerFuente(v ? Fuente::elegir(*entreno_, *v) : Fuente::elegir(*entreno_, Fuente::Nube{}));
    };
    // Set before the first call below, because the lambda reads the member and not the parameter.
    vigia_ = vigia;
    for (auto senal : {&Entreno::progresoCambio, &Entreno::vivoCambio, &Entreno::logCambio, &Entreno::proyectoCambio,
                       &Entreno::resultadosCambio})
        connect(entreno, senal, this, elegir);
    if (vigia)
        connect(vigia, &Vigia::cambio, this, elegir);
    // Chooses a source right away instead of waiting for the first signal.
    elegir();
}

VistaEntrenamiento::Estado VistaEntrenamiento::estadoDe(const Fuente& f) const
{
    if (!f.progreso)
        return Estado::esperando;
    // Everything short of the finished phase uses the live body, the error phase included.
    if (f.progreso->fase != Fase::listo)
        return Estado::enVivo;
    // The record's own type is enough; failing that, a local run follows the type of the watched
    // project.
    const bool lenguaje = f.progreso->tipo == TipoModelo::lenguaje
                          || (f.local && entreno_ && entreno_->proyecto().tipo == Proyecto::Tipo::lenguaje);
    return lenguaje ? Estado::terminadoLenguaje : Estado::terminado;
}

void VistaEntrenamiento::reconstruir()
{
    const Estado nuevo = estadoDe(fuente_);
    const Medidas me = medir(size());
    // The second test covers the first call, when the state may already equal the initial one, and
    // the case where the body was removed on purpose.
    if (nuevo != estado_ || (!marca_ && !cuerpo_)) {
        delete marca_;
        marca_ = nullptr;
        delete encabezado_;
        encabezado_ = nullptr;
        delete cuerpo_;
        cuerpo_ = nullptr;
        // This points to the same object as `cuerpo_` while the run is live, so it must be cleared
        // along with it.
        enVivo_ = nullptr;
        estado_ = nuevo;
        if (nuevo == Estado::esperando) {
            marca_ = new MarcaGrabada(QStringLiteral("Esperando entrenamiento"), kTamanoMarca, kLetraMarca, this);
            marca_->setObjectName(QStringLiteral("esperando"));
            marca_->show();
        } else {
            encabezado_ = new Encabezado(this);
            encabezado_->show();
        }
    }
    if (estado_ == Estado::esperando) {
        colocar();
        return;
    }
    // Valid from here on: a source without progress is in the waiting state, which has already
    // returned.
    const Progreso& p = *fuente_.progreso;
    encabezado_->ponerDatos(fuente_, p, [this] {
        if (verEntrenamientos_)
            verEntrenamientos_();
    });
    switch (estado_) {
    case Estado::esperando:
        break;
    case Estado::enVivo:
        // Set only while the live state lasts, so a value here means the body can be kept and its
        // widgets updated.
        if (enVivo_) {
            enVivo_->ponerDatos(fuente_, p, me);
        } else {
            enVivo_ = new EnVivo(fuente_, p, me, this);
            cuerpo_ = enVivo_;
        }
        break;
    case Estado::terminado: {
        // The test panel: the built-in decision-model project, run on this computer.
        const bool probar = fuente_.local && entreno_ && servidor_ && entreno_->proyecto().tipo == Proyecto::Tipo::tavro;
        auto* t = dynamic_cast<Terminado*>(cuerpo_);
        // Kept only if the test panel is present exactly when it is wanted. After a state change
        // the body is null, the cast gives null and a new one is made.
        if (t && t->conProbar() == probar) {
            t->ponerDatos(p, me);
        } else {
            delete cuerpo_;
            cuerpo_ = new Terminado(p, me, probar ? entreno_.data() : nullptr, servidor_, this);
        }
        break;
    }
    case Estado::terminadoLenguaje: {
        // The record's own results, else those the watcher read.
        std::optional<ResultadosLenguaje> r = p.resultados;
        if (!r && entreno_)
            r = entreno_->resultados();
        // The cast gives null for a missing body, which leads to a new one.
        if (auto* t = dynamic_cast<CuerpoLenguaje*>(cuerpo_))
            t->ponerDatos(fuente_, r, me);
        else
            cuerpo_ = new CuerpoLenguaje(entreno_, servidorIxa_, fuente_, r, me, this);
        break;
    }
    }
    // A new body added to a visible view is hidden until shown; for a kept one this changes
    // nothing.
    cuerpo_->show();
    colocar();
}

void VistaEntrenamiento::colocar()
{
    // While waiting, the mark fills the whole view and there is no header or body to place.
    if (marca_) {
        marca_->setGeometry(rect());
        return;
    }
    const Medidas me = medir(size());
    if (encabezado_)
        encabezado_->setGeometry(redondear(QRectF(me.m, me.marco.arriba, me.A, me.marco.encabezado)));
    if (cuerpo_) {
        // The body starts below the header and one gap. It is sized first and given its metrics
        // after, so the last layout pass has both up to date.
        cuerpo_->setGeometry(redondear(QRectF(me.m, me.marco.arriba + me.marco.encabezado + me.g, me.A, me.B)));
        cuerpo_->ponerMedidas(me);
    }
}

void VistaEntrenamiento::resizeEvent(QResizeEvent*)
{
    // A new size moves things but changes no data, so nothing is rebuilt here.
    colocar();
}

QString VistaEntrenamiento::titulo() const
{
    // There is no header while waiting, so this and the next two getters answer with an empty
    // value.
    return encabezado_ ? encabezado_->titulo() : QString();
}

QList<Fase> VistaEntrenamiento::fases() const
{
    return encabezado_ ? encabezado_->fases() : QList<Fase>{};
}

BotonModelo* VistaEntrenamiento::botonModelo() const
{
    return encabezado_ ? encabezado_->boton() : nullptr;
}

QStringList VistaEntrenamiento::lineas() const
{
    // Only the live body shows log lines; in the other states the list is empty.
    return enVivo_ ? enVivo_->lineas() : QStringList{};
}

QSize VistaEntrenamiento::sizeHint() const
{
    return QSize(1440, 900);
}
