/*
 * Builds the settings view in one column: a switch tied both ways to a stored preference, and
 * below it one row per known project folder. The folder list lives in Proyecto and carpetas_ is a
 * copy of it; adding or forgetting a folder changes the store first, reads the list back and then
 * rebuilds the rows. A change of the open project in the preferences also rebuilds them, from the
 * copy already held. The small painted widgets at the top look up their colours at each paint, so
 * that they follow the theme.
 */
#include "app/Ajustes.h"

#include "app/base/CarpetaModelo.h"
#include "design/BotonBase.h"
#include "design/Animacion.h"
#include "design/BotonTavro.h"
#include "design/Chip.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Interruptor.h"
#include "design/Tokens.h"
#include "platform/Preferencias.h"
#include "training/records/Proyecto.h"
#include "training/runs/MenuEntreno.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kAncho = 560;
constexpr int kRelleno = 24;
constexpr int kEspacio = 14;
// These are the keys the values are stored under; renaming one would leave the saved choice
// behind.
const QString kImagenesNube = QStringLiteral("guardarImagenesNube");
const QString kProyectoActual = QStringLiteral("proyectoActual");

// With nothing stored, the default model folder counts as the open project.
QString proyectoActual()
{
    return Preferencias::compartidas().texto(kProyectoActual, carpetaModeloPorDefecto());
}

// A line of text painted with the tokens; wraps when asked.
class Texto final : public QLabel {
public:
    // Plain text is forced because project names are shown here too: a name with "<b>" in it must
    // appear as written and not as markup.
    Texto(const QString& texto, const QFont& fuente, const ColorDinamico& color, bool envolver, QWidget* padre)
        : QLabel(texto, padre), color_(color)
    {
        setFont(fuente);
        setWordWrap(envolver);
        setTextFormat(Qt::PlainText);
        vestir();
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // The colour is resolved again before each painting; color_ keeps the dynamic colour, not
        // the tone it had when the label was made.
        vestir();
        QLabel::paintEvent(e);
    }

private:
    void vestir()
    {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, color_.actual());
        setPalette(p);
    }
    ColorDinamico color_;
};

// The path of a folder on one line, cut in the middle when too long.
class Ruta final : public QWidget {
public:
    Ruta(QString ruta, QWidget* padre) : QWidget(padre), ruta_(std::move(ruta))
    {
        setFixedHeight(QFontMetrics(fuenteMonoSistema(11)).height());
        // Ignored lets a long path take the width the row has left instead of widening it; the
        // painting then cuts the text to that width, and the tooltip keeps it whole.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setToolTip(ruta_);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont f = fuenteMonoSistema(11);
        const QFontMetricsF m(f);
        dibujarTexto(p, QPointF(0, m.ascent()), m.elidedText(ruta_, Qt::ElideMiddle, width()), f, tintaTerciaria().actual());
    }

private:
    QString ruta_;
};

// A hairline with 4 points of air above and below.
class Divisor final : public QWidget {
public:
    // The 9 points are 4 of air, the line of 1 and 4 more of air.
    explicit Divisor(QWidget* padre) : QWidget(padre) { setFixedHeight(9); repintarConTema(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRectF(0, 4, width(), 1), separador().actual());
    }
};

} // namespace

