/*
 * Lays out a list of models as a grid of equal rows while keeping widgets just for the cells near
 * the visible area. The grid takes its full height from arithmetic alone, so a scrolling parent
 * can size itself without the cells existing. mostrar() is the centre: it turns a visible
 * rectangle into a range of indices, drops cells outside it and makes the missing ones. The last
 * rectangle is remembered, so a new list, column count or width can replay it.
 */
#include "models/RejillaModelos.h"

#include "design/Aparecer.h"
#include "design/BotonFila.h"
#include "models/FilasModelos.h"

#include <algorithm>

RejillaModelos::RejillaModelos(QWidget* padre) : QWidget(padre)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
}

// Measures a throwaway row on first use and caches the height; 0 means not measured yet.
int RejillaModelos::altoFila() const
{
    if (altoFila_ == 0) {
        // Every row holds the same 44-point badge: one sample gives the height of all.
        API::Modelo muestra;
        muestra.name = QStringLiteral("m");
        BotonFila fila(new FilaModelo(muestra), false, std::nullopt, 26, 12);
        altoFila_ = fila.sizeHint().height();
    }
    return altoFila_;
}

void RejillaModelos::ponerModelos(const QList<API::Modelo>& modelos)
{
    // An equal list returns early, so a refresh without changes keeps the present cells.
    if (modelos == modelos_)
        return;
    modelos_ = modelos;
    olvidarCeldas();
    ajustarAlto();
    mostrar(visible_);
}

// Values outside the range are pulled in: 0 becomes 1 and 5 becomes 2. Existing cells are moved,
// not remade.
void RejillaModelos::setColumnas(int columnas)
{
    columnas = std::clamp(columnas, 1, 2);
    if (columnas_ == columnas)
        return;
    columnas_ = columnas;
    ajustarAlto();
    for (auto it = celdas_.cbegin(); it != celdas_.cend(); ++it)
        if (it.value())
            it.value()->setGeometry(cuadro(it.key()));
    mostrar(visible_);
}

void RejillaModelos::ajustarAlto()
{
    // The height depends on the rows alone, not on the width: the grid asks for exactly it.
    setFixedHeight(heightForWidth(width()));
}

// With two columns and a width of 414, a cell is (414 - 14) / 2 = 200 wide; index 3 is row 1,
// column 1, so its x is 214.
QRect RejillaModelos::cuadroEn(int indice, int ancho) const
{
    const int fila = indice / columnas_, columna = indice % columnas_;
    const int anchoCelda = columnas_ == 2 ? (ancho - entreColumnas) / 2 : ancho;
    return QRect(columna * (anchoCelda + entreColumnas), fila * (altoFila() + entreFilas), anchoCelda, altoFila());
}

QRect RejillaModelos::cuadro(int indice) const
{
    return cuadroEn(indice, width());
}

int RejillaModelos::heightForWidth(int) const
{
    if (modelos_.isEmpty())
        return 0;
    // Rounds up: five models in two columns give (5 + 1) / 2 = 3 rows, with two gaps between them.
    const int filas = (int(modelos_.size()) + columnas_ - 1) / columnas_;
    return filas * altoFila() + (filas - 1) * entreFilas;
}

QSize RejillaModelos::sizeHint() const
{
    return QSize(400, heightForWidth(400));
}

QSize RejillaModelos::minimumSizeHint() const
{
    return QSize(10, heightForWidth(10));
}

void RejillaModelos::mostrar(const QRect& visible)
{
    // Stored before the early return, so a rectangle that arrives before the models is used once
    // they come.
    visible_ = visible;
    if (modelos_.isEmpty() || visible.height() <= 0 || width() <= 0)
        return;
    const int paso = altoFila() + entreFilas;
    // A screen's worth above and below stays made, so scrolling does not rebuild every row.
    const int margen = visible.height();
    // With rows 72 apart and a view from 720 that is 360 high, the rows run from (720 - 360) / 72
    // = 5 to (1079 + 360) / 72 = 19. Two columns make that indices 10 to 39, cut at the last
    // model.
    const int primera = std::max(0, (visible.top() - margen) / paso);
    const int ultima = std::min<int>((int(modelos_.size()) - 1) / columnas_, (visible.bottom() + margen) / paso);
    const int desde = primera * columnas_;
    const int hasta = std::min<int>(int(modelos_.size()) - 1, ultima * columnas_ + columnas_ - 1);
    for (auto it = celdas_.begin(); it != celdas_.end();) {
        if (it.key() < desde || it.key() > hasta) {
            if (it.value())
                it.value()->deleteLater();
            it = celdas_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = desde; i <= hasta; ++i) {
        if (celdas_.value(i))
            continue;
        const API::Modelo& m = modelos_[i];
        auto* celda = new BotonFila(new FilaModelo(m), m.inUse, std::nullopt, 26, 12, this);
        celda->setAccessibleName(m.name);
        celda->setGeometry(cuadro(i));
        // The handler owns a copy because modelos_ may be replaced while the cell still exists.
        const API::Modelo copia = m;
        connect(celda, &BotonFila::pulsado, this, [this, copia] { emit elegido(copia); });
        Aparecer::aplicar(celda, QStringLiteral("modelos"), i + 3, false);
        celda->show();
        celdas_.insert(i, celda);
    }
}

QList<BotonFila*> RejillaModelos::celdas() const
{
    QList<BotonFila*> lista;
    // Walks the indices because a QHash has no order; the result follows the list of models.
    for (int i = 0; i < modelos_.size(); ++i)
        if (BotonFila* c = celdas_.value(i))
            lista.append(c);
    return lista;
}

// Deletion is deferred because a listener of elegido() could set a new list while the clicked cell
// is still emitting.
void RejillaModelos::olvidarCeldas()
{
    for (const auto& c : std::as_const(celdas_))
        if (c)
            c->deleteLater();
    celdas_.clear();
}

void RejillaModelos::resizeEvent(QResizeEvent*)
{
    for (auto it = celdas_.cbegin(); it != celdas_.cend(); ++it)
        if (it.value())
            it.value()->setGeometry(cuadro(it.key()));
    mostrar(visible_);
}
