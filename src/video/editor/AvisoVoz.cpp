/*
 * Shows why the speech engine cannot work and lets the user download a model for it. `revisar`
 * asks the engine on a pool thread and keeps the answer on the window's thread; `mostrar` combines
 * that answer with the phase of the shared download to choose text, icon and button; `pulsar`
 * starts or cancels the download. Progress only redraws the notice, while a finished download or a
 * change of video asks the engine again.
 */
#include "video/editor/AvisoVoz.h"

#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "video/requests/EdicionVideo.h"
#include "video/speech/DescargaModelo.h"
#include "video/speech/MotorWhisper.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kEspacio = 8;
constexpr qreal kIconoBoton = 15;

QString ofrecer()
{
    // Both values go in through one `arg` call, so a "%1" inside the folder's path would not be
    // taken for a placeholder.
    return QStringLiteral("Para entender lo que se dice en el vídeo hace falta un modelo de voz. Tavro puede descargar "
                          "el modelo «base» de Whisper (%1); también puedes poner el tuyo en la carpeta %2.")
        .arg(DescargaModelo::tamanoModelo(), QDir::toNativeSeparators(MotorWhisper::carpetaModelos()));
}

} // namespace

AvisoVoz::AvisoVoz(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(kEspacio);
    nota_ = new Aviso(QString(), Aviso::Tipo::nota, QStringLiteral("mic-off"), this);
    columna->addWidget(nota_);
    boton_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false, false, 1},
                            EtiquetaBoton{QStringLiteral("download"), DescargaModelo::textoOferta(), kIconoBoton}, this);
    columna->addWidget(boton_, 0, Qt::AlignLeft);
    boton_->hide();
    hide();

    connect(boton_, &BotonTavro::pulsado, this, &AvisoVoz::pulsar);
    DescargaModelo& descarga = DescargaModelo::compartida();
    // A change in the download alters only what is shown; a finished one may alter the engine's
    // answer, so it goes through `revisar`.
    connect(&descarga, &DescargaModelo::cambio, this, &AvisoVoz::mostrar);
    connect(&descarga, &DescargaModelo::lista, this, &AvisoVoz::revisar);
    connect(&edicion, &EdicionVideo::urlCambio, this, &AvisoVoz::revisar);
    connect(&edicion, &EdicionVideo::esImagenCambio, this, &AvisoVoz::revisar);
    connect(&edicion, &EdicionVideo::fuentesCambio, this, &AvisoVoz::revisar);
    revisar();
}

QString AvisoVoz::texto() const { return nota_->texto(); }

void AvisoVoz::revisar()
{
    // Raised on each call, even one that ends without asking, so late answers can be told apart.
    // If the question left with 3 and another file made it 4, the answer to 3 is dropped.
    const int generacion = ++generacion_;
    // Until the new answer arrives, a redraw caused by the download hides the notice rather than
    // showing the previous video's answer.
    conocido_ = false;
    // Only a video with sound has words to hear.
    const bool conSonido = edicion_ && !edicion_->esImagen() && edicion_->url()
                           && std::any_of(edicion_->fuentes().cbegin(), edicion_->fuentes().cend(),
                                          [](const auto& f) { return f.medio.tieneAudio; });
    if (!conSonido) {
        mostrar();
        return;
    }
    // The worker's copy of the shared pointer keeps the engine alive until it has answered, even
    // if the session lets go of it.
    std::shared_ptr<MotorVoz> motor = edicion_->motorVoz();
    QPointer<AvisoVoz> yo(this);
    QThreadPool::globalInstance()->start([yo, motor, generacion] {
        std::optional<QString> aviso = motor->aviso();
        const bool descargable = aviso && motor->faltaModeloDescargable();
        // Posted to the application object because the widget may be gone by now. `yo` is checked
        // inside, on the window's thread, where widgets are destroyed, so it cannot vanish between
        // the check and its use.
        QMetaObject::invokeMethod(
            qApp,
            [yo, generacion, aviso, descargable] {
                if (!yo || yo->generacion_ != generacion)
                    return;
                yo->conocido_ = true;
                yo->avisoMotor_ = aviso;
                yo->descargable_ = descargable;
                yo->mostrar();
            },
            Qt::QueuedConnection);
    });
}

void AvisoVoz::mostrar()
{
    // Hidden both while the answer is pending and when the engine has nothing to report.
    if (!conocido_ || !avisoMotor_) {
        hide();
        return;
    }
    const DescargaModelo& descarga = DescargaModelo::compartida();
    QString texto = *avisoMotor_;
    std::optional<QString> boton;
    QString icono = QStringLiteral("download");
    // When a download would not help, the engine's own sentence stays and no button is offered.
    if (descargable_) {
        switch (descarga.fase()) {
        case DescargaModelo::Fase::quieta:
        // The download can be finished while the stored answer still says the model is missing;
        // the offer is shown in that case too.
        case DescargaModelo::Fase::lista:
            texto = ofrecer();
            boton = DescargaModelo::textoOferta();
            break;
        case DescargaModelo::Fase::fallida:
            texto = descarga.falla().value_or(ofrecer());
            boton = DescargaModelo::textoOferta();
            break;
        case DescargaModelo::Fase::descargando:
            texto = QStringLiteral("Descargando el modelo de voz…");
            // The percentage is left out while progress is unknown. Rounding down keeps 0.999 at
            // 99 %, so 100 % appears only at the very end.
            if (const std::optional<double> p = descarga.progreso())
                texto += QStringLiteral(" %1 %").arg(int(std::floor(*p * 100)));
            boton = QStringLiteral("Cancelar");
            icono = QStringLiteral("close");
            break;
        case DescargaModelo::Fase::comprobando:
            texto = QStringLiteral("Comprobando el modelo de voz descargado…");
            boton = QStringLiteral("Cancelar");
            icono = QStringLiteral("close");
            break;
        }
    }
    nota_->setTexto(texto);
    // The accessible name follows the label, since the same button serves to download and to
    // cancel.
    if (boton) {
        boton_->setEtiqueta(EtiquetaBoton{icono, *boton, kIconoBoton});
        boton_->setAccessibleName(*boton);
    }
    boton_->setVisible(boton.has_value());
    show();
}

void AvisoVoz::pulsar()
{
    DescargaModelo& descarga = DescargaModelo::compartida();
    // The phase is read at the moment of the click, not taken from the label. Checking counts as
    // running, so it can be cancelled as well; in any other phase, a failed one included, the
    // click starts a download.
    if (descarga.fase() == DescargaModelo::Fase::descargando || descarga.fase() == DescargaModelo::Fase::comprobando)
        descarga.cancelar();
    else
        descarga.descargar();
}
