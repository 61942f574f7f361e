#include "presentations/editor/ControlesShow.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/MarcaModelo.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal kRellenoPestanas = 4;
constexpr qreal kRellenoTituloPestana = 10;
constexpr double kRespuestaPestana = 0.35;
constexpr double kAmortiguacionPestana = 0.75;
constexpr qreal kOpacidadApagado = 0.6;

QFont fuentePestana() { return lexend(14, QFont::DemiBold); }

struct Colores {
    const ColorDinamico& cara;
    const ColorDinamico& casco;
    const ColorDinamico& tinta;
};

// Only the primary kind has a look of its own; the others take the tonal one.
Colores coloresDe(BotonTavro::Tipo tipo)
{
    if (tipo == BotonTavro::Tipo::primario)
        return {azulMarca(), baseAzul(), sobreAzul()};
    return {rellenoNeutro(), baseNeutra(), tintaPrincipal()};
}

} // namespace

CajaCampo::CajaCampo(const QString& etiqueta, QWidget* contenido, QWidget* padre)
    : Campo(etiqueta.isEmpty() ? std::nullopt : std::optional<QString>(etiqueta), contenido, padre)
{
    setMedidas({.altoMinimo = 46, .radio = 14, .letra = 16});
}

// ---------------------------------------------------------------------------------------------

