/*
 * Shows an image path of the presentation with its thumbnail and runs the import that replaces it.
 * What is visible follows from ruta_, subiendo_ and error_, so mostrar has to run after a change
 * to them. A pick fixes its destination, then a coroutine imports the file, hands over the path
 * and returns to the field if it still exists. The field does not store the new path itself: the
 * owner passes it back through ponerRuta.
 */
#include "presentations/editor/CampoImagen.h"

#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "design/Dibujo.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/editor/CamposTexto.h"
#include "presentations/slides/Entorno.h"
#include "presentations/slides/Imagen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

class CampoImagen::Miniatura : public QWidget {
public:
    explicit Miniatura(const CampoImagen* campo) : campo_(campo)
    {
        setFixedSize(96, 64);
        repintarConTema(this);
        // Repaints when the shared cache signals this thumbnail's own file; signals for other
        // files are ignored. With the thumbnail as context, the connection ends when it is
        // destroyed.
        connect(&Diapositivas::CacheImagenes::compartida(), &Diapositivas::CacheImagenes::lista, this,
                [this](const QString& ruta) {
                    if (ruta == campo_->archivoMiniatura())
                        update();
                });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF marco(rect());
        const QPainterPath forma = rectanguloRedondeado(marco, 12);
        const QString archivo = campo_->archivoMiniatura();
        if (archivo.isEmpty()) {
            p.fillPath(forma, carril().actual());
            // The 22 × 22 icon is centred by hand: the middle of 96 × 64 is (48, 32), so its
            // corner falls at (37, 21).
            pintarIon(p, QStringLiteral("image"), QRectF(marco.center() - QPointF(11, 11), QSizeF(22, 22)),
                      tintaSecundaria().actual());
            return;
        }
        p.setClipPath(forma);
        Diapositivas::Entorno entorno;
        entorno.paquete = campo_->obra_ ? &campo_->obra_->paquete() : nullptr;
        entorno.estatico = true;
        Diapositivas::Imagen{archivo, QStringLiteral("llenar")}.pintar(p, marco, entorno);
    }

private:
    const CampoImagen* campo_;
};

namespace {

BotonTavro::Estilo estiloChico(BotonTavro::Tipo tipo)
{
    BotonTavro::Estilo e;
    e.tipo = tipo;
    e.tamano = BotonTavro::Tamano::chico;
    return e;
}

} // namespace

CampoImagen::CampoImagen(const QString& etiqueta, std::optional<QString> ruta, ObraEditable* obra,
                         std::function<void(std::optional<QString>)> alCambiar, Importar importar, QWidget* padre)
    : QWidget(padre), ruta_(std::move(ruta)), obra_(obra), alCambiar_(std::move(alCambiar)), importar_(std::move(importar))
{
    if (!importar_) {
        // Captures live in the closure, not in the coroutine's frame, so `obra` is read just
        // before the first suspension. A document destroyed before the import starts gives no
        // path, which traer treats as a failure.
        importar_ = [obra = QPointer<ObraEditable>(obra)](QString archivo) -> QCoro::Task<std::optional<QString>> {
            if (!obra)
                co_return std::nullopt;
            auto tarea = obra->importarMedio(std::move(archivo));
            co_return co_await tarea;
        };
    }
    miniatura_ = new Miniatura(this);
    subir_ = new BotonTavro(estiloChico(BotonTavro::Tipo::tonal), EtiquetaBoton{});
    quitar_ = new BotonTavro(estiloChico(BotonTavro::Tipo::texto), EtiquetaBoton{std::nullopt, QStringLiteral("Quitar"), 18});
    aviso_ = new Aviso(QStringLiteral("No se pudo subir la imagen."), Aviso::Tipo::aviso, QStringLiteral("alert-circle"));

    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(12);
    fila->addWidget(miniatura_, 0, Qt::AlignVCenter);
    fila->addWidget(subir_, 0, Qt::AlignVCenter);
    fila->addWidget(quitar_, 0, Qt::AlignVCenter);
    fila->addStretch(1);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(8);
    columna->addWidget(crearRotulo(etiqueta));
    columna->addLayout(fila);
    columna->addWidget(aviso_);

    connect(subir_, &BotonTavro::pulsado, this, &CampoImagen::elegir);
    connect(quitar_, &BotonTavro::pulsado, this, [this] {
        if (alCambiar_)
            alCambiar_(std::nullopt);
    });
    mostrar();
}

QString CampoImagen::archivoMiniatura() const
{
    if (!hayRuta() || !obra_)
        return {};
    return obra_->paquete().resolverRuta(*ruta_);
}

void CampoImagen::ponerRuta(std::optional<QString> ruta)
{
    ruta_ = std::move(ruta);
    mostrar();
}

void CampoImagen::mostrar()
{
    const QString texto = subiendo_ ? QStringLiteral("Subiendo…")
                          : hayRuta() ? QStringLiteral("Cambiar")
                                      : QStringLiteral("Subir imagen");
    subir_->setEtiqueta(EtiquetaBoton{QStringLiteral("cloud-upload"), texto, 18});
    subir_->setEnabled(!subiendo_);
    quitar_->setVisible(hayRuta());
    aviso_->setVisible(error_.has_value());
    miniatura_->update();
}

void CampoImagen::elegir()
{
    const std::optional<QString> archivo = ObraEditable::elegirMedio(window());
    if (!archivo)
        return;
    // The destination is fixed before the import starts, so a later change of what the field shows
    // cannot redirect the path. Without fijar_, a copy of alCambiar_ serves and the path counts as
    // stored.
    Destino destino = fijar_ ? fijar_() : Destino([alCambiar = alCambiar_](const QString& ruta) {
        if (alCambiar)
            alCambiar(ruta);
        return true;
    });
    // Set before traer: a QCoro task runs at once up to its first suspension, and an import that
    // ended without suspending would clear the flag in there. Set afterwards, it would leave the
    // button disabled.
    subiendo_ = true;
    error_.reset();
    mostrar();
    traer(this, importar_, std::move(destino), avisar_, *archivo);
}

void CampoImagen::ponerDestino(std::function<Destino()> fijar, std::function<void()> avisar)
{
    fijar_ = std::move(fijar);
    avisar_ = std::move(avisar);
}

// Static and with parameters by value, so the coroutine's frame owns what it needs once the field
// is destroyed; the QPointer alone refers back to it.
QCoro::Task<> CampoImagen::traer(QPointer<CampoImagen> campo, Importar importar, Destino destino,
                                 std::function<void()> avisar, QString archivo)
{
    auto tarea = importar(std::move(archivo));
    const std::optional<QString> ruta = co_await tarea;
    // Stored means that a path arrived, that there is a destination, and that it returned true.
    // The destination runs before the check on `campo` because the code it calls may destroy the
    // field.
    const bool guardada = ruta && destino && destino(*ruta);
    // The user may be on another slide by now: a picture that did not arrive is said there.
    if (!campo) {
        if (!guardada && avisar)
            avisar();
        co_return;
    }
    if (!guardada)
        campo->error_ = QStringLiteral("No se pudo subir la imagen.");
    campo->subiendo_ = false;
    campo->mostrar();
}
