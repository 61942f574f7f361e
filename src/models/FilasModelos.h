#pragma once

// The rows of the model library, each the content of a raised row button.
//   FilaModelo(m)   version badge, name with "En uso" and the accounts, birth or creation date,
//                   "Para probar" for an unmeasured model, and a chevron
//   FilaVivo(c)     a flash tile, the run's name and phase, its percentage, and a chevron
//   textoCuentas(n)          none for 0, "1 cuenta", "<n> cuentas" (no grouping)
//   fechaFila(m)             "Nació el <day>" with `born`, else the creation date
//   porcentajeCorrida(c)     step / total as a whole percentage; none without both, or total < 1
//   faseCorrida(c)           the phase's display name ("entrenando" without one)

#include "models/Biblioteca.h"
#include "service/Registros.h"

#include <QWidget>

#include <optional>

std::optional<QString> textoCuentas(qint64 n);
QString fechaFila(const API::Modelo& m);
std::optional<QString> porcentajeCorrida(const API::Corrida& c);
QString faseCorrida(const API::Corrida& c);

class FilaModelo : public QWidget {
    Q_OBJECT
public:
    explicit FilaModelo(const API::Modelo& m, QWidget* padre = nullptr);
};

class FilaVivo : public QWidget {
    Q_OBJECT
public:
    explicit FilaVivo(const API::Corrida& c, QWidget* padre = nullptr);
};