PestanasShow::PestanasShow(QList<Opcion> opciones, const QString& seleccion, QWidget* padre)
    : QWidget(padre), opciones_(std::move(opciones)), seleccion_(seleccion)
{
    x_.alCambiar([this] { update(); });
    ancho_.alCambiar([this] { update(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    moverResaltado(false);
    repintarConTema(this);
}

int PestanasShow::indiceDe(const QString& valor) const
{
    for (int i = 0; i < opciones_.size(); ++i)
        if (opciones_[i].first == valor)
            return i;
    return -1;
}

void PestanasShow::ponerSeleccion(const QString& valor)
{
    if (valor == seleccion_)
        return;
    seleccion_ = valor;
    moverResaltado(false);
}

void PestanasShow::moverResaltado(bool animar)
{
    const int i = indiceDe(seleccion_);
    const bool mover = animar && !sinMovimientoSistema();
    if (i < 0) {
        ancho_.ir(0, kRespuestaPestana, kAmortiguacionPestana, mover);
        return;
    }
    // From no highlight it grows in place, from its middle.
    if (ancho_.valor() <= 0.001)
        x_.fijar(i + 0.5);
    x_.ir(i, kRespuestaPestana, kAmortiguacionPestana, mover);
    ancho_.ir(1, kRespuestaPestana, kAmortiguacionPestana, mover);
    update();
}

QRectF PestanasShow::cuadroPestana(int i) const
{
    const qreal ancho = (width() - 2 * kRellenoPestanas) / std::max<qsizetype>(1, opciones_.size());
    return QRectF(kRellenoPestanas + i * ancho, kRellenoPestanas, ancho, height() - 2 * kRellenoPestanas);
}

QRectF PestanasShow::resaltado() const
{
    const qreal ancho = ancho_.valor();
    if (ancho <= 0.001 || opciones_.isEmpty())
        return {};
    const QRectF uno = cuadroPestana(0);
    // Shrinking toward the middle while it grows from nothing.
    const qreal x = x_.valor() + (ancho_.destino() > 0 ? 0 : (1 - ancho) / 2);
    return QRectF(uno.left() + x * uno.width(), uno.top(), uno.width() * ancho, uno.height());
}

int PestanasShow::pestanaEn(const QPointF& punto) const
{
    for (int i = 0; i < opciones_.size(); ++i)
        if (cuadroPestana(i).contains(punto))
            return i;
    return -1;
}

QSize PestanasShow::sizeHint() const
{
    const QFontMetricsF m(fuentePestana());
    qreal ancho = 0;
    for (const Opcion& o : opciones_)
        ancho = std::max(ancho, m.horizontalAdvance(o.second) + 24);
    const qreal alto = m.height() + 2 * kRellenoTituloPestana + 2 * kRellenoPestanas;
    return QSizeF(ancho * opciones_.size() + 2 * kRellenoPestanas, alto).toSize();
}

QSize PestanasShow::minimumSizeHint() const
{
    return QSize(qRound(2 * kRellenoPestanas + 40 * opciones_.size()), sizeHint().height());
}

void PestanasShow::mousePressEvent(QMouseEvent* e)
{
    apretada_ = e->button() == Qt::LeftButton ? pestanaEn(e->position()) : -1;
}

void PestanasShow::mouseReleaseEvent(QMouseEvent* e)
{
    const int i = pestanaEn(e->position());
    const bool pulsada = i >= 0 && i == apretada_;
    apretada_ = -1;
    if (!pulsada)
        return;
    const QString valor = opciones_[i].first;
    if (valor != seleccion_) {
        seleccion_ = valor;
        moverResaltado(true);
    }
    emit elegida(valor);
}

void PestanasShow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(capsula(rect()), carril().actual());
    const QRectF r = resaltado();
    if (!r.isEmpty())
        p.fillPath(capsula(r), rellenoNeutro().actual());
    const QFont f = fuentePestana();
    p.setFont(f);
    for (int i = 0; i < opciones_.size(); ++i) {
        const bool elegida = opciones_[i].first == seleccion_;
        p.setPen(elegida ? tintaPrincipal().actual() : tintaSecundaria().actual());
        const QRectF c = cuadroPestana(i);
        const QString texto = QFontMetricsF(f).elidedText(opciones_[i].second, Qt::ElideRight, c.width() - 8);
        p.drawText(c, Qt::AlignCenter, texto);
    }
}

// ---------------------------------------------------------------------------------------------

Dialogo::Dialogo(const QString& titulo, QWidget* padre) : QDialog(padre)
{
    setWindowModality(Qt::WindowModal);
    setFixedWidth(ancho);
    setFont(lexend(15));
    repintarConTema(this);

    titulo_ = new QLabel(titulo);
    titulo_->setTextFormat(Qt::PlainText);
    titulo_->setWordWrap(true);
    titulo_->setFont(lexend(24, QFont::DemiBold));
    titulo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto* boton = crearBotonIcono(QStringLiteral("close"), QStringLiteral("Cerrar"), [this] { reject(); });
    boton->ponerIcono(QStringLiteral("close"), 18);
    boton->setFocusPolicy(Qt::NoFocus);
    cerrar_ = boton;
    // A long title wraps and pushes the content down; it is never cut.
    titulo_->setFixedHeight(titulo_->heightForWidth(ancho - 2 * relleno - 42 - 12));

    auto* cabecera = new QHBoxLayout;
    cabecera->setContentsMargins(0, 0, 0, 0);
    cabecera->setSpacing(12);
    cabecera->addWidget(titulo_, 1, Qt::AlignVCenter);
    cabecera->addWidget(cerrar_, 0, Qt::AlignVCenter);

    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(relleno, relleno, relleno, relleno);
    columna_->setSpacing(espacio);
    columna_->addLayout(cabecera);
}

void Dialogo::ponerContenido(QWidget* contenido)
{
    if (contenido_)
        contenido_->deleteLater();
    contenido_ = contenido;
    if (contenido_) {
        contenido_->setFixedWidth(ancho - 2 * relleno);
        columna_->addWidget(contenido_);
    }
    adjustSize();
}

void Dialogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), rellenoNeutro().actual());
    // The title follows the appearance like every other text here.
    QPalette pal = titulo_->palette();
    if (pal.color(QPalette::WindowText) != tintaPrincipal().actual()) {
        pal.setColor(QPalette::WindowText, tintaPrincipal().actual());
        titulo_->setPalette(pal);
    }
}

