#pragma once

#include "training/cards/Tarjeta.h"

#include <QWidget>

// The model's answer in words: the mark, a verb ("Tavro escogería") and, with `respuesta`, the
// answer itself in bold. One accessibility element.
class EtiquetaTavro : public QWidget {
    Q_OBJECT
public:
    EtiquetaTavro(const API::Tarjeta& t, QString verbo, bool respuesta, QWidget* padre = nullptr);

    // What a screen reader says: the verb, a blank, and the answer (nothing without `respuesta`).
    static QString textoAccesible(const API::Tarjeta& t, const QString& verbo, bool respuesta);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    API::Tarjeta t_;
    QString verbo_;
    bool respuesta_;
};
