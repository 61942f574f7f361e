/*
 * Builds the search settings screen out of switches and a clear button that read and write the
 * shared Preferencias directly, with no save step. A tap writes its key, and the store's change
 * signal comes back to the screen, which refreshes the one control that key belongs to. A change
 * made elsewhere to the same keys therefore reaches the screen by the same path.
 */
#include "settings/AjusteBusqueda.h"

#include "design/BotonTavro.h"
#include "platform/Preferencias.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/FilaInterruptor.h"

#include <QVBoxLayout>

namespace {

const QString kSecciones = QStringLiteral("buscarSecciones");
const QString kDocs = QStringLiteral("buscarDocs");
const QString kHistorial = QStringLiteral("buscarHistorial");
const QString kRecientes = QStringLiteral("busquedasRecientes");

Preferencias& prefs()
{
    return Preferencias::compartidas();
}

FilaInterruptor* filaGuardada(const QString& titulo, const QString& desc, const QString& clave, QWidget* padre)
{
    // The fallback of true has to match the one used in seguir, or an unset key would read
    // differently at construction and after a change.
    auto* fila = new FilaInterruptor(titulo, desc, prefs().booleano(clave, true), padre);
    // The key is captured by value because the handler outlives this call; with the row as
    // context, the connection ends when the row is destroyed.
    QObject::connect(fila, &FilaInterruptor::cambiado, fila, [clave](bool activo) { prefs().poner(clave, activo); });
    return fila;
}

bool hayRecientes()
{
    return !prefs().texto(kRecientes).isEmpty();
}

} // namespace

AjusteBusqueda::AjusteBusqueda(std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Búsqueda"),
                     QStringLiteral("Qué secciones se buscan y tu historial. Se guarda en este dispositivo."),
                     std::move(volver), padre)
{
    auto* donde = new TarjetaAjuste(QStringLiteral("Dónde buscar"), this);
    secciones_ = filaGuardada(QStringLiteral("Secciones"), QStringLiteral("Ajustes, Entrenar y Tu uso."), kSecciones, donde);
    docs_ = filaGuardada(QStringLiteral("Documentación"), QStringLiteral("Las guías de la API."), kDocs, donde);
    donde->agregar(secciones_);
    donde->agregar(docs_);
    agregar(donde);

    auto* tarjetaHistorial = new TarjetaAjuste(QStringLiteral("Historial"), this);
    historial_ = filaGuardada(QStringLiteral("Guardar búsquedas recientes"), QStringLiteral("Solo en este dispositivo."),
                              kHistorial, tarjetaHistorial);
    tarjetaHistorial->agregar(historial_);
    borrar_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false, false, 1.0},
                             EtiquetaBoton{QStringLiteral("trash"), QStringLiteral("Borrar historial"), 18}, tarjetaHistorial);
    borrar_->setEnabled(hayRecientes());
    // Clearing stores an empty text, which hayRecientes counts as none; the button is disabled
    // later, through seguir.
    connect(borrar_, &BotonBase::pulsado, this, [] { prefs().poner(kRecientes, QString()); });
    tarjetaHistorial->cuerpo()->addWidget(borrar_, 0, Qt::AlignLeft);
    agregar(tarjetaHistorial);

    // Connected last, since seguir uses the four control pointers without checking them.
    connect(&prefs(), &Preferencias::cambio, this, &AjusteBusqueda::seguir);
}

void AjusteBusqueda::seguir(const QString& clave)
{
    if (clave == kSecciones)
        secciones_->setActivo(prefs().booleano(kSecciones, true));
    else if (clave == kDocs)
        docs_->setActivo(prefs().booleano(kDocs, true));
    else if (clave == kHistorial)
        historial_->setActivo(prefs().booleano(kHistorial, true));
    else if (clave == kRecientes)
        borrar_->setEnabled(hayRecientes());
}
