/*
 * Shows the account's usage as a scrolling page of cards: tokens this month, requests per day,
 * origins and doubts. Showing the widget or refreshing it runs cargar, which fetches the data and
 * hands it to ponerUso; that rebuilds the first three cards and calls colocar to arrange them in
 * one or two columns. The doubts card is made once in the constructor, stays through the rebuilds
 * and learns of a refresh through recarga_. The three usage cards exist only once uso_ is set,
 * which is why colocar checks it first.
 */
#include "training/cards/VistaUso.h"

#include "design/Aparecer.h"
#include "design/BarraQueSube.h"
#include "design/CifraQueSube.h"
#include "design/ColorDinamico.h"
#include "design/Crecer.h"
#include "design/Dibujo.h"
#include "design/Formatos.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "service/API.h"
#include "service/WebTipada.h"
#include "settings/base/Cargando.h"
#include "settings/base/Refrescar.h"
#include "settings/base/TextoAjuste.h"
#include "training/cards/TarjetaDudas.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kUmbralDos = 760;
constexpr qreal kFraccionDerecha = 0.4;
constexpr int kDerechaMaxima = 440;
constexpr int kAnchoUna = 640;
constexpr int kAnchoDos = 1180;
constexpr int kLados = 28;
constexpr int kArriba = 12;
constexpr int kAbajo = 24;
constexpr int kEntreTarjetas = 16;
constexpr int kEntreColumnas = 20;
constexpr int kRelleno = 18;
constexpr qreal kRadio = 26;
constexpr qreal kAltoGrafico = 110;
constexpr qreal kEntreBarras = 3;
constexpr qreal kBarraMinima = 3;
// Must agree with the days=30 that cargar asks for and with the texts that speak of 30 días;
// serieDeDias makes one value for each day.
constexpr int kDias = 30;
constexpr int kOrigenesVistos = 4;

// The soft rounded card the usage cards share.
class Caja final : public QWidget {
public:
    explicit Caja(int entre, QWidget* padre = nullptr) : QWidget(padre)
    {
        repintarConTema(this);
        columna = new QVBoxLayout(this);
        columna->setContentsMargins(kRelleno, kRelleno, kRelleno, kRelleno);
        columna->setSpacing(entre);
    }
    QVBoxLayout* columna;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(rectanguloRedondeado(QRectF(rect()), kRadio), tintaPrincipal().actual(0.05));
    }
};

// The 30 bars of the chart, today on the right, each growing in on its own.
class Barras final : public QWidget {
public:
    Barras(QList<qint64> serie, const QString& clave, QWidget* padre) : QWidget(padre), serie_(std::move(serie))
    {
        repintarConTema(this);
        setFixedHeight(int(kAltoGrafico));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // crecer_ runs parallel to serie_, and paintEvent reads both with the same index.
        for (int i = 0; i < serie_.size(); ++i)
            crecer_.append(new Crecer(this, i, clave));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const int n = int(serie_.size());
        if (n == 0)
            return;
        // At least 1, so a series of zeros does not divide by zero. With a busiest day of 40, a
        // day of 10 is 10 × 110 / 40 = 27.5 high.
        const qint64 escala = std::max<qint64>(1, *std::max_element(serie_.begin(), serie_.end()));
        // The gaps come off first: 30 bars in a width of 387 lose 29 × 3 = 87 and get 10 each.
        const qreal ancho = (width() - kEntreBarras * (n - 1)) / qreal(n);
        for (int i = 0; i < n; ++i) {
            const qreal alto = std::max(kBarraMinima, serie_[i] * kAltoGrafico / qreal(escala));
            const QRectF r(i * (ancho + kEntreBarras), height() - alto, ancho, alto);
            // Today, the last bar, is drawn at full strength whatever its count; an empty day
            // keeps a faint stub 3 high because of kBarraMinima.
            const qreal opacidad = i == n - 1 ? 1.0 : (serie_[i] > 0 ? 0.5 : 0.15);
            p.save();
            crecer_[i]->aplicar(p, r);
            p.fillPath(rectanguloRedondeado(r, ancho / 2), azulMarca().actual(opacidad));
            p.restore();
        }
    }

private:
    QList<qint64> serie_;
    QList<Crecer*> crecer_;
};

TextoAjuste* texto(const QString& t, const QFont& f, const ColorDinamico& c, QWidget* padre)
{
    auto* w = new TextoAjuste(t, f, c, padre);
    w->setLineas(1);
    return w;
}

