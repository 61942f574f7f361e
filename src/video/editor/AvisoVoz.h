#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class Aviso;
class BotonTavro;
class EdicionVideo;

// The request panel's speech notice. It shows only for a video with sound whose speech engine
// cannot work. When the engine lacks a model and would take the console's own, it offers the
// download with its size; nothing is fetched before that click. While the shared download runs
// it shows its percentage and a cancel button, and after a failure the Spanish sentence and the
// offer again. Once a model is in place it hides (the session hears the video again by itself).
// Public API: AvisoVoz(edicion, padre), texto(), nota(), boton(), revisar().
class AvisoVoz : public QWidget {
    Q_OBJECT
public:
    explicit AvisoVoz(EdicionVideo& edicion, QWidget* padre = nullptr);

    QString texto() const;
    Aviso* nota() const { return nota_; }
    // Download or cancel; hidden when there is nothing to offer.
    BotonTavro* boton() const { return boton_; }

    // Asks the engine again, off the window's thread (it may be busy hearing another file).
    void revisar();

private:
    void mostrar();
    void pulsar();

    QPointer<EdicionVideo> edicion_;
    Aviso* nota_ = nullptr;
    BotonTavro* boton_ = nullptr;
    int generacion_ = 0;
    bool conocido_ = false;
    std::optional<QString> avisoMotor_;
    bool descargable_ = false;
};