void Dialogo::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && porDefecto_) {
        if (porDefecto_->isEnabled())
            emit porDefecto_->pulsado();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------

void pintarIconoCirculo(QPainter& p, const QRectF& cuadro, const QString& nombre, bool invertido)
{
    const QColor fondo = invertido ? sobreAzul().actual() : azulMarca().actual();
    const QColor icono = invertido ? azulMarca().actual() : sobreAzul().actual();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawEllipse(cuadro);
    const qreal lado = cuadro.width() * 0.5;
    pintarIon(p, nombre, QRectF(cuadro.center() - QPointF(lado / 2, lado / 2), QSizeF(lado, lado)), icono);
    p.restore();
}

IconoCirculo::IconoCirculo(const QString& nombre, qreal tamano, bool invertido, QWidget* padre)
    : QWidget(padre), nombre_(nombre), invertido_(invertido)
{
    setFixedSize(qRound(tamano), qRound(tamano));
    repintarConTema(this);
}

void IconoCirculo::ponerIcono(const QString& nombre, bool invertido)
{
    nombre_ = nombre;
    invertido_ = invertido;
    update();
}

void IconoCirculo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    pintarIconoCirculo(p, QRectF(rect()), nombre_, invertido_);
}

// ---------------------------------------------------------------------------------------------

HundidoSuave::HundidoSuave(QWidget* vista)
{
    valor_.alCambiar([vista] { vista->update(); });
}

void HundidoSuave::seguir(bool hundido)
{
    const double destino = hundido ? 1 : 0;
    if (valor_.destino() == destino)
        return;
    valor_.ir(destino, hundido ? 0.07 : 0.14, CurvaTiempo::bezier(0.22, 1, 0.36, 1), !sinMovimientoSistema());
}

BotonRedondo::BotonRedondo(BotonTavro::Tipo tipo, qreal tamano, qreal hondo, QWidget* padre)
    : BotonBase(padre), tipo_(tipo), tamano_(tamano), hondo_(hondo), hundido_(this)
{
    setFixedSize(qRound(tamano), qRound(tamano));
    repintarConTema(this);
}

void BotonRedondo::ponerIcono(const QString& nombre, qreal lado)
{
    icono_ = nombre;
    ladoIcono_ = lado;
    texto_.clear();
    update();
}

void BotonRedondo::ponerTexto(const QString& texto, const QFont& fuente)
{
    texto_ = texto;
    fuente_ = fuente;
    icono_.clear();
    update();
}

void BotonRedondo::alCambiarEstado()
{
    hundido_.seguir(isEnabled() && apretado());
    update();
}

bool BotonRedondo::dentro(const QPointF& punto) const
{
    const QPointF centro(tamano_ / 2, tamano_ / 2);
    const QPointF d = punto - centro;
    return d.x() * d.x() + d.y() * d.y() <= tamano_ * tamano_ / 4;
}

QRectF BotonRedondo::cara() const
{
    // Insets: top h(1 + v), bottom h(2 - v); a disabled button sits in the middle.
    const qreal v = isEnabled() ? hundido_.valor() : 0.5;
    const qreal diametro = tamano_ - 3 * hondo_;
    return QRectF(hondo_ + (tamano_ - 2 * hondo_ - diametro) / 2, hondo_ * (1 + v), diametro, diametro);
}

void BotonRedondo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled())
        p.setOpacity(kOpacidadApagado);
    const Colores c = coloresDe(tipo_);
    p.setPen(Qt::NoPen);
    p.setBrush(c.casco.actual());
    p.drawEllipse(QRectF(0, 0, tamano_, tamano_));
    const QRectF cara = this->cara();
    p.setBrush(c.cara.actual());
    p.drawEllipse(cara);
    // The label moves with the face.
    const QRectF zona = cara;
    if (!icono_.isEmpty()) {
        pintarIon(p, icono_, QRectF(zona.center() - QPointF(ladoIcono_ / 2, ladoIcono_ / 2), QSizeF(ladoIcono_, ladoIcono_)),
                  c.tinta.actual());
    } else if (!texto_.isEmpty()) {
        p.setFont(fuente_);
        p.setPen(c.tinta.actual());
        p.drawText(zona, Qt::AlignCenter, texto_);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

} // namespace

