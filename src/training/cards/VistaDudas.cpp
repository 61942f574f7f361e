/*
 * Runs a modal sheet that shows the first card of a list, sends the chosen answer to the service
 * and moves on to the next card. mostrar builds a new page for the card at the front and gives it
 * to EscenarioDudas, which swaps it in, sliding when asked. An option or "No sé" reaches
 * responder, which starts the coroutine enviar; on success that removes the card and calls mostrar
 * again, on failure it keeps the page and shows the error. enviando_ holds back a second answer
 * while one is travelling.
 */
#include "training/cards/VistaDudas.h"

#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/MarcaGrabada.h"
#include "design/Tokens.h"
#include "service/API.h"
#include "settings/base/TextoAjuste.h"
#include "training/cards/ContenidoPregunta.h"
#include "training/cards/DudasWeb.h"
#include "training/cards/EtiquetaTavro.h"
#include "training/cards/ListaOpciones.h"

#include <QPointer>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr qreal kDesliz = 36;
constexpr int kMargen = 20;
constexpr int kEntre = 16;
} // namespace

// Holds the card on screen; a new one slides in from the right and fades in from the sheet's
// background while the answered one, as a picture, slides out to the left and fades out.
class EscenarioDudas final : public QWidget {
public:
    explicit EscenarioDudas(QWidget* padre) : QWidget(padre), cortina_(new Cortina(this))
    {
        cortina_->setAttribute(Qt::WA_TransparentForMouseEvents);
        cortina_->hide();
        avance_.alCambiar([this] { colocar(); });
    }
    // Swaps the card on screen for nueva, which becomes a child of this widget. It slides only if
    // asked, if quieto() is false and if there is a new card; otherwise the progress is set
    // straight to its end.
    void poner(QWidget* nueva, bool deslizar)
    {
        const bool mover = deslizar && !quieto() && nueva;
        cortina_->saliente = QPixmap();
        if (actual_) {
            if (mover) {
                // Without the palette's opaque fill a plain grab would put behind it.
                const qreal dpr = actual_->devicePixelRatioF();
                QPixmap foto(actual_->size() * dpr);
                foto.setDevicePixelRatio(dpr);
                foto.fill(Qt::transparent);
                actual_->render(&foto, QPoint(), QRegion(), QWidget::DrawChildren);
                cortina_->saliente = foto;
            }
            // deleteLater waits for the event loop, so a handler of the old card still on the
            // stack can finish first.
            actual_->hide();
            actual_->deleteLater();
        }
        actual_ = nueva;
        if (nueva) {
            nueva->setParent(this);
            nueva->show();
        }
        avance_.fijar(mover ? 0 : 1);
        if (mover)
            avance_.ir(1, 0.35, 1.0);
        colocar();
    }
    QWidget* actual() const { return actual_; }

protected:
    void resizeEvent(QResizeEvent*) override { colocar(); }

private:
    struct Cortina final : QWidget {
        explicit Cortina(QWidget* padre) : QWidget(padre) { repintarConTema(this); }
        void paintEvent(QPaintEvent*) override
        {
            // Painted over the new card, the background lets it appear as it thins out, with the
            // old picture moving left on top. At t = 0.25 that picture stands 9 pixels to the left
            // at opacity 0.75.
            QPainter p(this);
            p.fillRect(rect(), fondoVentana().actual(1 - t));
            p.setOpacity(1 - t);
            p.drawPixmap(QPointF(-kDesliz * t, 0), saliente);
        }
        double t = 1;
        QPixmap saliente;
    };

    // Places card and curtain for the current progress, after a change of avance_ as well as after
    // a resize. At t = 0.25 the card sits at x = int(36 × 0.75) = 27. The clamp keeps a value
    // outside 0 to 1 from pushing it past its place.
    void colocar()
    {
        const double t = std::clamp(avance_.valor(), 0.0, 1.0);
        if (actual_)
            actual_->setGeometry(QRect(int(kDesliz * (1 - t)), 0, width(), height()));
        cortina_->t = t;
        cortina_->setGeometry(rect());
        if (t >= 1 && !avance_.corriendo()) {
            cortina_->saliente = QPixmap();
            cortina_->hide();
        } else {
            cortina_->show();
            cortina_->raise();
            cortina_->update();
        }
    }

    Cortina* cortina_;
    QPointer<QWidget> actual_;
    Resorte avance_{1};
};