Ajustes::Ajustes(QWidget* padre) : QWidget(padre), elegirCarpeta(&pedirCarpetaProyecto)
{
    setFixedWidth(kAncho);
    setFont(lexend(14));
    carpetas_ = Proyecto::leerCarpetas();

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(kRelleno, kRelleno, kRelleno, kRelleno);
    col->setSpacing(kEspacio);
    // The view takes the size its layout asks for, so it grows and shrinks as rows come and go.
    col->setSizeConstraint(QLayout::SetFixedSize);

    auto* interruptor = new Interruptor(Preferencias::compartidas().booleano(kImagenesNube, true), QStringLiteral("Sí"),
                                        QStringLiteral("No"), 46, 34, 5, this);
    // Stored at once, no save button; the switch follows the setting live.
    connect(interruptor, &Interruptor::cambiado, this,
            [](bool activo) { Preferencias::compartidas().poner(kImagenesNube, activo); });
    // The switch is the context object, so Qt drops the connection along with it and the captured
    // pointer is not used afterwards. The fallback of true must match the one in the constructor
    // call above.
    connect(&Preferencias::compartidas(), &Preferencias::cambio, interruptor, [interruptor](const QString& clave) {
        if (clave == kImagenesNube)
            interruptor->setActivo(Preferencias::compartidas().booleano(kImagenesNube, true));
    });
    interruptor_ = interruptor;
    auto* filaNube = new QHBoxLayout;
    filaNube->setSpacing(16);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(3);
    textos->addWidget(new Texto(QStringLiteral("Guardar imágenes editadas en la nube"), lexend(14, QFont::DemiBold),
                                tintaPrincipal(), false, this));
    auto* explicacion = new Texto(QStringLiteral("Junto a tus presentaciones, para verlas en otros dispositivos. De los vídeos "
                                                 "solo se guarda la edición; los archivos se quedan en tu equipo."),
                                  lexend(12), tintaTerciaria(), true, this);
    // What is left beside the switch: 560 less 48 of padding, the switch's width and the 16 of row
    // spacing. For a switch 46 wide that is 450. The fixed width settles where the text wraps, and
    // so its height.
    explicacion->setFixedWidth(kAncho - 2 * kRelleno - interruptor_->sizeHint().width() - 16);
    textos->addWidget(explicacion);
    filaNube->addLayout(textos, 1);
    interruptor_->setAccessibleName(QStringLiteral("Guardar imágenes editadas en la nube"));
    filaNube->addWidget(interruptor_, 0, Qt::AlignVCenter);
    col->addLayout(filaNube);

    col->addWidget(new Divisor(this));
    col->addWidget(new Texto(QStringLiteral("Proyectos de entrenamiento"), lexend(13, QFont::DemiBold), tintaSecundaria(), false,
                             this));

    auto* caja = new QWidget(this);
    filas_ = new QVBoxLayout(caja);
    filas_->setContentsMargins(0, 0, 0, 0);
    filas_->setSpacing(kEspacio);
    caja->setFixedWidth(kAncho - 2 * kRelleno);
    col->addWidget(caja);

    auto* agregar = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::normal, false, false, false, 1.0},
                                   EtiquetaBoton{QStringLiteral("folder"), QStringLiteral("Agregar proyecto"), 18}, this);
    agregar->setObjectName(QStringLiteral("agregar"));
    connect(agregar, &BotonBase::pulsado, this, &Ajustes::agregar);
    col->addWidget(agregar, 0, Qt::AlignLeft);

    // The "Abierto" chip follows the open project live.
    connect(&Preferencias::compartidas(), &Preferencias::cambio, this, [this](const QString& clave) {
        if (clave == kProyectoActual)
            reconstruir();
    });
    repintarConTema(this);
    reconstruir();
}

// Matches the exact text of the path as listed, and gives nullptr for a folder without a row.
QWidget* Ajustes::fila(const QString& ruta) const
{
    for (QWidget* w : findChildren<QWidget*>(QStringLiteral("fila")))
        if (w->property("ruta").toString() == ruta)
            return w;
    return nullptr;
}

void Ajustes::reconstruir()
{
    // Rows are deleted later, not at once: the click that removes a folder comes from a button
    // inside its row, which must survive until its signal has returned. takeAt() gives up the
    // layout item, so that one is deleted here.
    while (QLayoutItem* item = filas_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const QString abierto = proyectoActual();
    for (const QString& ruta : std::as_const(carpetas_)) {
        auto* fila = new QWidget;
        fila->setObjectName(QStringLiteral("fila"));
        fila->setProperty("ruta", ruta);
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        auto* v = new QVBoxLayout;
        v->setSpacing(2);
        QString carpeta = ruta;
        // The slash makes the URL name a directory: "/a/b" becomes "/a/b/". Only this copy
        // changes; the row's property, the comparison and the removal all use the path as stored.
        if (!carpeta.endsWith(u'/'))
            carpeta += u'/';
        const Proyecto proyecto{QUrl::fromLocalFile(carpeta)};
        v->addWidget(new Texto(proyecto.nombre, lexend(14, QFont::DemiBold), tintaPrincipal(), false, fila));
        v->addWidget(new Ruta(ruta, fila));
        h->addLayout(v, 1);
        // The paths are compared as text. The open project gets the chip in place of a remove
        // button, which is how this view keeps it from being forgotten.
        if (ruta == abierto) {
            h->addWidget(new Chip(QStringLiteral("Abierto"), false, fila));
        } else {
            auto* botonQuitar = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, true, false, false, 1.0},
                                          EtiquetaBoton{QStringLiteral("close"), std::nullopt, 20}, fila);
            botonQuitar->setObjectName(QStringLiteral("quitar"));
            botonQuitar->setToolTip(QStringLiteral("Quitar"));
            botonQuitar->setAccessibleName(QStringLiteral("Quitar"));
            // The path is captured by value because the loop variable refers into carpetas_, which
            // quitar() replaces while it runs.
            connect(botonQuitar, &BotonBase::pulsado, this, [this, ruta] { quitar(ruta); });
            h->addWidget(botonQuitar);
        }
        filas_->addWidget(fila);
    }
    adjustSize();
}

void Ajustes::quitar(const QString& ruta)
{
    Proyecto::olvidarCarpeta(ruta);
    // Read back from the store instead of edited in place, so the rows show what was really kept.
    carpetas_ = Proyecto::leerCarpetas();
    reconstruir();
}

void Ajustes::agregar()
{
    // An empty picker counts as a cancelled one; either way the store and the rows stay as they
    // were.
    const auto carpeta = elegirCarpeta ? elegirCarpeta(this) : std::nullopt;
    if (!carpeta)
        return;
    Proyecto::recordarCarpeta(*carpeta);
    carpetas_ = Proyecto::leerCarpetas();
    reconstruir();
}

void Ajustes::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fondoVentana().actual());
}
