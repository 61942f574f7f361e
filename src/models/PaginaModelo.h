#pragma once

// The page of one library model, shown in a sheet: its version badge, name, owner and date; the
// activation card for administrators ("Usar" makes it the platform's model); the "Probar" card;
// and the results of the run that trained it once its progress has been read. Keeps its last
// good reading; F5 or Ctrl+R reads again; Escape closes. Public API:
//   PaginaModelo(modelo, admin, cerrar, padre)
//   cargar()          reads the model's progress; usar()   the activation
//   p(), falla(), leido() (a read has succeeded), enUso(), cambio()
//   PaginaModelo::textoDueno(m)   "@user", else the owner's name, else empty
//   PaginaModelo::textoFecha(m)   "Nació el <day>" with `born`, else the creation date
//   the parts: cabecera(), tarjetaActivacion() (null for non-administrators), botonUsar(),
//   probar(), resultados() (null while none), cargando() (null while none), botonCerrar()

#include "models/Biblioteca.h"
#include "models/ResultadosModelo.h"
#include "settings/base/Cargando.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class BotonTavro;
class Cambio;
class Chip;
class ProbarModelo;
class QScrollArea;
class QVBoxLayout;
class TextoAjuste;

class PaginaModelo : public QWidget {
    Q_OBJECT
public:
    PaginaModelo(API::Modelo modelo, bool admin, std::function<void()> cerrar, QWidget* padre = nullptr);

    QCoro::Task<> cargar();
    void usar();

    const API::Modelo& modelo() const { return modelo_; }
    bool admin() const { return admin_; }
    const std::optional<Progreso>& p() const { return p_; }
    const std::optional<QString>& falla() const { return falla_; }
    bool leido() const { return leido_; }
    bool enUso() const { return enUso_; }
    Cambio* cambio() const { return cambio_; }

    static QString textoDueno(const API::Modelo& m);
    static QString textoFecha(const API::Modelo& m);

    QWidget* cabecera() const { return cabecera_; }
    QWidget* tarjetaActivacion() const { return activacion_; }
    BotonTavro* botonUsar() const { return usar_; }
    ProbarModelo* probar() const { return probar_; }
    ResultadosModelo* resultados() const { return resultados_; }
    Cargando* cargando() const { return cargando_; }
    BotonTavro* botonCerrar() const { return cerrarBoton_; }
    QScrollArea* area() const { return area_; }

signals:
    void cargado();
    void enUsoCambio();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    static QCoro::Task<> activar(QString nombre);
    void ponerEnUso();
    void mostrarResultados();
    void colocar();

    API::Modelo modelo_;
    bool admin_;
    std::function<void()> cerrar_;
    std::optional<Progreso> p_;
    std::optional<QString> falla_;
    bool leido_ = false;
    // Bumped by each load: only the latest one's reply is shown.
    quint64 carga_ = 0;
    bool enUso_;
    Cambio* cambio_;
    int generacion_ = 0;

    QScrollArea* area_ = nullptr;
    QWidget* barra_ = nullptr;
    BotonTavro* cerrarBoton_ = nullptr;
    QWidget* cabecera_ = nullptr;
    Chip* chipEnUso_ = nullptr;
    QWidget* activacion_ = nullptr;
    TextoAjuste* tituloActivacion_ = nullptr;
    TextoAjuste* explicacion_ = nullptr;
    BotonTavro* usar_ = nullptr;
    ProbarModelo* probar_ = nullptr;
    QWidget* zona_ = nullptr;
    QPointer<ResultadosModelo> resultados_;
    std::optional<Progreso> enPantalla_;
    QPointer<Cargando> cargando_;
};
