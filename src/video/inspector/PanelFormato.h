#pragma once

// The panel of the tool "Formato": the output frame, how the video fills it, the colour around
// it and the frame rate, for the whole video; and "Libre", which goes to the geometry tool in
// its crop mode. Pressing what is already chosen records nothing.
// Public API:
//   PanelFormato(edicion, padre)
//   textoTamano(ajustes, tamanoOriginal)   "Tamaño final: 1080 × 1920"
//   the controls, for tests: tamano(), libre(), filasFormato(), encajes(), fondos(), cuadros()

#include "video/model/AjustesVideo.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

class BotonTavro;
class Chips;
class EdicionVideo;
class FilaOpcion;
class Rotulo;

class PanelFormato : public QWidget {
    Q_OBJECT
public:
    explicit PanelFormato(EdicionVideo& edicion, QWidget* padre = nullptr);

    static QString textoTamano(const AjustesVideo& ajustes, QSizeF tamanoOriginal);

    Rotulo* tamano() const { return tamano_; }
    FilaOpcion* libre() const { return libre_; }
    QList<FilaOpcion*> filasFormato() const { return filasFormato_; }
    QList<BotonTavro*> encajes() const { return encajes_; }
    Chips* fondos() const { return fondos_; }
    Chips* cuadros() const { return cuadros_; }

private:
    void mostrar();
    // One field changed under its undo name and key; nothing when the value is the same.
    void cambiar(const AjustesVideo& nuevos, const QString& nombre);

    QPointer<EdicionVideo> edicion_;
    Rotulo* tamano_;
    FilaOpcion* libre_;
    QList<FilaOpcion*> filasFormato_;
    QList<BotonTavro*> encajes_;
    Chips* fondos_;
    Chips* cuadros_;
};
