/*
 * Keeps the guards in one process-wide list and runs them as a chain of callbacks. Each guard gets
 * a responder, and its answer either starts the next guard or ends the pass with false.
 */
#include "platform/PuertaSalida.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace {

struct Puesto {
    QPointer<QObject> dueno;
    PuertaSalida::Guardia guardia;
};

QList<Puesto>& puestos()
{
    static QList<Puesto> lista;
    return lista;
}

// An owner is tested when its turn comes, since it may die while an earlier guard is still asking.
// With no guard left, `luego` hears true.
void pasarDesde(std::shared_ptr<const QList<Puesto>> lista, qsizetype i, std::function<void(bool)> luego)
{
    while (i < lista->size() && !lista->at(i).dueno)
        ++i;
    if (i >= lista->size()) {
        luego(true);
        return;
    }
    lista->at(i).guardia([lista, i, luego](bool sigue) {
        if (sigue)
            pasarDesde(lista, i + 1, luego);
        else
            luego(false);
    });
}

} // namespace

namespace PuertaSalida {

void poner(QObject* dueno, Guardia guardia)
{
    puestos().removeIf([](const Puesto& p) { return !p.dueno; });
    puestos().append(Puesto{dueno, std::move(guardia)});
}

void pasar(std::function<void(bool)> luego)
{
    puestos().removeIf([](const Puesto& p) { return !p.dueno; });
    // The guards standing now: one put up meanwhile waits for the next way out.
    pasarDesde(std::make_shared<const QList<Puesto>>(puestos()), 0, std::move(luego));
}

} // namespace PuertaSalida
