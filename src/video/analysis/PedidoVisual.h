#pragma once

#include "video/analysis/Mirada.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class MotorVision;

// A question asked of one sampled frame.
using PruebaMirada = std::function<bool(const Mirada&)>;

// What a request says is seen: the word shown back to the user, whether it asks for where the
// thing is not seen (or not touched), the test on a frame, and the kinds of thing the engine has
// to look for so that the test means something (`MotorVision::tipoPersona`, an animal id…).
struct PedidoVisual {
    QString palabra;
    bool negado = false;
    PruebaMirada prueba;
    // The kinds an engine must see to answer it (`MotorVision::tipos`): "persona", "gato",
    // "perro", "escena", and "mano" for touch requests.
    QStringList tipos;
};

// Whether `motor` looks for every kind the request needs: when it does not, its frames cannot
// tell where the thing is or is not, and the request has to be refused rather than run.
bool puedeVerPedido(const MotorVision& motor, const PedidoVisual& pedido);

// «donde sale el perro», «sin el gato», «lo que toca al perro»; nothing when the request names
// nothing that can be seen.
std::optional<PedidoVisual> interpretarPedidoVisual(const QString& pedido);

// The stretches of source time, in order and apart, where the test holds (or, `negado`, where it
// fails): one-frame gaps are bridged and each frame stands for `paso` around its time.
QList<std::pair<double, double>> buscarTramosVisuales(bool negado, const PruebaMirada& prueba,
                                                      const QList<Mirada>& miradas, double duracion, double paso);
// The same over sources laid one after another, each (start, end) on the common clock: each
// source's frames are judged on their own, a stretch that reaches a source's last frame ends where
// that source ends, and a source whose frames are not in yet gives none.
QList<std::pair<double, double>> buscarTramosVisuales(bool negado, const PruebaMirada& prueba,
                                                      const QList<Mirada>& miradas,
                                                      const QList<std::pair<double, double>>& fuentes, double paso);

// The tests the reader hands out. Animal ids are the recogniser's ("Cat", "Dog"), scene ids the
// classifier's ("grass").
PruebaMirada verAnimal(const QString& id);
PruebaMirada verPersona();
PruebaMirada verEscena(const QStringList& ids);
PruebaMirada verToque(const QString& id);
