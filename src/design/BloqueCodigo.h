#pragma once

// A block of raw text (or any content widget) on a soft neutral panel that takes all the
// space offered. Text is in the desktop's monospaced face, 12 points, medium.
// Public API: BloqueCodigo(texto, padre), BloqueCodigo(contenido widget, padre), setTexto, texto()

#include <QPointer>
#include <QWidget>

class BloqueCodigo : public QWidget {
    Q_OBJECT
public:
    explicit BloqueCodigo(const QString& texto, QWidget* padre = nullptr);
    explicit BloqueCodigo(QWidget* contenido, QWidget* padre = nullptr);

    QString texto() const { return texto_; }
    void setTexto(const QString& texto);
    QWidget* contenido() const { return contenido_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QString texto_;
    QPointer<QWidget> contenido_;
};
