/*
 * Builds a grid of emoji buttons and adds the pressed one to the editing session as an overlay.
 * Each button carries its own emoji, and its press handler hands that text to agregarSuperpuesto;
 * the panel keeps no record of what was added. Below the grid sits a section created for the
 * sticker kind, which also supplies what propiedades() returns. The hint above the grid depends on
 * whether the session is an image, so revisar() writes it at construction and again on
 * esImagenCambio.
 */
#include "video/inspector/PanelEstampas.h"

#include "design/BotonBase.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/inspector/CaraPanel.h"
#include "video/inspector/PropiedadesEncima.h"
#include "video/render/DibujarSuperpuesto.h"
#include "video/requests/EdicionVideo.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kColumnas = 6;
constexpr int kEspacio = 6;
constexpr qreal kLetra = 26;
constexpr qreal kAltoMinimo = 42;
constexpr qreal kRadio = 10;

// One sticker on a soft rounded tile, drawn in the colour-emoji face the export uses.
class Tesela : public BotonBase {
public:
    Tesela(const QString& estampa, QWidget* padre) : BotonBase(padre), estampa_(estampa)
    {
        setToolTip(estampa);
        setAccessibleName(estampa);
        // The tiny minimum width lets the columns shrink with the panel, while the Fixed vertical
        // policy holds the height at the 42 given by sizeHint().
        setMinimumSize(10, int(kAltoMinimo));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repintarConTema(this);
    }

    QString estampa() const { return estampa_; }
    QSize sizeHint() const override { return QSize(42, int(kAltoMinimo)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath fondo;
        fondo.addRoundedRect(QRectF(rect()), kRadio, kRadio);
        p.fillPath(fondo, veloTinta().actual(apretado() ? 2 : 1));
        p.setFont(fuenteEstampa(kLetra));
        p.setPen(tintaPrincipal().actual());
        p.drawText(rect(), Qt::AlignCenter, estampa_);
    }

    QPainterPath contornoFoco(qreal margen) const override
    {
        QPainterPath camino;
        // A positive margin draws the outline inside the tile and a negative one outside it; the
        // corner radius stays the same either way.
        camino.addRoundedRect(QRectF(rect()).adjusted(margen, margen, -margen, -margen), kRadio, kRadio);
        return camino;
    }

private:
    QString estampa_;
};

} // namespace

// Built once on the first call and then shared by reference. The order here is the order on
// screen.
const QStringList& PanelEstampas::estampas()
{
    static const QStringList lista{
        QStringLiteral("🔥"), QStringLiteral("⭐️"), QStringLiteral("❤️"), QStringLiteral("😂"),
        QStringLiteral("👏"), QStringLiteral("✨"), QStringLiteral("🎉"), QStringLiteral("👍"),
        QStringLiteral("💯"), QStringLiteral("😮"), QStringLiteral("😍"), QStringLiteral("🙌"),
        QStringLiteral("👀"), QStringLiteral("💡"), QStringLiteral("✅"), QStringLiteral("🚀"),
        QStringLiteral("🐱"), QStringLiteral("🎬"),
    };
    return lista;
}

PanelEstampas::PanelEstampas(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    auto* cuerpo = new CaraPanel(this);
    fuera->addWidget(cuerpo);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    auto* cara = new QWidget;
    auto* columna = new QVBoxLayout(cara);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    pista_ = crearPista(QString(), cara);
    columna->addWidget(pista_);

    auto* rejilla = new QGridLayout;
    rejilla->setHorizontalSpacing(kEspacio);
    rejilla->setVerticalSpacing(kEspacio);
    // The handlers capture this guarded pointer by value, so a press after the session is
    // destroyed does nothing.
    const QPointer<EdicionVideo> sesion = &edicion;
    for (int i = 0; i < estampas().size(); ++i) {
        const QString estampa = estampas().at(i);
        auto* tesela = new Tesela(estampa, cara);
        connect(tesela, &BotonBase::pulsado, this, [sesion, estampa] {
            if (sesion)
                sesion->agregarSuperpuesto(Superpuesto::Tipo::deEstampa(estampa), std::nullopt, 3);
        });
        // Fills row by row: with six columns, i = 7 lands in row 1, column 1, counting from zero.
        rejilla->addWidget(tesela, i / kColumnas, i % kColumnas);
        teselas_.append(tesela);
    }
    // Equal stretch gives the columns equal shares of the spare width.
    for (int c = 0; c < kColumnas; ++c)
        rejilla->setColumnStretch(c, 1);
    columna->addLayout(rejilla);

    seccion_ = new PropiedadesElegido(edicion, Superpuesto::Tipo::Caso::estampa, cara);
    columna->addWidget(seccion_);
    columna->addStretch(1);
    cuerpo->ponerCara(cara);

    connect(&edicion, &EdicionVideo::esImagenCambio, this, &PanelEstampas::revisar);
    // Connecting does not report the present state, and the hint was created empty, so the first
    // text has to be set by hand.
    revisar();
}

PropiedadesEncima* PanelEstampas::propiedades() const
{
    return seccion_->propiedades();
}

void PanelEstampas::revisar()
{
    if (edicion_)
        pista_->setTexto(edicion_->esImagen() ? QStringLiteral("Toca una para ponerla en la imagen.")
                                              : QStringLiteral("Toca una para ponerla donde está el reproductor."));
}
