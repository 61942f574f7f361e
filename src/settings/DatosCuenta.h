#pragma once

// The account data that every screen of the settings sheet shares: the account record, the
// last failure to load it and the number of open sessions. One per opening of the sheet.
// Public API:
//   CuentaWeb                the record of GET /api/account; CuentaWeb::fromJson (camel-case keys,
//                            after the web client's snake-case conversion)
//   DatosCuenta(padre), cuenta(), falla(), sesionesAbiertas()
//   setCuenta / setFalla / setSesionesAbiertas   a screen writes back what its own change returned
//   cargar()                 the account, then the sessions' count; never throws. What a screen
//                            wrote back after a load began is kept over that load's reply
//   signals cuentaCambio(), fallaCambio(), sesionesCambio(), cambio() (after any of the three)

#include <QJsonValue>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

struct CuentaWeb {
    qint64 id = 0;
    QString usuario;
    QString correo;
    QString nombre;
    std::optional<QString> organizacion;
    bool admin = false;
    QString creada;
    bool soporte = false;
    std::optional<QString> soporteDesde;
    QString region;
    std::optional<QString> avatar;

    bool operator==(const CuentaWeb&) const = default;
    // Throws `API::ErrorLectura` when a required key is missing or a value has the wrong kind.
    static CuentaWeb fromJson(const QJsonValue& valor);
};

class DatosCuenta : public QObject {
    Q_OBJECT
public:
    explicit DatosCuenta(QObject* padre = nullptr);

    const std::optional<CuentaWeb>& cuenta() const { return cuenta_; }
    const std::optional<QString>& falla() const { return falla_; }
    std::optional<int> sesionesAbiertas() const { return sesionesAbiertas_; }

    void setCuenta(const std::optional<CuentaWeb>& cuenta);
    void setFalla(const std::optional<QString>& falla);
    void setSesionesAbiertas(std::optional<int> sesiones);

    QCoro::Task<> cargar();

    // How many sessions a reply of /api/account/sessions lists: the length of a top-level
    // array, else none (an empty body counts as an empty object).
    static std::optional<int> contarSesiones(const QByteArray& cuerpo);

signals:
    void cuentaCambio();
    void fallaCambio();
    void sesionesCambio();
    void cambio();

private:
    void ponerCuenta(const std::optional<CuentaWeb>& cuenta);
    void ponerSesionesAbiertas(std::optional<int> sesiones);

    // Loads, and writes back from screens, counted: a late load never covers newer data.
    quint64 cargas_ = 0;
    quint64 cuentaAplicada_ = 0;
    quint64 sesionesAplicadas_ = 0;
    quint64 escriturasCuenta_ = 0;
    quint64 escriturasSesiones_ = 0;
    std::optional<CuentaWeb> cuenta_;
    std::optional<QString> falla_;
    std::optional<int> sesionesAbiertas_;
};