// A count that rises from 0 while the screen's entrance plays.
CifraQueSube* cifra(double valor, CifraQueSube::Formato formato, const QString& clave, const QFont& f, QWidget* padre,
                    Qt::Alignment al = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* c = new CifraQueSube(valor, std::move(formato), clave, f, tintaPrincipal(), al, padre);
    c->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return c;
}

// Puts a symbol, a figure and its legend in a row. The row takes valor over, since the layout
// makes it a child of w; spare width goes to the legend, the only item with a stretch.
QWidget* mitad(const QString& icono, QWidget* valor, const QString& leyenda, QWidget* padre)
{
    auto* w = new QWidget(padre);
    auto* fila = new QHBoxLayout(w);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    fila->addWidget(new Ion(icono, 15, azulMarca(), w), 0, Qt::AlignVCenter);
    fila->addWidget(valor, 0, Qt::AlignVCenter);
    auto* t = texto(leyenda, lexend(13), tintaTerciaria(), w);
    t->setEncoger(0.8);
    fila->addWidget(t, 1, Qt::AlignVCenter);
    return w;
}

} // namespace

// At 1000 × 700 there are two columns and the right one gets 0.4 × 1000 = 400; from a width of
// 1100 on it stays at 440. A view no wider than 760, or no wider than it is tall, gets one column
// and a derecha of 0.
VistaUso::Columnas VistaUso::calcular(qreal ancho, qreal alto)
{
    Columnas c;
    c.dos = ancho > kUmbralDos && ancho > alto;
    c.derecha = c.dos ? std::min(int(std::floor(kFraccionDerecha * ancho)), kDerechaMaxima) : 0;
    return c;
}

// Gives the request count of each of the last 30 days, oldest first, from 29 days ago to today.
// Entries with the same date add up, days without an entry count 0 and dates outside the window
// are left out. The match is by text, so the format used here must be that of Dia::dia.
QList<qint64> VistaUso::serieDeDias(const QList<UsoWeb::Dia>& dias, const QDateTime& ahora)
{
    QHash<QString, qint64> porTexto;
    for (const UsoWeb::Dia& d : dias)
        porTexto[d.dia] += d.solicitudes;
    // The local calendar date, whatever time zone `ahora` was made in.
    const QDate hoy = ahora.toLocalTime().date();
    QList<qint64> serie;
    serie.reserve(kDias);
    for (int desfase = -(kDias - 1); desfase <= 0; ++desfase)
        serie.append(porTexto.value(hoy.addDays(desfase).toString(QStringLiteral("yyyy-MM-dd")), 0));
    return serie;
}

// The rounding matters while a figure climbs and passes through fractions: 1234.6 becomes 1235,
// written as the default locale does it.
QString VistaUso::formatoEntero(double valor)
{
    return QLocale().toString(qint64(std::round(valor)));
}

QString VistaUso::formatoMs(std::optional<double> ms)
{
    if (!ms)
        return QStringLiteral("—");
    // The reply may send any double: past 64 bits (or not finite) there is no whole number to show.
    const double redondo = std::round(*ms);
    // Written as a negated range so that NaN, for which the comparisons are false, also ends in
    // the dash. The upper end is open because 2^63 itself no longer fits in a qint64; 182.6 passes
    // and gives "183 ms".
    if (!(redondo >= -9.223372036854775808e18 && redondo < 9.223372036854775808e18))
        return QStringLiteral("—");
    return QString::number(qint64(redondo)) + QStringLiteral(" ms");
}

// Keeps the order given: counts of 30 and 10 become 0.75 and 0.25. The minimum of 1 for the total
// makes the shares 0 instead of 0/0 when nothing was requested.
QList<double> VistaUso::participaciones(const QList<UsoWeb::Origen>& origenes)
{
    qint64 suma = 0;
    for (const UsoWeb::Origen& o : origenes)
        suma += o.solicitudes;
    const double total = double(std::max<qint64>(1, suma));
    QList<double> r;
    for (const UsoWeb::Origen& o : origenes)
        r.append(o.solicitudes / total);
    return r;
}

QString VistaUso::formatoParticipacion(double fraccion)
{
    return formatearPorcentaje(fraccion, 0);
}

