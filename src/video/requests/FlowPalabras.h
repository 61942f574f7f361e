#pragma once

#include <QStringList>
#include <QWidget>

class LineaPlana;
class FlowLayout;

// The words of one operation as removable chips, in the rule's order, followed by the
// "+ palabra" field; all wrapping in rows 6 apart. Return in the field emits `agregar`.
class FlowPalabras : public QWidget {
    Q_OBJECT
public:
    explicit FlowPalabras(const QStringList& palabras, QWidget* padre = nullptr);

    const QStringList& palabras() const { return palabras_; }
    // Makes the chips again only when the list changed.
    void ponerPalabras(const QStringList& palabras);
    LineaPlana* campoNueva() const { return nueva_; }
    // The close button of a word's chip; null when the word has none.
    QWidget* botonQuitar(const QString& palabra) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;

signals:
    void quitar(const QString& palabra);
    void agregar();

private:
    FlowLayout* flujo_;
    QStringList palabras_;
    QList<QWidget*> chips_;
    LineaPlana* nueva_;
};
