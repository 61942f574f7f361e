#pragma once

#include <QPointer>
#include <QWidget>

class BotonTavro;
class ObraEditable;

// The save badge of the presentation editor: "Guardado", "Guardando…", "Sin guardar", the
// conflict with its "Recargar", or the save's error message. One line, at most 240 wide.
class EstadoGuardado : public QWidget {
    Q_OBJECT
public:
    static constexpr int anchoMaximo = 240;

    explicit EstadoGuardado(ObraEditable* obra, QWidget* padre = nullptr);

    // The text shown now.
    QString texto() const;
    BotonTavro* recargar() const { return recargar_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void seguir();
    void colocar();
    qreal anchoTexto() const;

    QPointer<ObraEditable> obra_;
    BotonTavro* recargar_;
};
