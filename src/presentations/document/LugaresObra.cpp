// Places in the tree followed through its changes: by the edit's own map of where each slide went
// when it has one, by what they hold otherwise (the JSON editor, a reload, a newer cloud version).
#include "presentations/document/ObraEditable.h"

#include <algorithm>
#include <vector>

namespace {

// Where element `i` of `antes` is in `despues`, or -1. Elements that stayed equal keep their own
// place first; the others are paired, in order, with an equal element that moved. When every other
// element was paired and the lengths agree, an element left unpaired was edited where it stands;
// otherwise (a rewrite, another device's version) its index may hold another slide now: it is gone.
int seguirIndice(const Valor::Lista& antes, const Valor::Lista& despues, int i)
{
    if (i < 0 || i >= antes.size())
        return -1;
    if (i < despues.size() && antes.at(i) == despues.at(i))
        return i;
    const qsizetype n = antes.size(), m = despues.size();
    std::vector<int> pareja(size_t(n), -1);
    std::vector<bool> tomado(size_t(m), false);
    for (qsizetype k = 0; k < std::min(n, m); ++k)
        if (antes.at(k) == despues.at(k)) {
            pareja[size_t(k)] = int(k);
            tomado[size_t(k)] = true;
        }
    for (qsizetype k = 0; k < n; ++k) {
        if (pareja[size_t(k)] >= 0)
            continue;
        for (qsizetype j = 0; j < m; ++j)
            if (!tomado[size_t(j)] && antes.at(k) == despues.at(j)) {
                pareja[size_t(k)] = int(j);
                tomado[size_t(j)] = true;
                break;
            }
    }
    if (pareja[size_t(i)] >= 0)
        return pareja[size_t(i)];
    const bool solo = n == m && std::count(pareja.begin(), pareja.end(), -1) == 1;
    return solo && !tomado[size_t(i)] ? i : -1;
}

Valor::Lista listaDe(const Valor::Objeto& objeto, const QString& clave) { return objeto.value(clave).lista(); }

} // namespace

std::shared_ptr<const ObraEditable::Lugar> ObraEditable::seguirLugar(int diapositiva, const QString& clave, int fila)
{
    auto lugar = std::make_shared<Lugar>();
    const Valor::Lista diapositivas = listaDe(contenido_, QStringLiteral("diapositivas"));
    if (diapositiva >= 0 && diapositiva < diapositivas.size()) {
        lugar->diapositiva = diapositiva;
        lugar->clave = clave;
        if (!clave.isEmpty() && fila >= 0 && fila < listaDe(diapositivas.at(diapositiva).objeto(), clave).size())
            lugar->fila = fila;
    }
    std::erase_if(lugares_, [](const std::weak_ptr<Lugar>& l) { return l.expired(); });
    if (lugar->vigente())
        lugares_.push_back(lugar);
    return lugar;
}

ObraEditable::Mapa ObraEditable::invertir(const std::optional<Mapa>& mapa, qsizetype tamano)
{
    Mapa inverso(size_t(tamano), -1);
    for (size_t k = 0; mapa && k < mapa->size(); ++k)
        if (const int j = (*mapa)[k]; j >= 0 && j < tamano)
            inverso[size_t(j)] = int(k);
    return inverso;
}

void ObraEditable::seguirCambio(const Valor::Objeto& antes, const std::optional<Mapa>& mapa)
{
    std::erase_if(lugares_, [](const std::weak_ptr<Lugar>& l) { return l.expired(); });
    if (lugares_.empty())
        return;
    const Valor::Lista viejas = listaDe(antes, QStringLiteral("diapositivas"));
    const Valor::Lista nuevas = listaDe(contenido_, QStringLiteral("diapositivas"));
    // A map is taken only when it fits the two trees: every slide it keeps is found unchanged
    // where it says (the normalisation may have moved them).
    bool exacto = mapa && mapa->size() == size_t(viejas.size());
    for (size_t k = 0; exacto && k < mapa->size(); ++k) {
        const int j = (*mapa)[k];
        exacto = j < nuevas.size() && (j < 0 || viejas.at(qsizetype(k)) == nuevas.at(j));
    }
    for (const std::weak_ptr<Lugar>& debil : lugares_) {
        const std::shared_ptr<Lugar> lugar = debil.lock();
        if (!lugar || !lugar->vigente())
            continue;
        const int vieja = lugar->diapositiva;
        lugar->diapositiva = exacto && size_t(vieja) < mapa->size() ? (*mapa)[size_t(vieja)] : seguirIndice(viejas, nuevas, vieja);
        if (lugar->diapositiva < 0 || lugar->clave.isEmpty())
            continue;
        lugar->fila = seguirIndice(listaDe(viejas.at(vieja).objeto(), lugar->clave),
                                   listaDe(nuevas.at(lugar->diapositiva).objeto(), lugar->clave), lugar->fila);
    }
}
