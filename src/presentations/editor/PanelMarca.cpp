/*
 * Builds the brand panel and keeps its controls in step with the document. Data goes round in one
 * circle: a control writes its field to obra, and actualizar later shows the stored values again
 * through the functions gathered in mostrar_, one for each control. Most fields belong to the
 * "marca" group, but the duration is a general field of the document. A new control needs both
 * halves, the write callback and the entry in mostrar_, or it will not follow changes made
 * elsewhere.
 */
#include "presentations/editor/PanelMarca.h"

#include "design/Rotulo.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/SelectorColor.h"
#include "design/Tokens.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/document/Rotulos.h"
#include "presentations/editor/CampoImagen.h"
#include "presentations/editor/CampoNumero.h"
#include "presentations/editor/CamposTexto.h"
#include "presentations/editor/ControlesShow.h"
#include "presentations/editor/Elegir.h"
#include "presentations/editor/PanelSala.h"
#include "presentations/editor/ValoresCampo.h"
#include "presentations/slides/Tema.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// Gives "#RRGGBB" in capitals and leaves the alpha out. An invalid colour becomes the default
// accent, so the result can always be stored as a colour.
QString escribirColorHex(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("#445ED9");
    const QColor rgb = color.toRgb();
    // Rounds to the nearest step instead of cutting: 0.5 becomes 128 and is written 80. The limits
    // keep each channel to two hexadecimal digits, and the padding below turns 9 into 09.
    const auto canal = [](float c) { return std::clamp(int(std::round(double(c) * 255)), 0, 255); };
    return QStringLiteral("#%1%2%3")
        .arg(canal(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(canal(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(canal(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

namespace {

// Colours shown while the brand has none stored. The keys must match those of the swatches in
// PanelMarca; for another key leerColorMarca falls back to the accent.
const QHash<QString, QString>& coloresPorDefecto()
{
    static const QHash<QString, QString> porDefecto{
        {QStringLiteral("acento"), QStringLiteral("#445ED9")},    {QStringLiteral("acentoSuave"), QStringLiteral("#B9C3FF")},
        {QStringLiteral("oscuro"), QStringLiteral("#2E2D3A")},    {QStringLiteral("claro"), QStringLiteral("#F8F8F8")},
        {QStringLiteral("casco"), QStringLiteral("#203DC4")},
    };
    return porDefecto;
}

QString nombreOPorDefecto(const Valor::Objeto& marca, const QString& clave, const QString& porDefecto)
{
    // The stored text when it is one.
    return leerRuta(leerMiembro(marca, clave)).value_or(porDefecto);
}

} // namespace

// A missing value, one that is not text and text that does not convert to a colour all lead to the
// default of the key, so the caller needs no check of its own.
QColor leerColorMarca(const Valor::Objeto& marca, const QString& clave)
{
    const std::optional<Valor> v = leerMiembro(marca, clave);
    if (v && v->esTexto())
        if (const std::optional<QColor> c = convertirHexEnColor(v->texto()))
            return *c;
    return QColor(coloresPorDefecto().value(clave, QStringLiteral("#445ED9")));
}

std::optional<Valor> valorDuracion(std::optional<double> minutos)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
    // An input of 20 is stored as 20, and 0 gives no value.
    if (!minutos || !(*minutos > 0))
        return std::nullopt;
    return Valor::deNumero(*minutos);
}

// ---------------------------------------------------------------------------------------------

PozoColor::PozoColor(const QColor& color, std::function<void(QColor)> alCambiar, QWidget* padre)
    : BotonBase(padre), color_(color)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    repintarConTema(this);
    connect(this, &BotonBase::pulsado, this, [this, alCambiar = std::move(alCambiar)] {
        // The picker is shared and opens with the colour held at the moment of the press. A pick
        // does not change color_ here: it goes to alCambiar, and the swatch takes the new colour
        // when ponerColor is called.
        SelectorColor::compartido().abrir(color_, alCambiar, this);
    });
}

// Does not call alCambiar, so showing a stored colour writes nothing back to the document. An
// equal colour costs no repaint.
void PozoColor::ponerColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void PozoColor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset leaves room for the outer half of the 1.5 pen, 0.75, which the widget's
    // edge would otherwise cut off.
    const QRectF marco = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.fillPath(rectanguloRedondeado(marco, 10), rellenoNeutro().actual());
    p.setPen(QPen(encima() ? azulMarca().actual() : bordeCampo().actual(), 1.5));
    p.drawPath(rectanguloRedondeado(marco, 10));
    p.fillPath(rectanguloRedondeado(marco.adjusted(5, 5, -5, -5), 6), color_);
}

// ---------------------------------------------------------------------------------------------

PanelMarca::PanelMarca(ObraEditable* obra, QWidget* padre) : QWidget(padre), obra_(obra)
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(16);
    columna->addWidget(new Rotulo(QStringLiteral("Marca"), lexend(22, QFont::DemiBold), tintaPrincipal()));

    // Makes a text field tied to one key of the brand. It is returned without a parent, so the
    // caller must put it in a layout or group; the function added to mostrar_ keeps a plain
    // pointer and needs the field to live as long as the panel.
    const auto texto = [this](const QString& clave, const QString& marcador) {
        auto* campo = new CampoTexto(rotularCampo(clave), QString(), marcador,
                                     [this, clave](QString t) { escribir(clave, Valor::deTexto(t)); });
        mostrar_.append([campo, clave](const Valor::Objeto& marca, const Valor::Objeto&) {
            campo->ponerValor(leerTexto(leerMiembro(marca, clave)));
        });
        return campo;
    };
    // The first of `valores` is also the one shown when nothing is stored, so the list must not be
    // empty and its order matters: the theme shows "claro" and the logo colour "tinta". Showing
    // the default does not store it.
    const auto elegir = [this](const QString& clave, const QString& etiqueta, const QStringList& valores) {
        const QString porDefecto = valores.constFirst();
        auto* campo = new Elegir(etiqueta, porDefecto, opcionesDeValores(valores), false,
                                 [this, clave](QString v) { escribir(clave, Valor::deTexto(v)); });
        mostrar_.append([campo, clave, porDefecto](const Valor::Objeto& marca, const Valor::Objeto&) {
            campo->ponerValor(nombreOPorDefecto(marca, clave, porDefecto));
        });
        return campo;
    };

    columna->addWidget(texto(QStringLiteral("nombre"), QStringLiteral("Tavro")));

    auto* duracion = new CampoNumero(QStringLiteral("Minutos que dura"), std::nullopt, 3, false, [this](std::optional<double> n) {
        if (obra_)
            obra_->cambiarCampoGeneral(QStringLiteral("duracion"), valorDuracion(n));
    });
    // Reads from the second argument, the document's content, because the duration is not kept in
    // the brand block. Its write above likewise uses cambiarCampoGeneral and not escribir.
    mostrar_.append([duracion](const Valor::Objeto&, const Valor::Objeto& contenido) {
        duracion->ponerValor(leerNumero(leerMiembro(contenido, QStringLiteral("duracion"))));
    });
    columna->addWidget(duracion);

    columna->addWidget(elegir(QStringLiteral("tema"), rotularCampo(QStringLiteral("tema")),
                              {QStringLiteral("claro"), QStringLiteral("oscuro"), QStringLiteral("acento")}));

    auto* colores = new GrupoCampos(QStringLiteral("Colores"));
    auto* rejilla = new QGridLayout;
    rejilla->setSpacing(10);
    const QStringList claves{QStringLiteral("acento"), QStringLiteral("acentoSuave"), QStringLiteral("oscuro"),
                             QStringLiteral("claro"), QStringLiteral("casco")};
    for (int i = 0; i < claves.size(); ++i) {
        const QString clave = claves[i];
        auto* celda = new QWidget;
        auto* capa = new QVBoxLayout(celda);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(6);
        capa->addWidget(crearRotulo(rotularCampo(clave)));
        // Starts with an invalid colour, which the first actualizar replaces. The callback is
        // handed to the shared picker, so it holds its own guarded pointer to the document instead
        // of going through the panel; once the document is gone a pick does nothing.
        auto* pozo = new PozoColor(QColor(), [this, clave, obra = QPointer<ObraEditable>(obra)](QColor c) {
            if (obra)
                obra->cambiarCampoDeGrupo(QStringLiteral("marca"), clave, Valor::deTexto(escribirColorHex(c)));
        });
        capa->addWidget(pozo, 0, Qt::AlignLeft);
        pozos_.insert(clave, pozo);
        mostrar_.append([pozo, clave](const Valor::Objeto& marca, const Valor::Objeto&) {
            pozo->ponerColor(leerColorMarca(marca, clave));
        });
        // Fills two columns row by row: the fifth key, with i = 4, lands in row 2, column 0.
        rejilla->addWidget(celda, i / 2, i % 2, Qt::AlignLeft | Qt::AlignTop);
    }
    colores->columna()->addLayout(rejilla);
    columna->addWidget(colores);

    auto* fuentes = new GrupoCampos(QStringLiteral("Fuentes (de Google Fonts)"));
    fuentes->agregar(texto(QStringLiteral("fuente"), QStringLiteral("Lexend")));
    fuentes->agregar(texto(QStringLiteral("fuenteNumeros"), QStringLiteral("Lexend Zetta")));
    columna->addWidget(fuentes);

    auto* logos = new GrupoCampos(QStringLiteral("Logos"));
    for (const QString& clave : {QStringLiteral("logotipo"), QStringLiteral("isotipo"), QStringLiteral("imagotipo")}) {
        // An upload that ends later still lands in the brand block: it is not per slide.
        auto* imagen = new CampoImagen(rotularCampo(clave), std::nullopt, obra,
                                       [this, clave, obra = QPointer<ObraEditable>(obra)](std::optional<QString> r) {
                                           // Tests the captured pointer and not the panel's obra_,
                                           // so an import that ends late does not touch the
                                           // panel's members.
                                           if (obra)
                                               obra->cambiarCampoDeGrupo(QStringLiteral("marca"), clave, guardarRuta(r));
                                       });
        mostrar_.append([imagen, clave](const Valor::Objeto& marca, const Valor::Objeto&) {
            imagen->ponerRuta(leerRuta(leerMiembro(marca, clave)));
        });
        logos->agregar(imagen);
    }
    logos->agregar(elegir(QStringLiteral("colorLogo"), QStringLiteral("Color de los logos"),
                          {QStringLiteral("tinta"), QStringLiteral("acento"), QStringLiteral("original")}));
    columna->addWidget(logos);
    // Must stay last: the controls are built empty, and only functions already in mostrar_ are
    // run.
    actualizar();
}

// Writes to the "marca" group only, and does nothing without a document. Fields kept elsewhere
// need their own call.
void PanelMarca::escribir(const QString& clave, const std::optional<Valor>& valor)
{
    if (obra_)
        obra_->cambiarCampoDeGrupo(QStringLiteral("marca"), clave, valor);
}

void PanelMarca::actualizar()
{
    if (!obra_)
        return;
    // The brand is read once, so that all the controls in this pass show the same state of it.
    const Valor::Objeto marca = obra_->leerMarca();
    for (const auto& mostrar : mostrar_)
        mostrar(marca, obra_->contenido());
}

// Gives null for a key that has no swatch.
PozoColor* PanelMarca::pozo(const QString& clave) const
{
    return pozos_.value(clave);
}