BotonAlto::BotonAlto(BotonTavro::Tipo tipo, const QString& icono, const QString& texto, QWidget* padre)
    : BotonAlto(tipo, icono, texto, Ficha{}, padre)
{
}

BotonAlto::BotonAlto(BotonTavro::Tipo tipo, const QString& icono, const QString& texto, const Ficha& ficha, QWidget* padre)
    : BotonBase(padre), tipo_(tipo), ficha_(ficha), icono_(icono), texto_(texto), hundido_(this)
{
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Fixed);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
    setToolTip(texto);
    repintarConTema(this);
}

void BotonAlto::ponerTipo(BotonTavro::Tipo tipo)
{
    tipo_ = tipo;
    update();
}

void BotonAlto::alCambiarEstado()
{
    hundido_.seguir(apretado());
    update();
}

QStringList BotonAlto::lineas(qreal ancho) const
{
    // At most two centred lines, the second one cut when the label goes on.
    const QFont f = fuente();
    QTextLayout capa(texto_, f);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa.setTextOption(opcion);
    capa.beginLayout();
    QStringList salida;
    for (QTextLine linea = capa.createLine(); linea.isValid(); linea = capa.createLine()) {
        linea.setLineWidth(std::max<qreal>(1, ancho));
        salida.append(texto_.mid(linea.textStart(), linea.textLength()).trimmed());
    }
    capa.endLayout();
    if (salida.size() > 2)
        salida = {salida[0], QFontMetricsF(f).elidedText(salida.mid(1).join(QLatin1Char(' ')), Qt::ElideRight, ancho)};
    return salida;
}

QFont BotonAlto::fuente() const
{
    return lexend(ficha_.letra, QFont::DemiBold);
}

int BotonAlto::heightForWidth(int ancho) const
{
    const qreal util = ancho - 6 - 2 * ficha_.rellenoH;
    const qsizetype n = std::max<qsizetype>(1, lineas(util).size());
    const qreal etiqueta = 2 * ficha_.rellenoV + ficha_.circulo + ficha_.espacio + n * QFontMetricsF(fuente()).lineSpacing();
    return qCeil(etiqueta + 3 + 6);
}

QSize BotonAlto::sizeHint() const
{
    const int ancho = 140;
    return QSize(ancho, heightForWidth(ancho));
}

QSize BotonAlto::minimumSizeHint() const
{
    // The height of one line of label: layouts ask heightForWidth for the real one.
    return QSize(qRound(ficha_.circulo + 2 * ficha_.rellenoH + 6), heightForWidth(100000));
}

QRectF BotonAlto::cara() const
{
    const qreal v = hundido_.valor();
    return QRectF(rect()).adjusted(3, 3 + 3 * v, -3, -6 + 3 * v);
}

bool BotonAlto::dentro(const QPointF& punto) const
{
    return rectanguloRedondeado(QRectF(rect()), 22).contains(punto);
}

QPainterPath BotonAlto::contornoFoco(qreal margen) const
{
    return rectanguloRedondeado(QRectF(rect()).adjusted(margen, margen, -margen, -margen), 22 - margen);
}

void BotonAlto::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Colores c = coloresDe(tipo_);
    p.fillPath(rectanguloRedondeado(QRectF(rect()), 22), c.casco.actual());
    const QRectF cara = this->cara();
    p.fillPath(rectanguloRedondeado(cara, 19), c.cara.actual());

    const QRectF zona = cara.adjusted(ficha_.rellenoH, ficha_.rellenoV, -ficha_.rellenoH, -ficha_.rellenoV);
    const QRectF circulo(zona.center().x() - ficha_.circulo / 2, zona.top(), ficha_.circulo, ficha_.circulo);
    pintarIconoCirculo(p, circulo, icono_.isEmpty() ? QStringLiteral("ellipse") : icono_, tipo_ == BotonTavro::Tipo::primario);
    const QFont f = fuente();
    const QFontMetricsF m(f);
    p.setFont(f);
    p.setPen(c.tinta.actual());
    qreal y = circulo.bottom() + ficha_.espacio;
    for (const QString& linea : lineas(zona.width())) {
        p.drawText(QRectF(zona.left(), y, zona.width(), m.lineSpacing()), Qt::AlignHCenter | Qt::AlignVCenter, linea);
        y += m.lineSpacing();
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

BotonTavro::Estilo estiloValor(BotonTavro::Tipo tipo)
{
    BotonTavro::Estilo e;
    e.tipo = tipo;
    e.tamano = BotonTavro::Tamano::normal;
    e.flexible = true;
    return e;
}

} // namespace

