#pragma once

#include <QWidget>

class BotonTavro;
class Campo;
class QLineEdit;

// The create box under the gallery's header: a field where the user writes what to make, the
// "Crear" button, and a row of buttons for a new video, image or presentation that ends with the
// type filter button (given by the gallery). The box only reports what was asked; the gallery acts.
class CajaCrear : public QWidget {
    Q_OBJECT
public:
    static constexpr int espacio = 12;
    static constexpr int entreIdea = 10;
    static constexpr int entreBotones = 8;
    static constexpr int espacioFlexible = 12;

    explicit CajaCrear(BotonTavro* botonFiltro, QWidget* padre = nullptr);

    QString idea() const;
    void ponerIdea(const QString& texto);
    QLineEdit* campoIdea() const { return linea_; }
    BotonTavro* botonCrear() const { return crear_; }
    BotonTavro* botonVideo() const { return video_; }
    BotonTavro* botonImagen() const { return imagen_; }
    BotonTavro* botonPresentacion() const { return presentacion_; }

signals:
    // Return in the field or "Crear".
    void crear();
    void nuevoVideo();
    void nuevaImagen();
    void nuevaPresentacion();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void revisar();

    QLineEdit* linea_;
    Campo* campo_;
    BotonTavro* crear_;
    BotonTavro* video_;
    BotonTavro* imagen_;
    BotonTavro* presentacion_;
};
