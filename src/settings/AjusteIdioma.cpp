/*
 * Shows one language row, already marked, above a button that runs the caller's `abrir` and a note
 * about the cards' own language. The row has no tap handler here; the button is the only control
 * this code connects.
 */
#include "settings/AjusteIdioma.h"

#include "design/Aviso.h"
#include "design/BotonTavro.h"
#include "settings/FilaAjuste.h"
#include "settings/FondoSuave.h"
#include "settings/GrupoAjustes.h"

#include <QVBoxLayout>

namespace {

constexpr qreal kRadio = 26;
constexpr int kRellenoVertical = 8;

} // namespace

AjusteIdioma::AjusteIdioma(std::function<void()> volver, std::function<void()> abrir, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Idioma"), QStringLiteral("El idioma de la app. En automático, sigue al de tu dispositivo."),
                     std::move(volver), padre)
{
    auto* grupo = new GrupoAjustes(std::nullopt, this);
    FilaAjuste::Datos d;
    d.ico = QStringLiteral("language");
    // Fixed: the console speaks Spanish whatever the desktop's language.
    d.titulo = QStringLiteral("Automático · Español");
    d.flecha = true;
    d.marcada = true;
    grupo->agregar(new FondoSuave(new FilaAjuste(d), kRadio, QMargins(0, kRellenoVertical, 0, kRellenoVertical), grupo));
    agregar(grupo);

    sistema_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::normal, false, false, false, 1.0},
                              EtiquetaBoton{QStringLiteral("settings"), QStringLiteral("Cambiar en Ajustes del sistema"), 18},
                              this);
    // Must come before the connection below, which moves `abrir` into the lambda; tested after
    // that, it could look empty and disable a button that works.
    sistema_->setEnabled(static_cast<bool>(abrir));
    connect(sistema_, &BotonBase::pulsado, this, [abrir = std::move(abrir)] {
        if (abrir)
            abrir();
    });
    // Goes straight to the body layout to pass an alignment, which keeps the button at its own
    // width instead of stretching it across the column.
    cuerpo()->addWidget(sistema_, 0, Qt::AlignLeft);

    agregar(new Aviso(QStringLiteral("Las tarjetas de Entrenar tienen su propio idioma, en Ajustes › Entrenar."),
                      Aviso::Tipo::nota, QStringLiteral("flash"), this));
}
