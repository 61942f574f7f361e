#pragma once

#include "design/Panel.h"

#include <QPointer>
#include <functional>
#include <optional>

class BotonColumna;
class ObraEditable;
class QScrollArea;

// The slide strip: one still thumbnail per slide in a horizontal scroller, then the add button.
// A click selects a slide; a thumbnail dragged onto another moves it there, never into the
// first place (the join slide keeps it).
class TiraDiapositivas : public Panel {
    Q_OBJECT
public:
    static constexpr QSize miniatura{164, 92};
    static constexpr int espacio = 12;

    TiraDiapositivas(ObraEditable* obra, std::function<void()> anadir, QWidget* padre = nullptr);

    std::optional<int> arrastrada() const { return arrastrada_; }
    // The index the strip marks as selected: the selection capped at the last slide.
    int seleccionMostrada() const;
    // Where item i sits in the strip's row (row coordinates).
    QRect marcoItem(int i) const;
    QWidget* fila() const { return fila_; }
    QScrollArea* desplazador() const { return desplazador_; }
    BotonColumna* botonAnadir() const { return anadir_; }

    // The drag and drop steps, also driven by tests.
    void empezarArrastre(int i);
    void soltarEn(int j);
    void terminarArrastre();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    friend class FilaMiniaturas;
    void seguir();

    QPointer<ObraEditable> obra_;
    std::function<void()> alAnadir_;
    std::optional<int> arrastrada_;
    int mostradaAntes_ = -1;
    QScrollArea* desplazador_;
    QWidget* fila_;
    BotonColumna* anadir_;
};
