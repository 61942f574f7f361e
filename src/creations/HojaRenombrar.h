#pragma once

#include <QDialog>

class QLineEdit;
class BotonTavro;

// The sheet that changes a creation's name: "Cambiar el nombre", the name field, "Cancelar"
// (Escape) and "Guardar" (Return). `guardar` carries the text as typed.
class HojaRenombrar : public QDialog {
    Q_OBJECT
public:
    static constexpr int ancho = 420;
    static constexpr int relleno = 24;
    static constexpr int espacio = 16;

    HojaRenombrar(const QString& nombre, QWidget* padre = nullptr);

    QLineEdit* campo() const { return linea_; }
    BotonTavro* botonGuardar() const { return guardar_; }
    BotonTavro* botonCancelar() const { return cancelar_; }

signals:
    void guardar(const QString& nombre);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit* linea_;
    BotonTavro* guardar_;
    BotonTavro* cancelar_;
};
