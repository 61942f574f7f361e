#pragma once

// The brand panel: the presentation's name, length, theme, five colours, fonts, logos and the
// logos' colour, read from the document at every change and written back one edit each.
// Public API:
//   escribirColorHex(color)            "#RRGGBB", upper case, halves rounded away from zero;
//                                      "#445ED9" for a colour that is not a colour
//   leerColorMarca(marca, clave)       the stored colour when it reads as six hex digits, else
//                                      the key's default
//   valorDuracion(minutos)             the stored "duracion": only a number above 0
//   PozoColor(color)                   a colour well: a click opens the shared colour panel for it
//   PanelMarca(obra), actualizar()

#include "presentations/document/Valor.h"

#include "design/BotonBase.h"

#include <QColor>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

class ObraEditable;

QString escribirColorHex(const QColor& color);
QColor leerColorMarca(const Valor::Objeto& marca, const QString& clave);
std::optional<Valor> valorDuracion(std::optional<double> minutos);

class PozoColor : public BotonBase {
    Q_OBJECT
public:
    PozoColor(const QColor& color, std::function<void(QColor)> alCambiar, QWidget* padre = nullptr);
    QColor color() const { return color_; }
    void ponerColor(const QColor& color);
    QSize sizeHint() const override { return QSize(64, 40); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

class PanelMarca : public QWidget {
    Q_OBJECT
public:
    explicit PanelMarca(ObraEditable* obra, QWidget* padre = nullptr);
    void actualizar();
    PozoColor* pozo(const QString& clave) const;

private:
    void escribir(const QString& clave, const std::optional<Valor>& valor);

    QPointer<ObraEditable> obra_;
    QList<std::function<void(const Valor::Objeto& marca, const Valor::Objeto& contenido)>> mostrar_;
    QHash<QString, PozoColor*> pozos_;
};
