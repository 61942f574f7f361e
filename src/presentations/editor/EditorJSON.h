#pragma once

// The whole presentation as raw JSON text: refilled from the document each time the tool is chosen,
// edited freely, handed back with "Aplicar"; a refused text keeps its place and shows why. Text typed
// and not applied stays while the tool is hidden and shown again (its tab behind another, the window
// minimised); untouched text follows the document when shown again. When the document changed
// since the text was taken (a slide added in the strip, an undo), "Aplicar" asks before the text
// replaces those changes; with nothing typed there is nothing to apply.
// Public API: EditorJSON(obra), texto(), error(), aplicar(), rellenar(), pregunta()

#include "design/Confirmacion.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class Aviso;
class CampoArea;
class ObraEditable;

class EditorJSON : public QWidget {
    Q_OBJECT
public:
    explicit EditorJSON(ObraEditable* obra, QWidget* padre = nullptr);

    QString texto() const { return texto_; }
    std::optional<QString> error() const { return error_; }
    void aplicar();
    // Takes the document's text, dropping what was typed (the tool chosen again).
    void rellenar();
    CampoArea* area() const { return area_; }
    // The question shown while "Aplicar" waits for an answer, if any.
    Confirmacion* pregunta() const { return pregunta_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void aplicarTexto();

    QPointer<ObraEditable> obra_;
    QString texto_;
    std::optional<QString> error_;
    // Typed since the text was last taken from the document or applied.
    bool pendiente_ = false;
    // The document changed since the text was taken from it.
    bool desfasado_ = true;
    // The document's text when the text was taken or last applied: what the user edited from.
    std::optional<QString> base_;
    QPointer<Confirmacion> pregunta_;
    CampoArea* area_;
    Aviso* aviso_;
};
