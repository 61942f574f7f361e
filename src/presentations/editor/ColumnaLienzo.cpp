#include "presentations/editor/ColumnaLienzo.h"

#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/document/Rotulos.h"
#include "design/Rotulo.h"
#include "presentations/slides/Escenario.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kProporcion = 16.0 / 9.0;
constexpr int kMargenAviso = 12;

// The stage's rounded border, over the stage; it also takes the clicks that replay the slide.
class BordeLienzo : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The corners outside the rounded stage take the window's background: smooth edges
        // where a widget mask would leave steps.
        QPainterPath fuera;
        fuera.addRect(QRectF(rect()));
        QPainterPath dentro;
        dentro.addRoundedRect(QRectF(rect()), ColumnaLienzo::radio, ColumnaLienzo::radio);
        p.fillPath(fuera.subtracted(dentro), fondoVentana().actual());
        p.setPen(QPen(bordeCampo().actual(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ColumnaLienzo::radio - 0.5, ColumnaLienzo::radio - 0.5);
    }
};

BotonTavro* botonIcono(const QString& icono, qreal tamano, BotonTavro::Tipo tipo, BotonTavro::Tamano t, const QString& ayuda,
                       QWidget* padre)
{
    auto* b = new BotonTavro({tipo, t, true, false, false, 1}, EtiquetaBoton{icono, std::nullopt, tamano}, padre);
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    return b;
}

} // namespace

ColumnaLienzo::ColumnaLienzo(ObraEditable* obra, QWidget* padre) : QWidget(padre), obra_(obra)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(10);

    lienzo_ = new QWidget(this);
    lienzo_->setAttribute(Qt::WA_TranslucentBackground);
    lienzo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lienzo_->installEventFilter(this);
    borde_ = new BordeLienzo(lienzo_);
    borde_->setToolTip(QStringLiteral("Clic para ver su animación"));
    borde_->setCursor(Qt::PointingHandCursor);
    borde_->installEventFilter(this);
    aviso_ = new Aviso(QString(), Aviso::Tipo::aviso, QStringLiteral("alert-circle"), lienzo_);
    aviso_->hide();
    columna->addWidget(lienzo_, 1);

    fila_ = new QWidget(this);
    fila_->setAttribute(Qt::WA_TranslucentBackground);
    auto* fila = new QHBoxLayout(fila_);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);

    auto* info = new QWidget(fila_);
    auto* filaInfo = new QHBoxLayout(info);
    filaInfo->setContentsMargins(0, 0, 0, 0);
    filaInfo->setSpacing(8);
    iconoTipo_ = new Ion(iconoDestellos, 16, azulMarca(), info);
    info_ = new Rotulo(QString(), lexend(14, QFont::DemiBold), tintaSecundaria(), info);
    filaInfo->addWidget(iconoTipo_);
    filaInfo->addWidget(info_);
    filaInfo->addStretch(1);
    fila->addWidget(info, 1);

    auto* navegar = new QHBoxLayout;
    navegar->setSpacing(8);
    using T = BotonTavro::Tipo;
    using Tm = BotonTavro::Tamano;
    anterior_ = botonIcono(QStringLiteral("chevron-back"), 18, T::tonal, Tm::chico, QStringLiteral("Anterior"), fila_);
    ver_ = botonIcono(QStringLiteral("play"), 22, T::primario, Tm::normal, QStringLiteral("Ver su animación"), fila_);
    ver_->setAccessibleName(QString());
    siguiente_ = botonIcono(QStringLiteral("chevron-forward"), 18, T::tonal, Tm::chico, QStringLiteral("Siguiente"), fila_);
    navegar->addWidget(anterior_);
    navegar->addWidget(ver_);
    navegar->addWidget(siguiente_);
    fila->addLayout(navegar);

    auto* menu = new QHBoxLayout;
    menu->setSpacing(8);
    menu->addStretch(1);
    subir_ = botonIcono(QStringLiteral("arrow-up"), 18, T::tonal, Tm::chico, QStringLiteral("Subir"), fila_);
    bajar_ = botonIcono(QStringLiteral("arrow-down"), 18, T::tonal, Tm::chico, QStringLiteral("Bajar"), fila_);
    duplicar_ = botonIcono(QStringLiteral("duplicate"), 18, T::tonal, Tm::chico, QStringLiteral("Duplicar diapositiva"), fila_);
    borrar_ = botonIcono(QStringLiteral("trash"), 18, T::tonal, Tm::chico, QStringLiteral("Borrar diapositiva"), fila_);
    for (BotonTavro* b : {subir_, bajar_, duplicar_, borrar_})
        menu->addWidget(b);
    fila->addLayout(menu, 1);
    columna->addWidget(fila_);

    connect(anterior_, &BotonTavro::pulsado, this, &ColumnaLienzo::irAnterior);
    connect(siguiente_, &BotonTavro::pulsado, this, &ColumnaLienzo::irSiguiente);
    connect(ver_, &BotonTavro::pulsado, this, &ColumnaLienzo::repetirAnimacion);
    connect(subir_, &BotonTavro::pulsado, this, &ColumnaLienzo::subirDiapositiva);
    connect(bajar_, &BotonTavro::pulsado, this, &ColumnaLienzo::bajarDiapositiva);
    connect(duplicar_, &BotonTavro::pulsado, this, [this] {
        if (obra_)
            obra_->duplicarDiapositivaElegida();
    });
    connect(borrar_, &BotonTavro::pulsado, this, [this] {
        if (obra_)
            obra_->borrarDiapositivaElegida();
    });
    if (obra_) {
        connect(obra_, &ObraEditable::cambio, this, &ColumnaLienzo::seguir);
        connect(obra_, &ObraEditable::paqueteCambio, this, [this] {
            paquete_.reset();
            ponerEscenario();
        });
    }
    repintarConTema(this);
    seguir();
}