VistaUso::VistaUso(QString clave, bool compacto, QWidget* padre) : QWidget(padre), clave_(std::move(clave)), compacto_(compacto)
{
    setAttribute(Qt::WA_TranslucentBackground);
    cargando_ = new Cargando(std::nullopt, this);

    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setWidgetResizable(true);
    area_->setAttribute(Qt::WA_TranslucentBackground);
    area_->viewport()->setAutoFillBackground(false);
    pagina_ = new QWidget;
    auto* fila = new QHBoxLayout(pagina_);
    fila->setContentsMargins(kLados, kArriba, kLados, kAbajo);
    fila->setSpacing(0);
    interior_ = new QWidget(pagina_);
    interior_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Centred across the width, as wide as its limit allows.
    fila->addStretch(1);
    // With 1000 against 1 on each side, the content takes nearly all the width until the maximum
    // set in colocar stops it; what is left is shared by the two sides.
    fila->addWidget(interior_, 1000, Qt::AlignTop);
    fila->addStretch(1);
    area_->setWidget(pagina_);
    // setWidget turns the page's own fill on; the window's background shows through instead.
    pagina_->setAutoFillBackground(false);
    area_->hide();

    dudas_ = new TarjetaDudas(false, recarga_, interior_);
    Aparecer::aplicar(dudas_, clave_, 3, false);

    instalarRefresco(this, [this] { QCoro::connect(refrescar(), this, [] {}); });
}

void VistaUso::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    colocar(false);
    QCoro::connect(cargar(), this, [] {});
}

void VistaUso::resizeEvent(QResizeEvent*)
{
    cargando_->setGeometry(rect());
    area_->setGeometry(rect());
    colocar(false);
}

// Fetches the usage and shows it, or hands the failure to cargando_. cargado is emitted in both
// cases, but not when the widget was destroyed during the wait, which the QPointer tells before
// any member is used.
QCoro::Task<> VistaUso::cargar()
{
    QPointer<VistaUso> yo(this);
    std::optional<UsoWeb> leido;
    std::optional<QString> falla;
    try {
        leido = co_await API::pedirWebDecodificado<UsoWeb>(QStringLiteral("/api/usage?days=30"), QStringLiteral("GET"));
    } catch (...) {
        falla = API::describir(std::current_exception());
    }
    if (!yo)
        co_return;
    if (leido)
        ponerUso(*leido);
    else {
        falla_ = falla;
        cargando_->setFalla(falla_);
    }
    emit cargado();
}

QCoro::Task<> VistaUso::refrescar()
{
    // The doubts card gets its new number before the wait, so it does not depend on how the usage
    // request ends.
    ++recarga_;
    dudas_->setRecarga(recarga_);
    co_await cargar();
}

