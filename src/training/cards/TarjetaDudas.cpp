/*
 * Shows the pending doubts as a card and keeps it in step with the service. `dudas_` holds the
 * last read, and `mostrar` sets the widgets from it; a change of the switch goes to the service
 * first and reaches the screen through a new read. Reads and changes run as coroutines that the
 * card does not wait for, so after a suspension they check that the card still exists and, for a
 * read, that no newer one has begun.
 */
#include "training/cards/TarjetaDudas.h"

#include "design/BotonTavro.h"
#include "design/Chip.h"
#include "design/ColorDinamico.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/MarcaModelo.h"
#include "design/Tokens.h"
#include "service/API.h"
#include "settings/base/FilaInterruptor.h"
#include "settings/base/TextoAjuste.h"
#include "training/cards/VistaDudas.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kRelleno = 18;
constexpr int kEntre = 12;
constexpr qreal kRadio = 26;

QJsonObject cuerpoGuardar(bool valor)
{
    return QJsonObject{{QStringLiteral("guardar"), valor}};
}
} // namespace

TarjetaDudas::TarjetaDudas(bool compacto, int recarga, QWidget* padre) : QWidget(padre), compacto_(compacto), recarga_(recarga)
{
    repintarConTema(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(kRelleno, kRelleno, kRelleno, kRelleno);
    col->setSpacing(kEntre);

    auto* cabeza = new QHBoxLayout;
    cabeza->setSpacing(8);
    cabeza->addWidget(new Ion(iconoModelo(), 16, azulMarca(), this), 0, Qt::AlignVCenter);
    auto* titulo = new TextoAjuste(QStringLiteral("Dudas de Tavro"), lexend(16, QFont::Bold), tintaPrincipal(), this);
    titulo->setLineas(1);
    cabeza->addWidget(titulo, 0, Qt::AlignVCenter);
    cabeza->addStretch(1);
    chip_ = new Chip(QString(), false, this);
    cabeza->addWidget(chip_, 0, Qt::AlignVCenter);
    col->addLayout(cabeza);

    texto_ = new TextoAjuste(QString(), lexend(13), tintaSecundaria(), this);
    col->addWidget(texto_);

    responder_ = new BotonTavro({BotonTavro::Tipo::primario, BotonTavro::Tamano::chico, false, false, false, 1.0},
                                EtiquetaBoton{QStringLiteral("chatbubbles"), QStringLiteral("Responder"), 18}, this);
    connect(responder_, &BotonBase::pulsado, this, &TarjetaDudas::abrirHoja);
    col->addWidget(responder_, 0, Qt::AlignLeft);

    interruptor_ = new FilaInterruptor(QStringLiteral("Guardar las dudas de mis apps"), std::nullopt, true, this);
    connect(interruptor_, &FilaInterruptor::cambiado, this, [this](bool v) {
        // The switch shows what the service keeps: back to the value read until the next read.
        interruptor_->setActivo(dudas_ ? dudas_->guardar : true);
        // The task carries on by itself; the callback is empty because the read at its end updates
        // the card.
        QCoro::connect(cambiarGuardar(v), this, [] {});
    });
    col->addWidget(interruptor_);
    // Comes last because it uses the widgets made above. With nothing read yet, it hides the chip,
    // the button and the switch.
    mostrar();
}

QString TarjetaDudas::descripcion() const
{
    return DudasWeb::descripcion(dudas_);
}

void TarjetaDudas::mostrar()
{
    texto_->setTexto(descripcion());
    const bool hay = dudas_.has_value();
    // With 3 waiting, the chip says "3" and the button shows; with 0 both hide but the switch
    // stays. Without a read there is no kept value to show, so the switch hides too.
    const bool pendientes = hay && dudas_->pendientes >= 1;
    chip_->setTexto(pendientes ? QString::number(dudas_->pendientes) : QString());
    chip_->setVisible(pendientes);
    responder_->setVisible(pendientes);
    interruptor_->setVisible(hay);
    if (hay)
        interruptor_->setActivo(dudas_->guardar);
    // Showing or hiding rows changes the height the card asks for, so the parent layout is told.
    updateGeometry();
}

void TarjetaDudas::setRecarga(int recarga)
{
    // Repeating the same value costs no read. `leida_` is left alone, so a card not yet shown
    // still reads on its first showing.
    if (recarga == recarga_)
        return;
    recarga_ = recarga;
    QCoro::connect(leer(), this, [] {});
}

void TarjetaDudas::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (leida_)
        return;
    // Set before the answer arrives: showing the card again does not start another read, even if
    // this one fails.
    leida_ = true;
    QCoro::connect(leer(), this, [] {});
}

QCoro::Task<> TarjetaDudas::leer()
{
    // The card can be destroyed while the coroutine is suspended; the pointer then turns null.
    QPointer<TarjetaDudas> yo(this);
    // Only the last read asked is shown: the first one may answer after a switch and its read.
    const quint64 lectura = ++lecturas_;
    std::optional<DudasWeb> leido;
    try {
        leido = co_await DudasWeb::cargar();
    } catch (...) {
        // A failure also clears what an earlier read had shown.
        leido.reset();
    }
    // If read 2 starts while read 1 is pending, `lecturas_` is 2 when read 1 answers, so read 1
    // ends without touching the card or emitting `leidas`. `yo` is tested first because the
    // counter lives in the card.
    if (!yo || lectura != yo->lecturas_)
        co_return;
    dudas_ = leido;
    mostrar();
    // Emitted last, so listeners find the data and the widgets already updated.
    emit this->leidas();
}

QCoro::Task<> TarjetaDudas::cambiarGuardar(bool valor)
{
    QPointer<TarjetaDudas> yo(this);
    try {
        co_await API::pedirWeb(QStringLiteral("/api/doubts"), QStringLiteral("PATCH"), cuerpoGuardar(valor));
    } catch (...) {
        // Not reported: the read that follows shows what the service kept.
    }
    if (!yo)
        co_return;
    // Reached after success and failure alike. It stands outside the handler because co_await is
    // not allowed inside a catch block.
    co_await leer();
}

void TarjetaDudas::abrirHoja()
{
    // One sheet at a time: a call while one is open does nothing.
    if (hoja_)
        return;
    auto* hoja = new VistaDudas(dudas_ ? dudas_->cartas : QList<API::Tarjeta>(), {}, window());
    hoja->setAttribute(Qt::WA_DeleteOnClose);
    hoja_ = hoja;
    // However the sheet goes away, the doubts are read again.
    connect(hoja, &QDialog::finished, this, [this] {
        // WA_DeleteOnClose deletes the sheet later, from the event loop; clearing the pointer here
        // makes `respondiendo` false at once.
        hoja_ = nullptr;
        QCoro::connect(leer(), this, [] {});
    });
    // Returns without waiting for the sheet to close, which is why the new read hangs on
    // `finished`.
    hoja->open();
}

void TarjetaDudas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(rectanguloRedondeado(QRectF(rect()), kRadio), tintaPrincipal().actual(0.05));
}

VistaDudas* TarjetaDudas::hoja() const
{
    return hoja_;
}
