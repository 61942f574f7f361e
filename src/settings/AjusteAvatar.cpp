#include "settings/AjusteAvatar.h"

#include "design/AvatarTavro.h"
#include "design/BotonTavro.h"
#include "platform/ProximaSenal.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/WebTipada.h"
#include "settings/DatosCuenta.h"
#include "settings/EstiloFila.h"
#include "settings/base/IcoTactil.h"
#include "settings/base/MensajeCambio.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {

constexpr int kColumnas = 3;
constexpr int kEspacio = 14;
constexpr qreal kAvatar = 84;
constexpr int kAltoCelda = 116;
constexpr qreal kMarca = 28;
constexpr int kMargenMarca = 10;

// One cell's label: the shape centred in the cell's width, 116 high, the check over its top-right
// corner when it is the account's.
class CeldaForma final : public QWidget {
public:
    CeldaForma(const QString& id, QWidget* padre = nullptr) : QWidget(padre)
    {
        setFixedHeight(kAltoCelda);
        setMinimumWidth(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        avatar_ = new AvatarTavro(id, kAvatar, this);
        avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
        marca_ = new IcoTactil(QStringLiteral("checkmark"), false, kMarca, this);
        marca_->setAttribute(Qt::WA_TransparentForMouseEvents);
        marca_->hide();
    }
    QWidget* marca() const { return marca_; }
    // The key around the cell takes its height from here.
    QSize sizeHint() const override { return QSize(static_cast<int>(kAvatar), kAltoCelda); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int a = static_cast<int>(kAvatar);
        avatar_->setGeometry((width() - a) / 2, (height() - a) / 2, a, a);
        const int m = static_cast<int>(kMarca);
        marca_->setGeometry(width() - kMargenMarca - m, kMargenMarca, m, m);
    }

private:
    AvatarTavro* avatar_;
    IcoTactil* marca_;
};

// One tap's send; the next tap's send waits for its end, so the service takes the taps in order.
class TurnoAvatar final : public QObject {
    Q_OBJECT
public:
    bool enviado = false;
    std::optional<QString> falla;
signals:
    void terminado();
};

} // namespace

// What the sends of one screen share; it outlives the screen with the sends still on their way.
struct AjusteAvatar::Fila {
    quint64 toques = 0;
    std::shared_ptr<TurnoAvatar> ultimo;
};

namespace {

// Only the last tap counts: an earlier one still waiting is not sent, the reply of an earlier one
// that was sent does not move the mark, and every tap ends with the last one's outcome, so
// nothing says "changed" while the last shape is still on its way.
QCoro::Task<> enviarAvatar(QPointer<DatosCuenta> datos, QJsonObject cuerpo, std::shared_ptr<AjusteAvatar::Fila> fila,
                           quint64 toque, std::shared_ptr<TurnoAvatar> anterior, std::shared_ptr<TurnoAvatar> turno)
{
    if (anterior && !anterior->enviado) {
        auto espera = proximaSenal(anterior.get(), &TurnoAvatar::terminado);
        co_await espera;
    }
    if (fila->toques == toque) {
        try {
            auto pedido =
                API::pedirWebDecodificado<CuentaWeb>(QStringLiteral("/api/account"), QStringLiteral("PATCH"), cuerpo);
            const CuentaWeb cuenta = co_await std::move(pedido);
            if (datos && fila->toques == toque)
                datos->setCuenta(cuenta);
        } catch (...) {
            turno->falla = API::describir(std::current_exception());
        }
    }
    turno->enviado = true;
    emit turno->terminado();
    std::shared_ptr<TurnoAvatar> ultimo = turno;
    while (fila->ultimo != ultimo || !ultimo->enviado) {
        ultimo = fila->ultimo;
        if (!ultimo->enviado) {
            auto espera = proximaSenal(ultimo.get(), &TurnoAvatar::terminado);
            co_await espera;
        }
    }
    if (ultimo->falla)
        throw API::Falla(*ultimo->falla);
}

} // namespace