BotonValor::BotonValor(BotonTavro::Tipo tipo, std::optional<Marca> marca, const QString& texto,
                       std::optional<QFont> fuente, QWidget* padre)
    : BotonTavro(estiloValor(tipo), EtiquetaBoton{std::nullopt, texto, 18}, padre)
    , marca_(std::move(marca))
    , texto_(texto)
    , fuente_(std::move(fuente))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(texto);
}

void BotonValor::ponerValor(std::optional<Marca> marca, const QString& texto)
{
    marca_ = std::move(marca);
    texto_ = texto;
    setAccessibleName(texto);
    update();
}

void BotonValor::pintarEtiqueta(QPainter& p, const QRectF& zona, const QFont& fuente, const QColor& tinta) const
{
    QRectF resto = zona.adjusted(6, 0, -6, 0);
    if (marca_) {
        const qreal lado = marca_->lado;
        const QRectF cuadro(resto.left(), resto.center().y() - lado / 2, lado, lado);
        if (marca_->circulo)
            pintarIconoCirculo(p, cuadro, marca_->icono, marca_->invertido);
        else
            pintarIon(p, marca_->icono, cuadro, azulMarca().actual());
        resto.setLeft(cuadro.right() + 12);
    }
    const QFont f = fuente_.value_or(fuente);
    p.setFont(f);
    p.setPen(tinta);
    p.drawText(resto, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(f).elidedText(texto_, Qt::ElideRight, resto.width()));
}

BotonRedondo* crearBotonIcono(const QString& icono, const QString& texto, std::function<void()> accion, QWidget* padre)
{
    auto* boton = new BotonRedondo(BotonTavro::Tipo::tonal, 42, 2, padre);
    boton->ponerIcono(icono, 20);
    boton->setToolTip(texto);
    boton->setAccessibleName(texto);
    QObject::connect(boton, &BotonBase::pulsado, boton, [accion = std::move(accion)] {
        if (accion)
            accion();
    });
    return boton;
}

std::optional<QString> iconoDeOpcion(const QString& valor)
{
    static const QHash<QString, QString> iconos{
        {QString(), iconoModelo()},
        {QStringLiteral("claro"), QStringLiteral("sunny")},
        {QStringLiteral("oscuro"), QStringLiteral("moon")},
        {QStringLiteral("acento"), QStringLiteral("color-palette")},
        {QStringLiteral("isotipo"), QStringLiteral("shapes")},
        {QStringLiteral("logotipo"), QStringLiteral("text")},
        {QStringLiteral("imagotipo"), QStringLiteral("image")},
        {QStringLiteral("ninguna"), QStringLiteral("ban")},
        {QStringLiteral("barras"), QStringLiteral("stats-chart")},
        {QStringLiteral("linea"), QStringLiteral("trending-up")},
        {QStringLiteral("completa"), QStringLiteral("expand")},
        {QStringLiteral("izquierda"), QStringLiteral("arrow-back")},
        {QStringLiteral("derecha"), QStringLiteral("arrow-forward")},
        {QStringLiteral("centrada"), QStringLiteral("contract")},
        {QStringLiteral("llenar"), QStringLiteral("expand")},
        {QStringLiteral("encajar"), QStringLiteral("contract")},
        {QStringLiteral("tinta"), QStringLiteral("text")},
        {QStringLiteral("original"), QStringLiteral("image")},
    };
    const auto it = iconos.constFind(valor);
    if (it == iconos.constEnd())
        return std::nullopt;
    return *it;
}
