/*
 * Adapts the card deck to the interface the settings read, converting its counters and language
 * both ways. The deck is held weakly, so every method has an answer for when it is null or already
 * destroyed: zero, nothing, Spanish or no action.
 */
#include "app/FuenteMazo.h"

#include "training/cards/Mazo.h"

FuenteMazo::FuenteMazo(Mazo* mazo, QObject* padre)
    : FuenteEntrenar(padre)
    , mazo_(mazo)
{
    if (!mazo)
        return;
    // Three separate deck signals become the single one that the settings listen to.
    for (auto senal : {&Mazo::aportesCambiados, &Mazo::hoyCambiado, &Mazo::idiomaCambiado})
        connect(mazo, senal, this, &FuenteEntrenar::cambio);
}

int FuenteMazo::hoy() const
{
    return mazo_ ? mazo_->hoy() : 0;
}

std::optional<FuenteEntrenar::Aportes> FuenteMazo::aportes() const
{
    // Nothing is returned both without a deck and while the deck has no counters yet.
    if (!mazo_ || !mazo_->aportes())
        return std::nullopt;
    const API::Aportes& a = *mazo_->aportes();
    return Aportes{int(a.answered), int(a.today), int(a.streakDays), a.accuracyOnGold, a.contributedTo};
}

FuenteEntrenar::Idioma FuenteMazo::idioma() const
{
    if (!mazo_)
        return Idioma::es;
    switch (mazo_->idioma()) {
    case Mazo::Idioma::en: return Idioma::en;
    case Mazo::Idioma::ambos: return Idioma::ambos;
    default: return Idioma::es;
    }
}

void FuenteMazo::setIdioma(Idioma idioma)
{
    if (!mazo_)
        return;
    mazo_->ponerIdioma(idioma == Idioma::en      ? Mazo::Idioma::en
                       : idioma == Idioma::ambos ? Mazo::Idioma::ambos
                                                 : Mazo::Idioma::es);
}

int FuenteMazo::calcularRacha() const
{
    return mazo_ ? int(mazo_->calcularRacha()) : 0;
}

void FuenteMazo::usarLlave(const std::optional<QString>& llave)
{
    if (mazo_)
        mazo_->usarLlave(llave);
}
