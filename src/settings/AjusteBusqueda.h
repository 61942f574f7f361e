#pragma once

// The search screen: what search covers and whether recent searches are kept, in this computer's
// stored settings ("buscarSecciones", "buscarDocs", "buscarHistorial", "busquedasRecientes").
// "Borrar historial" empties the stored searches and is disabled while there are none; turning
// the history off keeps them. Public API:
//   AjusteBusqueda(volver, padre), secciones(), docs(), historial(), botonBorrar()

#include "settings/PantallaAjuste.h"

class BotonTavro;
class FilaInterruptor;

class AjusteBusqueda : public PantallaAjuste {
    Q_OBJECT
public:
    explicit AjusteBusqueda(std::function<void()> volver, QWidget* padre = nullptr);

    FilaInterruptor* secciones() const { return secciones_; }
    FilaInterruptor* docs() const { return docs_; }
    FilaInterruptor* historial() const { return historial_; }
    BotonTavro* botonBorrar() const { return borrar_; }

private:
    void seguir(const QString& clave);

    FilaInterruptor* secciones_;
    FilaInterruptor* docs_;
    FilaInterruptor* historial_;
    BotonTavro* borrar_;
};
