#pragma once

#include "settings/SeccionEntrenar.h"

#include <QPointer>

class Mazo;

// What the settings' training block reads of the app's card deck: its counters, today's answers,
// the streak and the cards' language.
class FuenteMazo : public FuenteEntrenar {
    Q_OBJECT
public:
    explicit FuenteMazo(Mazo* mazo, QObject* padre = nullptr);

    int hoy() const override;
    std::optional<Aportes> aportes() const override;
    Idioma idioma() const override;
    void setIdioma(Idioma idioma) override;
    int calcularRacha() const override;
    void usarLlave(const std::optional<QString>& llave) override;

private:
    QPointer<Mazo> mazo_;
};