AjusteAvatar::AjusteAvatar(DatosCuenta* datos, std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Tu avatar"), QStringLiteral("Una de las formas de Tavro. Cámbiala cuando quieras."),
                     std::move(volver), padre),
      datos_(datos), cambio_(new Cambio(this)), fila_(std::make_shared<Fila>())
{
    auto* rejilla = new QWidget(this);
    auto* grid = new QGridLayout(rejilla);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kEspacio);
    grid->setVerticalSpacing(kEspacio);
    for (int n = 1; n <= numeroFormas; ++n) {
        const QString id = idForma(n);
        auto* etiqueta = new CeldaForma(id);
        auto* celda = new EstiloFila(etiqueta, false, rejilla);
        celda->setAccessibleName(QStringLiteral("Forma %1").arg(n));
        connect(celda, &BotonBase::pulsado, this, [this, id] { QCoro::connect(cambiarAvatar(id), this, [](bool) {}); });
        grid->addWidget(celda, (n - 1) / kColumnas, (n - 1) % kColumnas);
        celdas_.append(celda);
        marcas_.append(etiqueta->marca());
    }
    for (int c = 0; c < kColumnas; ++c)
        grid->setColumnStretch(c, 1);
    agregar(rejilla);

    azar_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::normal, false, false, false, 1.0},
                           EtiquetaBoton{QStringLiteral("sparkles"), QStringLiteral("Al azar"), 18}, this);
    connect(azar_, &BotonBase::pulsado, this, [this] {
        QCoro::connect(cambiarAvatar(formaAlAzar(*QRandomGenerator::global())), this, [](bool) {});
    });
    auto* filaAzar = new QHBoxLayout;
    filaAzar->setContentsMargins(0, 0, 0, 0);
    filaAzar->addWidget(azar_);
    filaAzar->addStretch(1);
    cuerpo()->addLayout(filaAzar);
    agregar(new MensajeCambio(cambio_, this));

    if (datos_)
        connect(datos_, &DatosCuenta::cuentaCambio, this, &AjusteAvatar::seguirCuenta);
    connect(cambio_, &Cambio::cambio, this, &AjusteAvatar::seguirCambio);
    seguirCuenta();
    seguirCambio();
}

QString AjusteAvatar::formaAlAzar(QRandomGenerator& generador)
{
    return idForma(static_cast<int>(generador.bounded(numeroFormas)) + 1);
}

bool AjusteAvatar::marcada(int numero) const
{
    const EstiloFila* c = celda(numero);
    return c && c->marcada();
}

QCoro::Task<bool> AjusteAvatar::cambiarAvatar(QString id)
{
    // The work holds only what outlives the screen: the sheet's account data and the shape.
    const QJsonObject cuerpo{{QStringLiteral("avatar"), id}};
    const quint64 toque = ++fila_->toques;
    std::shared_ptr<TurnoAvatar> anterior = fila_->ultimo;
    // Let go from the event loop: its last waiter may still be inside its signal.
    std::shared_ptr<TurnoAvatar> turno(new TurnoAvatar, [](TurnoAvatar* t) { t->deleteLater(); });
    fila_->ultimo = turno;
    return cambio_->realizar(QStringLiteral("Avatar cambiado."), [datos = datos_, cuerpo, fila = fila_, toque, anterior, turno] {
        return enviarAvatar(datos, cuerpo, fila, toque, anterior, turno);
    });
}

void AjusteAvatar::seguirCuenta()
{
    const std::optional<QString> actual = datos_ && datos_->cuenta() ? datos_->cuenta()->avatar : std::nullopt;
    for (int n = 1; n <= numeroFormas; ++n) {
        const bool es = actual == idForma(n);
        celdas_.at(n - 1)->setMarcada(es);
        marcas_.at(n - 1)->setVisible(es);
        celdas_.at(n - 1)->setAccessibleDescription(es ? QStringLiteral("Seleccionada") : QString());
    }
}

void AjusteAvatar::seguirCambio()
{
    azar_->setEnabled(!cambio_->ocupado());
}

#include "AjusteAvatar.moc"