VistaDudas::VistaDudas(QList<API::Tarjeta> cartas, std::function<void()> cerrar, QWidget* padre)
    : QDialog(padre), cartas_(std::move(cartas)), cerrarAccion_(std::move(cerrar))
{
    setWindowModality(Qt::WindowModal);
    setFixedSize(lado, lado);
    setFont(lexend(15));
    repintarConTema(this);

    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(kMargen, kMargen, kMargen, kMargen);
    columna_->setSpacing(kEntre);

    auto* cabeza = new QHBoxLayout;
    titulo_ = new TextoAjuste(QString(), lexend(14, QFont::DemiBold), tintaTerciaria(), this);
    titulo_->setLineas(1);
    cabeza->addWidget(titulo_, 1, Qt::AlignVCenter);
    cerrar_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, true, false, false, 1.0},
                             EtiquetaBoton{QStringLiteral("close"), std::nullopt, 18}, this);
    cerrar_->setAccessibleName(QStringLiteral("Cerrar"));
    cerrar_->setFocusPolicy(Qt::NoFocus);
    // Escape rejects the dialog, which closes it the same way.
    connect(cerrar_, &BotonBase::pulsado, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this] {
        if (cerrarAccion_)
            cerrarAccion_();
    });
    cabeza->addWidget(cerrar_, 0, Qt::AlignVCenter);
    columna_->addLayout(cabeza);

    escenario_ = new EscenarioDudas(this);
    columna_->addWidget(escenario_, 1);
    mostrar(false);
}

// The total stays the same while the cards go, because each success takes one from cartas_ and
// adds one to hechas_: of five cards with two answered, three are left and the text is "3 de 5".
QString VistaDudas::encabezado() const
{
    if (cartas_.isEmpty())
        return QStringLiteral("Listo");
    return QStringLiteral("%1 de %2").arg(hechas_ + 1).arg(hechas_ + cartas_.size());
}

void VistaDudas::mostrar(bool deslizar)
{
    titulo_->setTexto(encabezado());
    auto* pagina = new QWidget;
    auto* col = new QVBoxLayout(pagina);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(kEntre);
    // The old Aviso goes away with its page, so the pointer must not outlive it; the closing page
    // has no notice at all.
    aviso_ = nullptr;
    if (cartas_.isEmpty()) {
        // The mark centres itself in all the room it is given.
        col->addWidget(new MarcaGrabada(QStringLiteral("Gracias: tus respuestas entrenan al próximo Tavro"), 112, 14, pagina), 1);
    } else {
        const API::Tarjeta c = cartas_.first();
        col->addWidget(new ContenidoPregunta(c, true, false, false, pagina));
        col->addStretch(0);
        col->addWidget(new EtiquetaTavro(c, QStringLiteral("Tavro dudó; diría"), true, pagina));
        col->addWidget(new ListaOpciones(c, true, false, false, false, std::nullopt,
                                         [this](const API::Respuesta& r) { responder(r); }, pagina));
        auto* noSe = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::normal, false, false, true, 1.0},
                                    EtiquetaBoton{QStringLiteral("help"), QStringLiteral("No sé"), 20}, pagina);
        noSe->setObjectName(QStringLiteral("noSe"));
        connect(noSe, &BotonBase::pulsado, this, [this] { responder(std::nullopt); });
        col->addWidget(noSe);
        // enviar clears falla_ before it moves to the next card, so the notice starts hidden and
        // waits for a failed send.
        aviso_ = new Aviso(falla_.value_or(QString()), Aviso::Tipo::aviso, QStringLiteral("alert-circle"), pagina);
        aviso_->setVisible(falla_.has_value());
        col->addWidget(aviso_);
    }
    escenario_->poner(pagina, deslizar);
    actual_ = pagina;
}

void VistaDudas::responder(const std::optional<API::Respuesta>& elegida)
{
    if (cartas_.isEmpty() || enviando_)
        return;
    const API::Tarjeta c = cartas_.first();
    // Set before the call, because the coroutine runs at once up to its first wait.
    enviando_ = true;
    QCoro::connect(enviar(c, DudasWeb::cuerpoRespuesta(c, elegida)), this, [] {});
}

// Both parameters are taken by value since the coroutine outlives the locals of responder;
// references to them would dangle after the first wait.
QCoro::Task<> VistaDudas::enviar(API::Tarjeta carta, QJsonObject cuerpo)
{
    QPointer<VistaDudas> yo(this);
    std::optional<QString> falla;
    try {
        co_await API::pedirWeb(QStringLiteral("/api/doubts/%1").arg(carta.id), QStringLiteral("POST"), cuerpo);
    } catch (...) {
        falla = API::describir(std::current_exception());
    }
    // The sheet may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!yo)
        co_return;
    enviando_ = false;
    falla_ = falla;
    if (falla) {
        if (aviso_) {
            aviso_->setTexto(*falla);
            aviso_->setVisible(true);
        }
        co_return;
    }
    // Looked up by id, not taken from the front; if the id appears more than once, only the first
    // match goes.
    const auto it = std::find_if(cartas_.begin(), cartas_.end(), [&](const API::Tarjeta& t) { return t.id == carta.id; });
    if (it != cartas_.end())
        cartas_.erase(it);
    ++hechas_;
    mostrar(true);
}

void VistaDudas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fondoVentana().actual());
}
