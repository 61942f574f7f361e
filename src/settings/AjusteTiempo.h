#pragma once

// The usage-time screen: time on the service today and on average, a chart of the last seven
// days, the time per section, and the switch that stops the service measuring it. The service
// measures and sums; the screen shows the figures and sends the switch.
// Public API:
//   AjusteTiempo::Tiempo            {porDia, porSeccion, hoy, promedio, medir}; Tiempo::fromJson
//   duracion(segundos)              "1 h 5 min"; zero units left out, seconds dropped, 0: "0 min"
//   hoyLocal(ahora)                 the local calendar day of an instant
//   diasSemana(hoy)                 the seven days up to today, oldest first
//   valoresSemana(porDia, hoy)      seconds of each of those days (0 when the reply lacks one)
//   escala(valores)                 the largest value, at least 60
//   altoBarra(valor, escala)        max(4, valor × 90 ÷ escala)
//   letraDia(dia)                   es_PR's narrow weekday letter
//   nombreSeccion(clave)            the section's name, or the key itself
//   filasSecciones(porSeccion)      the first four sections, each against the largest of all
//   AjusteTiempo(volver, padre), cargar(), guardarMedir(v) (throws), cambiarMedir(v)
//   datos(), falla(), cambio(), cargando(), interruptor(), grafica(), tarjetaSecciones()

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QDate>
#include <QJsonValue>
#include <QList>

#include <optional>

class Cambio;
class Cargando;
class FilaInterruptor;

class AjusteTiempo : public PantallaAjuste {
    Q_OBJECT
public:
    struct Tiempo {
        struct Dia {
            QString dia;
            qint64 segundos = 0;
            bool operator==(const Dia&) const = default;
        };
        struct PorSeccion {
            QString seccion;
            qint64 segundos = 0;
            bool operator==(const PorSeccion&) const = default;
        };
        QList<Dia> porDia;
        QList<PorSeccion> porSeccion;
        qint64 hoy = 0;
        double promedio = 0;
        bool medir = false;

        bool operator==(const Tiempo&) const = default;
        static Tiempo fromJson(const QJsonValue& valor);
    };

    struct FilaSeccion {
        QString clave;
        QString nombre;
        double valor = 0;
        bool operator==(const FilaSeccion&) const = default;
    };

    explicit AjusteTiempo(std::function<void()> volver, QWidget* padre = nullptr);

    static QString duracion(qint64 segundos);
    static QDate hoyLocal(const QDateTime& ahora);
    static QList<QDate> diasSemana(const QDate& hoy);
    static QList<qint64> valoresSemana(const QList<Tiempo::Dia>& porDia, const QDate& hoy);
    static qint64 escala(const QList<qint64>& valores);
    static qreal altoBarra(qint64 valor, qint64 escala);
    static QString letraDia(const QDate& dia);
    static QString nombreSeccion(const QString& clave);
    static QList<FilaSeccion> filasSecciones(const QList<Tiempo::PorSeccion>& porSeccion);

    const std::optional<Tiempo>& datos() const { return datos_; }
    const std::optional<QString>& falla() const { return falla_; }
    Cambio* cambio() const { return cambio_; }
    Cargando* cargando() const { return cargando_; }
    FilaInterruptor* interruptor() const { return interruptor_; }
    QWidget* grafica() const { return grafica_; }
    QWidget* tarjetaSecciones() const { return secciones_; }
    // The tiles' texts, "Hoy" then "Promedio diario".
    QStringList textosTiles() const;

    QCoro::Task<> cargar();
    QCoro::Task<> guardarMedir(bool medir);
    // The switch's action; the task ends when the PATCH has been answered.
    QCoro::Task<> cambiarMedir(bool medir);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QCoro::Task<> medirConCambio(std::function<QCoro::Task<>()> trabajo);
    void ponerDatos(const Tiempo& datos);
    void mostrar();

    std::optional<Tiempo> datos_;
    std::optional<QString> falla_;
    // Switch sends, counted: a reply older than one already shown is dropped, and a load asked
    // before a send (or while one was out) is older than what that send answers.
    quint64 envios_ = 0;
    quint64 tomado_ = 0;
    int enVuelo_ = 0;
    Cambio* cambio_;
    Cargando* cargando_;
    QWidget* contenido_ = nullptr;
    FilaInterruptor* interruptor_ = nullptr;
    QWidget* grafica_ = nullptr;
    QWidget* secciones_ = nullptr;
};
