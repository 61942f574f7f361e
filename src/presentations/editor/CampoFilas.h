#pragma once

// A field that holds a list of rows (the figures of a "cifras" slide, the points of a list…):
// one card per row with an editor per column and "Subir", "Bajar", "Quitar", then "Añadir".
// Holds no rows of its own: they come from the value at each ponerValor, and every change hands
// the whole new value to `alCambiar` (none removes the field). Public API:
//   leerFilas(valor, columnas)        the rows a value holds (a bare element under the first key)
//   escribirFilas(filas)              the value the rows are stored as: empty texts, empty lists
//                                     and nulls dropped; none when there are no rows
//   guardarTextoColumna(clave, texto) a text column's entry: a number for "valor" when the whole
//                                     text reads as one ("12.5", "-3", "007"), else the text
//   leerColumna(tipo, entrada) / guardarColumna(…) live in ColumnaDe
//   CampoFilas(etiqueta, columnas, valor, obra, alCambiar), ponerValor(valor), tarjetas()
//   ponerDestinoFilas(fijar, avisar)   where a picture column's import goes, bound to its row
//                                      as the import starts (see CampoImagen::ponerDestino)
//   ColumnaDe(columna, entrada, obra, alCambiar), ponerEntrada(entrada), control()

#include "presentations/document/CatalogoDiapositivas.h"
#include "presentations/document/Valor.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ObraEditable;
class QVBoxLayout;
class BotonRedondo;
class QAbstractScrollArea;

QList<Valor::Objeto> leerFilas(const std::optional<Valor>& valor, const QList<ColumnaEsquema>& columnas);
std::optional<Valor> escribirFilas(const QList<Valor::Objeto>& filas);
Valor guardarTextoColumna(const QString& clave, const QString& texto);

class ColumnaDe : public QWidget {
    Q_OBJECT
public:
    ColumnaDe(const ColumnaEsquema& columna, std::optional<Valor> entrada, ObraEditable* obra,
              std::function<void(std::optional<Valor>)> alCambiar, QWidget* padre = nullptr);
    void ponerEntrada(const std::optional<Valor>& entrada);
    QWidget* control() const { return control_; }

private:
    ColumnaEsquema columna_;
    QWidget* control_ = nullptr;
};

class CampoFilas : public QWidget {
    Q_OBJECT
public:
    CampoFilas(const QString& etiqueta, QList<ColumnaEsquema> columnas, std::optional<Valor> valor, ObraEditable* obra,
               std::function<void(std::optional<Valor>)> alCambiar, QWidget* padre = nullptr);

    void ponerValor(const std::optional<Valor>& valor);
    // Gives, for row `fila` and picture column `columna`, where an import's path goes (false
    // when that row is gone meanwhile). Without it the path goes through `alCambiar` while the
    // row's card still exists.
    using FijarFila = std::function<std::function<bool(const QString& ruta)>(int fila, const QString& columna)>;
    void ponerDestinoFilas(FijarFila fijar, std::function<void()> avisar = {});
    // One card a row; a card gets its editors once it comes into view.
    QList<QWidget*> tarjetas() const;
    // The column editor of row `fila`, column `columna`, and the row's three buttons (the card
    // gets its editors now if it had none yet).
    ColumnaDe* columnaDe(int fila, int columna) const;
    BotonRedondo* botonDe(int fila, int cual) const;
    QWidget* botonAnadir() const { return anadir_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class Tarjeta;
    void construirVisibles();
    void seguirDesplazamiento();
    Valor::Objeto filaActual(int fila) const;
    void escribir(const QList<Valor::Objeto>& filas);
    void mostrar();

    QList<ColumnaEsquema> columnas_;
    std::optional<Valor> valor_;
    ObraEditable* obra_;
    std::function<void(std::optional<Valor>)> alCambiar_;
    FijarFila fijarFila_;
    std::function<void()> avisar_;
    QVBoxLayout* lista_;
    QList<Tarjeta*> tarjetas_;
    QWidget* anadir_;
    QPointer<QAbstractScrollArea> area_;
    // Its viewport, watched for size: events come to it while the area itself is being destroyed.
    QPointer<QWidget> vista_;
};
