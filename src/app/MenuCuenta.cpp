#include "app/MenuCuenta.h"

#include "app/EntornoApp.h"
#include "design/AvatarTavro.h"
#include "design/BotonTavro.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "design/Velo.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal kOpacidadSinUsuario = 0.5;
constexpr int kAnchoHoja = 480;
constexpr int kRellenoHoja = 24;

// Until the account settings exist: the sheet offers their place shortcuts and a close button.
class HojaCuenta final : public QDialog {
public:
    HojaCuenta(const QList<MenuCuenta::Lugar>& lugares, std::function<void()> cerrar, QWidget* padre)
        : QDialog(padre), cerrar_(std::move(cerrar))
    {
        setWindowTitle(QStringLiteral("Ajustes"));
        setWindowModality(Qt::WindowModal);
        setFixedWidth(kAnchoHoja);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(kRellenoHoja, kRellenoHoja, kRellenoHoja, kRellenoHoja);
        col->setSpacing(12);
        auto* titulo = new Titulo(this);
        col->addWidget(titulo);
        for (const auto& l : lugares) {
            auto* b = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::normal, false, false, true, 1.0},
                                     EtiquetaBoton{l.icono, l.nombre, 18}, this);
            b->setToolTip(l.detalle);
            connect(b, &BotonBase::pulsado, this, [this, ir = l.ir] {
                if (ir)
                    ir();
                cerrar_();
            });
            col->addWidget(b);
        }
        auto* cerrarBoton = new BotonTavro({BotonTavro::Tipo::texto, BotonTavro::Tamano::normal, false, false, false, 1.0},
                                           EtiquetaBoton{QStringLiteral("close"), QStringLiteral("Cerrar"), 18}, this);
        connect(cerrarBoton, &BotonBase::pulsado, this, [this] { cerrar_(); });
        col->addWidget(cerrarBoton, 0, Qt::AlignRight);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), fondoVentana().actual());
    }
    void reject() override { cerrar_(); }

private:
    class Titulo final : public QWidget {
    public:
        explicit Titulo(QWidget* padre) : QWidget(padre) { setFixedHeight(40); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::TextAntialiasing);
            const QFont f = lexend(22, QFont::DemiBold);
            dibujarTexto(p, QPointF(0, QFontMetricsF(f).ascent() + 4), QStringLiteral("Ajustes"), f,
                         tintaPrincipal().actual());
        }
    };
    std::function<void()> cerrar_;
};

} // namespace

MenuCuenta::MenuCuenta(qreal tamano, QWidget* padre) : QWidget(padre), tamano_(tamano)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(QStringLiteral("Ajustes"));
    avatar_ = new AvatarTavro(std::nullopt, tamano_, this);
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    velo_ = new Velo(avatar_);
    avatar_->setGeometry(0, 0, qCeil(tamano_), qCeil(tamano_));
    repintarConTema(this);
    actualizar();
}

QSize MenuCuenta::sizeHint() const
{
    const int lado = qCeil(tamano_);
    return QSize(lado, lado);
}

void MenuCuenta::ponerEntorno(EntornoApp* entorno)
{
    if (entorno_ == entorno)
        return;
    if (entorno_)
        entorno_->disconnect(this);
    entorno_ = entorno;
    if (entorno_)
        connect(entorno_, &EntornoApp::cambio, this, &MenuCuenta::actualizar);
    actualizar();
}

void MenuCuenta::actualizar()
{
    const auto u = entorno_ ? entorno_->usuario() : std::nullopt;
    setAccessibleName(u ? QStringLiteral("Ajustes de ") + u->nombre : QStringLiteral("Ajustes"));
    avatar_->setId(u ? u->avatar : std::nullopt);
    velo_->ponerOpacidad(u ? 1.0 : kOpacidadSinUsuario);
    update();
}

bool MenuCuenta::enCirculo(const QPointF& p) const
{
    return QLineF(QRectF(rect()).center(), p).length() <= tamano_ / 2;
}

void MenuCuenta::abrir()
{
    if (hoja_)
        return;
    QPointer<MenuCuenta> yo(this);
    auto* hoja = new HojaCuenta(lugares_, [yo] {
        if (yo)
            yo->cerrar();
    }, window());
    hoja->setAttribute(Qt::WA_DeleteOnClose);
    hoja_ = hoja;
    hoja->open();
}

void MenuCuenta::cerrar()
{
    if (hoja_)
        hoja_->close();
    hoja_ = nullptr;
}

void MenuCuenta::mousePressEvent(QMouseEvent* e)
{
    apretado_ = e->button() == Qt::LeftButton && enCirculo(e->position());
    update();
}

void MenuCuenta::mouseReleaseEvent(QMouseEvent* e)
{
    const bool pulsado = apretado_ && enCirculo(e->position());
    apretado_ = false;
    update();
    if (pulsado)
        abrir();
}

void MenuCuenta::paintEvent(QPaintEvent*)
{
    // The avatar draws itself; a press darkens the circle a little.
    if (!apretado_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(veloTinta().actual());
    p.drawEllipse(QRectF((width() - tamano_) / 2, (height() - tamano_) / 2, tamano_, tamano_));
}
