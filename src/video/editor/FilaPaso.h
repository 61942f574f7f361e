#pragma once

#include "design/ColorDinamico.h"
#include "video/requests/EdicionVideo.h"

#include <QFont>
#include <QList>
#include <QTextDocument>
#include <QWidget>

class BotonTavro;
class QVBoxLayout;

// Plain text that wraps across the width it is given, in one token colour: never read as markup.
// With `flechas`, every "→" shows as the arrow icon of side `lado` (componerTextoConFlechas).
class TextoFila : public QWidget {
    Q_OBJECT
public:
    TextoFila(const QString& texto, const QFont& fuente, const ColorDinamico& color, bool flechas = false,
              qreal lado = 13, QWidget* padre = nullptr);

    QString texto() const { return texto_; }
    void ponerTexto(const QString& texto);
    void ponerColor(const ColorDinamico& color);
    // The colour the text is drawn in now.
    QColor color() const { return color_.actual(); }
    // The laid-out document, for tests: its images are the arrows.
    const QTextDocument& documento() const { return doc_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void componer();

    QString texto_;
    QFont fuente_;
    ColorDinamico color_;
    bool flechas_;
    qreal lado_;
    mutable QTextDocument doc_;
};

// One step of the request conversation: the files sent with the request at the trailing edge,
// the request as a blue bubble, then the session's answer (the thinking row, or the reply with its
// optional icon) and, for a question, one full-width button per option. The row only shows the
// step; `ponerPaso` brings it up to date in place. Tapping an option calls the step's `alElegir`
// with the option's value, when the step has one.
class FilaPaso : public QWidget {
    Q_OBJECT
public:
    using Paso = EdicionVideo::Paso;

    explicit FilaPaso(const Paso& paso, QWidget* padre = nullptr);

    const Paso& paso() const { return paso_; }
    void ponerPaso(const Paso& paso);

    // Kinds of entry of the file row: a picture tile, or a named chip.
    enum class Archivo { imagen, chip };
    // Whether a file shows as a picture, and a chip's icon ("film" for videos, "musical-notes" else).
    static Archivo clasificarArchivo(const QUrl& url);
    static QString iconoArchivo(const QUrl& url);
    // A chip's text: the file name without its extension.
    static QString nombreSinExtension(const QUrl& url);

    // The pieces as shown now, for tests and captures (null when absent).
    QWidget* filaArchivos() const { return archivos_; }
    QList<QWidget*> entradasArchivos() const { return entradas_; }
    QWidget* burbuja() const { return burbuja_; }
    QWidget* girando() const { return girando_; }
    QWidget* icono() const { return icono_; }
    TextoFila* respuesta() const { return respuesta_; }
    QList<BotonTavro*> opciones() const { return opciones_; }
    // The colours of the answer's icon and text for a kind of step.
    static const ColorDinamico& colorIcono(Paso::Tipo tipo);
    static const ColorDinamico& colorTexto(Paso::Tipo tipo);

private:
    void armar();
    void elegir(const QString& valor);

    Paso paso_;
    QVBoxLayout* columna_;
    QWidget* archivos_ = nullptr;
    QList<QWidget*> entradas_;
    QWidget* burbuja_ = nullptr;
    QWidget* girando_ = nullptr;
    QWidget* icono_ = nullptr;
    TextoFila* respuesta_ = nullptr;
    QList<BotonTavro*> opciones_;
    QList<QWidget*> piezas_;
};