void VistaUso::ponerUso(const UsoWeb& uso)
{
    uso_ = uso;
    delete tokens_;
    delete grafico_;
    delete origenes_;

    // The tokens card.
    auto* tokens = new Caja(12, interior_);
    tokens->columna->addWidget(texto(QStringLiteral("Este mes"), lexend(14, QFont::DemiBold), tintaSecundaria(), tokens));
    auto* cifras = new QHBoxLayout;
    cifras->setSpacing(8);
    cifras->addWidget(cifra(double(uso.tokensEsteMes), &VistaUso::formatoEntero, clave_,
                            conTracking(lexendZetta(32, QFont::Bold), -2.4), tokens),
                      0, Qt::AlignBottom);
    auto* cuota = texto(QStringLiteral("de ") + formatoEntero(double(uso.cuotaMensual)) + QStringLiteral(" tokens"), lexend(14),
                        tintaTerciaria(), tokens);
    cifras->addWidget(cuota, 1, Qt::AlignBottom);
    tokens->columna->addLayout(cifras);
    // A quota of 0 would divide by zero, so at least 1 is used; 250 of 1000 tokens gives 0.25.
    tokens->columna->addWidget(new BarraQueSube(double(uso.tokensEsteMes) / double(std::max<qint64>(1, uso.cuotaMensual)),
                                                azulMarca(), 8, 0, clave_, tokens));
    auto* mitades = new QHBoxLayout;
    mitades->setSpacing(10);
    mitades->addWidget(mitad(QStringLiteral("send"),
                             cifra(double(uso.solicitudes), &VistaUso::formatoEntero, clave_, lexend(15, QFont::Bold), tokens),
                             QStringLiteral("solicitudes en 30 días"), tokens),
                       1);
    QWidget* promedio = nullptr;
    // Without an average there is no number to count up to, so a plain text with the dash takes
    // its place. formatoMs expects an optional, hence the lambda that passes it a double.
    if (uso.msPromedio)
        promedio = cifra(*uso.msPromedio, [](double v) { return formatoMs(v); }, clave_, lexend(15, QFont::Bold), tokens);
    else
        promedio = texto(formatoMs(std::nullopt), lexend(15, QFont::Bold), tintaPrincipal(), tokens);
    mitades->addWidget(mitad(QStringLiteral("time"), promedio, QStringLiteral("en responder"), tokens), 1);
    tokens->columna->addLayout(mitades);
    tokens_ = tokens;

    // The chart card.
    auto* grafico = new Caja(10, interior_);
    grafico->columna->addWidget(texto(QStringLiteral("Solicitudes por día"), lexend(14, QFont::DemiBold), tintaSecundaria(), grafico));
    grafico->columna->addWidget(new Barras(serieDeDias(uso.porDia), clave_, grafico));
    grafico_ = grafico;

    // The origins card.
    auto* origenes = new Caja(10, interior_);
    origenes->columna->addWidget(texto(QStringLiteral("De dónde llegan"), lexend(14, QFont::DemiBold), tintaSecundaria(), origenes));
    if (uso.porLlave.isEmpty())
        origenes->columna->addWidget(texto(QStringLiteral("Todavía nada en 30 días."), lexend(14), tintaTerciaria(), origenes));
    // The shares are worked out over all the origins though at most four rows are shown, so with
    // more than four the visible percentages can add up to less than 100.
    const QList<double> partes = participaciones(uso.porLlave);
    for (int i = 0; i < std::min<int>(kOrigenesVistos, int(uso.porLlave.size())); ++i) {
        auto* renglon = new QWidget(origenes);
        renglon->setFixedHeight(24);
        auto* fila = new QHBoxLayout(renglon);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(8);
        auto* nombre = texto(uso.porLlave[i].nombre, lexend(13), tintaPrincipal(), renglon);
        nombre->setFixedWidth(120);
        fila->addWidget(nombre, 0, Qt::AlignVCenter);
        fila->addWidget(new BarraQueSube(partes[i], azulMarca(), 7, 0, clave_, renglon), 1, Qt::AlignVCenter);
        auto* parte = cifra(partes[i], &VistaUso::formatoParticipacion, clave_, lexend(13, QFont::DemiBold), renglon,
                            Qt::AlignRight | Qt::AlignVCenter);
        parte->setFixedWidth(44);
        fila->addWidget(parte, 0, Qt::AlignVCenter);
        origenes->columna->addWidget(renglon);
    }
    origenes_ = origenes;

    Aparecer::aplicar(tokens, clave_, 0, false);
    Aparecer::aplicar(grafico, clave_, 1, false);
    Aparecer::aplicar(origenes, clave_, 2, false);

    cargando_->hide();
    area_->show();
    // Forced, because the new cards are in no layout yet even if the columns come out the same.
    colocar(true);
}

void VistaUso::colocar(bool forzar)
{
    const Columnas c = calcular(width(), height());
    if (!uso_ || (!forzar && c == columnas_ && interior_->layout()))
        return;
    columnas_ = c;
    // A widget takes no second layout while it has one, so the old one goes first; deleting it
    // leaves the cards alive, as they are children of interior_ and not of the layout.
    delete interior_->layout();
    interior_->setMaximumWidth(c.dos ? kAnchoDos : kAnchoUna);
    // Equal minimum and maximum pin these two cards to the width of the right column; in one
    // column both limits are lifted again.
    for (QWidget* w : {static_cast<QWidget*>(origenes_), static_cast<QWidget*>(dudas_)}) {
        w->setMinimumWidth(c.dos ? c.derecha : 0);
        w->setMaximumWidth(c.dos ? c.derecha : QWIDGETSIZE_MAX);
    }
    if (!c.dos) {
        auto* col = new QVBoxLayout(interior_);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(kEntreTarjetas);
        for (QWidget* w : {static_cast<QWidget*>(tokens_), static_cast<QWidget*>(grafico_), static_cast<QWidget*>(origenes_),
                           static_cast<QWidget*>(dudas_)})
            col->addWidget(w);
        col->addStretch(1);
    } else {
        auto* fila = new QHBoxLayout(interior_);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(kEntreColumnas);
        auto* izq = new QVBoxLayout;
        izq->setSpacing(kEntreTarjetas);
        izq->addWidget(tokens_);
        izq->addWidget(grafico_);
        izq->addStretch(1);
        auto* der = new QVBoxLayout;
        der->setSpacing(kEntreTarjetas);
        der->addWidget(origenes_);
        der->addWidget(dudas_);
        der->addStretch(1);
        fila->addLayout(izq, 1);
        fila->addLayout(der, 0);
    }
    // Cards made under a parent that is already visible start hidden.
    for (QWidget* w : {static_cast<QWidget*>(tokens_), static_cast<QWidget*>(grafico_), static_cast<QWidget*>(origenes_),
                       static_cast<QWidget*>(dudas_)})
        w->show();
}