int ColumnaLienzo::indiceMostrado() const
{
    if (!obra_)
        return 0;
    const int n = int(obra_->listarDiapositivas().size());
    return std::min(obra_->seleccion(), std::max(n - 1, 0));
}

int ColumnaLienzo::indiceEscenario() const
{
    if (!obra_)
        return 0;
    const int m = int(obra_->paquete().show.diapositivas.size());
    return std::min(indiceMostrado(), std::max(m - 1, 0));
}

QString ColumnaLienzo::textoInfo() const
{
    if (!obra_)
        return {};
    const Valor tipo = obra_->leerDiapositivaElegida().value(QStringLiteral("tipo"));
    const QString clave = tipo.esTexto() ? tipo.texto() : QStringLiteral("portada");
    return nombrarTipo(clave) + QStringLiteral(" · ") + QString::number(indiceMostrado() + 1) + QStringLiteral(" / ")
           + QString::number(obra_->listarDiapositivas().size());
}

void ColumnaLienzo::irAnterior()
{
    if (obra_)
        obra_->ponerSeleccion(std::max(indiceMostrado() - 1, 0));
}

void ColumnaLienzo::irSiguiente()
{
    if (!obra_)
        return;
    const int n = int(obra_->listarDiapositivas().size());
    obra_->ponerSeleccion(std::max(std::min(indiceMostrado() + 1, n - 1), 0));
}

void ColumnaLienzo::repetirAnimacion()
{
    if (obra_)
        obra_->ponerRepeticion(obra_->repeticion() + 1);
}

void ColumnaLienzo::subirDiapositiva()
{
    if (obra_)
        obra_->moverDiapositiva(indiceMostrado(), indiceMostrado() - 1);
}

void ColumnaLienzo::bajarDiapositiva()
{
    if (obra_)
        obra_->moverDiapositiva(indiceMostrado(), indiceMostrado() + 1);
}

void ColumnaLienzo::seguir()
{
    if (!obra_)
        return;
    const int n = int(obra_->listarDiapositivas().size());
    const int i = indiceMostrado();
    const int seleccion = obra_->seleccion();
    anterior_->setEnabled(i != 0);
    siguiente_->setEnabled(i < n - 1);
    subir_->setEnabled(i >= 2);
    bajar_->setEnabled(!(seleccion == 0 || i + 1 == n));
    duplicar_->setEnabled(i != 0);
    borrar_->setEnabled(!(seleccion == 0 || n < 3));

    const Valor tipo = obra_->leerDiapositivaElegida().value(QStringLiteral("tipo"));
    static_cast<Ion*>(iconoTipo_)->setNombre(buscarIconoDeTipo(tipo.esTexto() ? tipo.texto() : QStringLiteral("portada")));
    info_->setTexto(textoInfo());

    const bool conAviso = obra_->aviso().has_value();
    if (conAviso)
        aviso_->setTexto(*obra_->aviso());
    aviso_->setVisible(conAviso);
    ponerEscenario();
}

void ColumnaLienzo::ponerEscenario()
{
    if (!obra_)
        return;
    const auto& diapositivas = obra_->paquete().show.diapositivas;
    if (diapositivas.isEmpty()) {
        delete escenario_;
        escenario_ = nullptr;
        identidad_.clear();
        borde_->hide();
        return;
    }
    const int k = indiceEscenario();
    const QString identidad = QString::number(k) + QLatin1Char('-') + QString::number(obra_->repeticion());
    const bool nuevo = identidad != identidad_ || !escenario_;
    if (nuevo) {
        // A new identity is a new stage: it plays its entrance from the start (or stands still).
        delete escenario_;
        escenario_ = new Diapositivas::Escenario(lienzo_);
        escenario_->setAttribute(Qt::WA_TransparentForMouseEvents);
        identidad_ = identidad;
    }
    // A copy of the checked package is made once per check, not on every change of the document.
    const bool otroPaquete = !paquete_;
    if (otroPaquete)
        paquete_ = std::make_shared<const Paquete>(obra_->paquete());
    if (nuevo || otroPaquete)
        escenario_->mostrar(paquete_, k, diapositivas.at(k).contarPasos(), true, obra_->repeticion() == 0);
    if (nuevo) {
        escenario_->show();
        colocarLienzo();
    }
    borde_->show();
}

void ColumnaLienzo::colocarLienzo()
{
    const QRectF espacio = lienzo_->rect();
    QSizeF lado(espacio.width(), espacio.width() / kProporcion);
    if (lado.height() > espacio.height())
        lado = QSizeF(espacio.height() * kProporcion, espacio.height());
    const QRect marco = QRectF(espacio.center().x() - lado.width() / 2, espacio.center().y() - lado.height() / 2, lado.width(),
                               lado.height())
                            .toAlignedRect()
                            .intersected(lienzo_->rect());
    if (escenario_) {
        escenario_->setGeometry(marco);
        escenario_->lower();
    }
    borde_->setGeometry(marco);
    borde_->raise();
    const int anchoAviso = std::max(0, marco.width() - 2 * kMargenAviso);
    const int altoAviso = aviso_->heightForWidth(anchoAviso);
    aviso_->setGeometry(marco.left() + kMargenAviso, marco.bottom() - kMargenAviso - altoAviso, anchoAviso, altoAviso);
    aviso_->raise();
}

bool ColumnaLienzo::eventFilter(QObject* o, QEvent* e)
{
    if (o == lienzo_ && e->type() == QEvent::Resize)
        colocarLienzo();
    if (o == borde_ && e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton && borde_->rect().contains(m->position().toPoint()))
            repetirAnimacion();
        return true;
    }
    if (o == borde_ && e->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(o, e);
}
