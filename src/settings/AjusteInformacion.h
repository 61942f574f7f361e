#pragma once

// The information screen: everything the account holds (GET /api/account/info) in four cards of
// `Dato` rows, "Identidad" beside the other three when the content is at least 640 wide, one
// column otherwise. Until the first load succeeds it shows `Cargando` with the failure, if any;
// a failed reload keeps the cards. Public API:
//   AjusteInformacion::Info (with Info::Por), Info::fromJson (camel-case keys)
//   AjusteInformacion::Tarjeta{titulo, filas}, tarjetas(info)   what the cards say, in order
//   AjusteInformacion(volver, padre), info(), falla(), cargarInformacion()
//   esAncha(ancho), ancha() (the layout now), cargando(), tarjeta(titulo)

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QJsonValue>
#include <QList>
#include <QPair>

class Cargando;

class AjusteInformacion : public PantallaAjuste {
    Q_OBJECT
public:
    struct Info {
        struct Por {
            QString usuario;
            QString nombre;
            bool operator==(const Por&) const = default;
        };
        qint64 id = 0;
        QString usuario;
        QString nombre;
        QString correo;
        std::optional<QString> organizacion;
        bool admin = false;
        QString creada;
        QString region;
        bool soporte = false;
        std::optional<QString> soporteDesde;
        std::optional<QString> terminosVersion;
        std::optional<QString> terminosAceptados;
        qint64 sesiones = 0;
        std::optional<Por> compartidoPor;
        qint64 miembros = 0;

        bool operator==(const Info&) const = default;
        // Throws `API::ErrorLectura` on a missing required key or a value of another kind.
        static Info fromJson(const QJsonValue& valor);
    };

    struct Tarjeta {
        QString titulo;
        QList<QPair<QString, QString>> filas;
        bool operator==(const Tarjeta&) const = default;
    };
    static QList<Tarjeta> tarjetas(const Info& info);

    explicit AjusteInformacion(std::function<void()> volver, QWidget* padre = nullptr);

    const std::optional<Info>& info() const { return info_; }
    const std::optional<QString>& falla() const { return falla_; }
    QCoro::Task<> cargarInformacion();

    static bool esAncha(qreal ancho) { return ancho >= anchoAncho; }
    static constexpr qreal anchoAncho = 640;
    bool ancha() const;
    Cargando* cargando() const { return cargando_; }
    QWidget* tarjeta(const QString& titulo) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostrar();

    std::optional<Info> info_;
    std::optional<QString> falla_;
    Cargando* cargando_;
    QWidget* tarjetas_ = nullptr;
};
