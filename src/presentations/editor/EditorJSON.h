#pragma once

// The whole presentation as raw JSON text: refilled from the document each time the tool is shown,
// edited freely, handed back with "Aplicar"; a refused text keeps its place and shows why.
// Public API: EditorJSON(obra), texto(), error(), aplicar()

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
    CampoArea* area() const { return area_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<ObraEditable> obra_;
    QString texto_;
    std::optional<QString> error_;
    CampoArea* area_;
    Aviso* aviso_;
};
