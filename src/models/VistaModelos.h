#pragma once

// The model library screen: a search, the account's trainings going on now ("Entrenando ahora";
// one opens in the run view) and the library's models ("Modelos") in one or two columns. A model
// opens its page in a sheet; closing the sheet reads the library again. Keeps its last good
// reading; F5 or Ctrl+R reads again. Public API:
//   VistaModelos(vigia, abrirCorrida, padre)
//   cargar(), biblioteca(), falla(), busqueda(), setBusqueda(texto), abierto(), abrirModelo(m)
//   modelosMostrados(), corridasMostradas()
//   VistaModelos::textoSinModelos(), textoSinCoincidencias(busqueda)
//   the parts: campoBusqueda(), botonBorrar(), bloqueVivos(), filasVivas(), rejilla(),
//   mensajeModelos() (null while none), cargando() (null while none), hoja()

#include "models/Biblioteca.h"
#include "models/BuscarModelos.h"
#include "models/HojaModelo.h"
#include "settings/base/Cargando.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class BotonFila;
class BotonIcono;
class Campo;
class Ion;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class RejillaModelos;
class TextoAjuste;
class Vigia;

class VistaModelos : public QWidget {
    Q_OBJECT
public:
    using AbrirCorrida = std::function<void(const API::Eleccion&)>;

    VistaModelos(Vigia* vigia, AbrirCorrida abrirCorrida, QWidget* padre = nullptr);

    QCoro::Task<> cargar();

    const std::optional<API::Biblioteca>& biblioteca() const { return biblioteca_; }
    const std::optional<QString>& falla() const { return falla_; }
    QString busqueda() const { return busqueda_; }
    void setBusqueda(const QString& texto);
    const std::optional<API::Modelo>& abierto() const { return abierto_; }
    void abrirModelo(const API::Modelo& m);

    QList<API::Modelo> modelosMostrados() const;
    QList<API::Corrida> corridasMostradas() const { return vivas_; }

    static QString textoSinModelos();
    static QString textoSinCoincidencias(const QString& busqueda);

    QLineEdit* campoBusqueda() const { return linea_; }
    BotonIcono* botonBorrar() const { return borrar_; }
    QWidget* bloqueVivos() const { return bloqueVivos_; }
    QList<BotonFila*> filasVivas() const;
    RejillaModelos* rejilla() const { return rejilla_; }
    TextoAjuste* mensajeModelos() const { return mensaje_; }
    Cargando* cargando() const { return cargando_; }
    HojaModelo* hoja() const { return hoja_; }

signals:
    void cargado();
    void hojaCerrada();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ponerBiblioteca(const API::Biblioteca& b);
    void mostrarVivas();
    void mostrarModelos();
    void colocar();
    void mostrarCeldas();

    QPointer<Vigia> vigia_;
    AbrirCorrida abrirCorrida_;
    std::optional<API::Biblioteca> biblioteca_;
    IndiceModelos indice_;
    std::optional<QString> falla_;
    // Bumped by each load: only the latest one's reply is shown.
    quint64 carga_ = 0;
    std::optional<API::Modelo> abierto_;
    QString busqueda_;
    QList<API::Corrida> vivas_;
    QList<int> mostrados_;

    QScrollArea* area_ = nullptr;
    QWidget* lienzo_ = nullptr;
    QWidget* columna_ = nullptr;
    Campo* campo_ = nullptr;
    Ion* lupa_ = nullptr;
    QLineEdit* linea_ = nullptr;
    BotonIcono* borrar_ = nullptr;
    QWidget* bloqueVivos_ = nullptr;
    QVBoxLayout* filasVivas_ = nullptr;
    QVBoxLayout* contenidoModelos_ = nullptr;
    QPointer<Cargando> cargando_;
    TextoAjuste* mensaje_ = nullptr;
    RejillaModelos* rejilla_ = nullptr;
    QPointer<HojaModelo> hoja_;
};
