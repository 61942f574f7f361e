/*
 * Builds one column with the add button, the notice for pictures that did not go in, a hint and
 * the properties section of the selected picture. A press on the button runs agregar, which hands
 * each chosen file to the edit session; the notice and the section get that same session at
 * construction.
 */
#include "video/inspector/PanelImagenes.h"

#include "design/BotonTavro.h"
#include "design/ElegirArchivos.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/editor/AvisoAgregar.h"
#include "video/inspector/CaraPanel.h"
#include "video/inspector/PropiedadesEncima.h"
#include "video/requests/EdicionVideo.h"

#include <QUrl>
#include <QVBoxLayout>

PanelImagenes::PanelImagenes(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    auto* cuerpo = new CaraPanel(this);
    fuera->addWidget(cuerpo);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    // Made without a parent: ponerCara takes the finished column at the end, once all its children
    // are in place.
    auto* cara = new QWidget;
    auto* columna = new QVBoxLayout(cara);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::tonal;
    estilo.tamano = BotonTavro::Tamano::chico;
    estilo.flexible = true;
    boton_ = new BotonTavro(estilo, EtiquetaBoton{QStringLiteral("image"), QStringLiteral("Añadir imagen…"), 17}, cara);
    connect(boton_, &BotonTavro::pulsado, this, &PanelImagenes::agregar);
    columna->addWidget(boton_);
    avisoAgregar_ = new AvisoAgregar(edicion, cara);
    columna->addWidget(avisoAgregar_);
    columna->addWidget(
        crearPista(QStringLiteral("O arrastra una imagen sobre el vídeo: un logo, una foto, una captura."), cara));
    // Built once and kept, so propiedades() can ask it at any time; the section decides whether
    // there is a picture to show.
    seccion_ = new PropiedadesElegido(edicion, Superpuesto::Tipo::Caso::imagen, cara);
    columna->addWidget(seccion_);
    columna->addStretch(1);
    cuerpo->ponerCara(cara);
}

PropiedadesEncima* PanelImagenes::propiedades() const
{
    return seccion_->propiedades();
}

void PanelImagenes::agregar()
{
    const QStringList rutas = elegirArchivos(
        PedidoArchivos{QStringLiteral("Añadir imagen"), {TipoArchivo::imagen}, true}, this);
    // The file stays where it is: the overlay keeps its address.
    for (const QString& ruta : rutas) {
        // Checked on every turn, since the session may go while files are being chosen or added.
        if (!edicion_)
            return;
        edicion_->agregarImagenLeida(QUrl::fromLocalFile(ruta), std::nullopt, 3);
    }
}
