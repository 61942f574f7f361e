/*
 * Shows whether support is on for the account, above a fixed list of what it includes. The
 * constructor builds the widgets once with empty state texts, and seguir() fills them in, first at
 * the end of construction and then at each cuentaCambio signal. The dot, the label and the
 * explanation all derive from the same copy of the account, so they cannot disagree. Nothing here
 * loads or changes the account.
 */
#include "settings/AjusteSoporte.h"

#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/Fechas.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal kPunto = 12;
constexpr int kEspacio = 12;
constexpr int kEspacioTextos = 2;
constexpr qreal kIcono = 20;

struct Incluye {
    const char* ico;
    const char* titulo;
    const char* texto;
};

// Icon names are plain ASCII and read as Latin-1 below; titles and texts have accents and are read
// as UTF-8. A new entry needs no other change, as the constructor walks the whole table.
const Incluye kIncluye[] = {
    {"chatbubbles", "Línea directa", "Hablas con el equipo de Tavro, sin formularios ni colas generales."},
    {"person", "Una persona a cargo", "Alguien del equipo conoce tu cuenta y responde por ella."},
    {"time", "Tiempos de respuesta acordados", "Los tiempos quedan por escrito."},
    {"alert-circle", "Incidentes con prioridad", "Si algo falla, tu caso pasa primero."},
};

// The state dot: green when on, the tertiary text colour when off.
class Punto final : public QWidget {
public:
    explicit Punto(QWidget* padre) : QWidget(padre)
    {
        setFixedSize(static_cast<int>(kPunto), static_cast<int>(kPunto));
        repintarConTema(this);
    }
    void setEncendido(bool encendido)
    {
        // The state is only stored here; the colour is picked in paintEvent(), from the theme's
        // value at that moment.
        encendido_ = encendido;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(encendido_ ? verdeExito().actual() : tintaTerciaria().actual());
        p.drawEllipse(QRectF(0, 0, kPunto, kPunto));
    }

private:
    bool encendido_ = false;
};

} // namespace

QString AjusteSoporte::estado(const std::optional<CuentaWeb>& cuenta)
{
    return estaEncendido(cuenta) ? QStringLiteral("Encendido") : QStringLiteral("Apagado");
}

QString AjusteSoporte::explicacion(const std::optional<CuentaWeb>& cuenta)
{
    // An account that is on is surely present, so the branch may read cuenta without another test.
    // No account and an account without support get the same text.
    if (estaEncendido(cuenta))
        return QStringLiteral("Encendido desde el %1.").arg(formatearFecha(cuenta->soporteDesde));
    return QStringLiteral("Solo el equipo de Tavro puede habilitarlo. Si tu organización lo necesita, escríbenos.");
}

AjusteSoporte::AjusteSoporte(DatosCuenta* datos, std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Tavro Support"),
                     QStringLiteral("Soporte enterprise: una línea directa entre tu equipo y el equipo de Tavro."),
                     std::move(volver), padre),
      datos_(datos)
{
    auto* tarjetaEstado = new TarjetaAjuste(QStringLiteral("Estado"), this);
    auto* fila = new QWidget(tarjetaEstado);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(kEspacio);
    auto* punto = new Punto(fila);
    // Kept as a plain QWidget pointer, since Punto is known only inside this source file; seguir()
    // casts it back.
    punto_ = punto;
    h->addWidget(punto, 0, Qt::AlignVCenter);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(kEspacioTextos);
    estado_ = new TextoAjuste(QString(), lexend(16, QFont::DemiBold), tintaPrincipal(), fila);
    explicacion_ = new TextoAjuste(QString(), lexend(13), tintaSecundaria(), fila);
    textos->addWidget(estado_);
    textos->addWidget(explicacion_);
    h->addLayout(textos, 1);
    tarjetaEstado->agregar(fila);
    agregar(tarjetaEstado);

    auto* incluye = new TarjetaAjuste(QStringLiteral("Qué incluye"), this);
    for (const Incluye& i : kIncluye) {
        auto* item = new QWidget(incluye);
        auto* hi = new QHBoxLayout(item);
        hi->setContentsMargins(0, 0, 0, 0);
        hi->setSpacing(kEspacio);
        hi->addWidget(new Ion(QString::fromLatin1(i.ico), kIcono, azulMarca(), item), 0, Qt::AlignTop);
        auto* col = new QVBoxLayout;
        col->setSpacing(kEspacioTextos);
        col->addWidget(new TextoAjuste(QString::fromUtf8(i.titulo), lexend(15, QFont::DemiBold), tintaPrincipal(), item));
        col->addWidget(new TextoAjuste(QString::fromUtf8(i.texto), lexend(13), tintaSecundaria(), item));
        hi->addLayout(col, 1);
        incluye->agregar(item);
    }
    agregar(incluye);

    // Without account data there is nothing to follow, and the screen stays at "Apagado".
    if (datos_)
        connect(datos_, &DatosCuenta::cuentaCambio, this, &AjusteSoporte::seguir);
    // The signal reports only later changes, so an account that is already loaded must be read
    // once here. It has to come after the dot and both texts exist, because seguir() writes to
    // them.
    seguir();
}

QString AjusteSoporte::textoEstado() const
{
    return estado_->texto();
}

QString AjusteSoporte::textoExplicacion() const
{
    return explicacion_->texto();
}

void AjusteSoporte::seguir()
{
    // datos_ turns null by itself if the account data is destroyed first; that then reads as no
    // account, so support shows as off.
    const std::optional<CuentaWeb> cuenta = datos_ ? datos_->cuenta() : std::nullopt;
    encendido_ = estaEncendido(cuenta);
    // The cast is valid because the constructor assigns nothing but a Punto to punto_.
    static_cast<Punto*>(punto_)->setEncendido(encendido_);
    estado_->setTexto(estado(cuenta));
    explicacion_->setTexto(explicacion(cuenta));
}
