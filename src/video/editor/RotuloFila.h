#pragma once

#include <QString>
#include <QWidget>

#include <optional>

// The one row look of the export sheet: its choice rows, its folder row and its written files.
// One line, 14 points in from the sides, items 12 apart and vertically centred: the icon (18 in
// a 22-wide box), the title over the detail (the detail loses its middle when it does not fit),
// then, when present, a check mark and a trailing action text. It paints only; the button
// around it takes the clicks. Public API:
//   RotuloFila::Datos        what the row shows
//   RotuloFila(datos, padre), ponerDatos, datos()
//   detalleMostrado()        the detail as painted at the current width
class RotuloFila : public QWidget {
    Q_OBJECT
public:
    struct Datos {
        QString icono;
        bool iconoAzul = false;  // brand blue, else the secondary ink
        QString titulo;
        QString detalle;
        bool seminegrita = false;
        bool marca = false;
        std::optional<QString> accion;

        friend bool operator==(const Datos&, const Datos&) = default;
    };

    explicit RotuloFila(Datos datos, QWidget* padre = nullptr);

    const Datos& datos() const { return datos_; }
    void ponerDatos(const Datos& datos);
    QString detalleMostrado() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Where the title and detail may go, and where the check mark and action text start.
    qreal anchoTextos() const;

    Datos datos_;
};
