#pragma once

#include "training/cards/Tarjeta.h"

#include <QWidget>
#include <functional>

class BotonTavro;
class EtiquetaTavro;
class ListaOpciones;

// The answer column of the wide round, its content at the bottom of the height it is given:
// the answers (as tall as the rest leaves room for), the model's answer in words, and "No sé".
class ColumnaRespuestas : public QWidget {
    Q_OBJECT
public:
    ColumnaRespuestas(const API::Tarjeta& t, bool compacto, std::function<void(const API::Respuesta&)> elegir,
                      std::function<void()> nose, QWidget* padre = nullptr);

    ListaOpciones* lista() const { return lista_; }
    EtiquetaTavro* etiqueta() const { return etiqueta_; }
    BotonTavro* botonNoSe() const { return nose_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    bool compacto_;
    ListaOpciones* lista_;
    EtiquetaTavro* etiqueta_;
    BotonTavro* nose_;
};
