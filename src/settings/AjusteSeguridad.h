#pragma once

// The security check-up: the account's security summary from the service, the number of points
// to review (an old or unknown password, more than five devices), and five rows, three of which
// open the screen that fixes their point. It changes nothing on the service.
// Public API:
//   AjusteSeguridad::Datos       {claveCambiada, dispositivos, ultimoDispositivoNuevo, soporte,
//                                ultimoAcceso}; Datos::fromJson
//   claveARevisar(datos, ahora)  the password check (at most 31,536,000 s old is fine)
//   dispositivosARevisar(datos)  more than five devices
//   revisar(datos, ahora)        how many checks need review, 0 to 2
//   resumen(n)                   {icon, danger, title, line} of the summary
//   textoClave(datos, ahora), textoDispositivos(n), filas(datos, ahora)   the five rows' data
//   AjusteSeguridad(empujar, volver, padre), cargar(), datos(), falla(), cargando()
//   titulo() of the summary shown now, botones() (the three tappable rows)

#include "settings/PantallaAjuste.h"
#include "settings/Ajuste.h"
#include "settings/FilaAjuste.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QJsonValue>
#include <QList>

#include <optional>

class Cargando;
class EstiloFila;

class AjusteSeguridad : public PantallaAjuste {
    Q_OBJECT
public:
    struct Datos {
        std::optional<QString> claveCambiada;
        qint64 dispositivos = 0;
        std::optional<QString> ultimoDispositivoNuevo;
        bool soporte = false;
        std::optional<QString> ultimoAcceso;

        static Datos fromJson(const QJsonValue& valor);
    };

    struct Resumen {
        QString ico;
        bool peligro = false;
        QString titulo;
        QString linea;
    };

    struct Fila {
        FilaAjuste::Datos datos;
        std::optional<Ajuste> abre;
    };

    AjusteSeguridad(std::function<void(const Ajuste&)> empujar, std::function<void()> volver, QWidget* padre = nullptr);

    static constexpr qint64 unAno = 31536000;
    static bool claveARevisar(const Datos& datos, const QDateTime& ahora);
    static bool dispositivosARevisar(const Datos& datos) { return datos.dispositivos > 5; }
    static int revisar(const Datos& datos, const QDateTime& ahora);
    static Resumen resumen(int n);
    static QString textoClave(const Datos& datos, const QDateTime& ahora);
    static QString textoDispositivos(qint64 n);
    static QList<Fila> filas(const Datos& datos, const QDateTime& ahora);

    const std::optional<Datos>& datos() const { return datos_; }
    const std::optional<QString>& falla() const { return falla_; }
    Cargando* cargando() const { return cargando_; }
    QString tituloResumen() const { return tituloResumen_; }
    const QList<EstiloFila*>& botones() const { return botones_; }

    QCoro::Task<> cargar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostrar();

    std::function<void(const Ajuste&)> empujar_;
    std::optional<Datos> datos_;
    std::optional<QString> falla_;
    Cargando* cargando_;
    QWidget* contenido_ = nullptr;
    QString tituloResumen_;
    QList<EstiloFila*> botones_;
};
