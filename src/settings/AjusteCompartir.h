#pragma once

// The sharing screen (GET /api/account/sharing): who shares their account with the user, with
// "Salir del grupo", and the people the user shares with, each with a removal button. Each change
// runs through one `Cambio` ("Saliste del grupo.", "Quitado.") and reloads the group on success.
// Until the first load succeeds it shows `Cargando`. Public API:
//   AjusteCompartir::Grupo{miembros, compartidoPor}, Grupo::Persona{usuario, nombre, avatar, desde}
//   AjusteCompartir(volver, padre), grupo(), falla(), cambio()
//   cargarGrupo(), salirDelGrupo() (throws), quitarPersona(persona) (throws)
//   salir(), quitar(persona)   what the buttons run: the change, then the reload
//   AjusteCompartir::rutaQuitar(usuario)   the removal's path, the name as one encoded segment;
//                                          none for a name that cannot be one ("", ".", "..")
//   AjusteCompartir::lineaPersona(persona) "@ana · desde el 5 de marzo de 2025"
//   botonSalir(), botonQuitar(usuario), textoNadie()

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QJsonValue>
#include <QList>

class BotonTavro;
class Cambio;
class Cargando;

class AjusteCompartir : public PantallaAjuste {
    Q_OBJECT
public:
    struct Grupo {
        struct Persona {
            QString usuario;
            QString nombre;
            std::optional<QString> avatar;
            QString desde;
            bool operator==(const Persona&) const = default;
            static Persona fromJson(const QJsonValue& valor);
        };
        QList<Persona> miembros;
        std::optional<Persona> compartidoPor;

        bool operator==(const Grupo&) const = default;
        // Throws `API::ErrorLectura` on a missing required key or a value of another kind.
        static Grupo fromJson(const QJsonValue& valor);
    };

    static std::optional<QString> rutaQuitar(const QString& usuario);
    static QString lineaPersona(const Grupo::Persona& persona);

    explicit AjusteCompartir(std::function<void()> volver, QWidget* padre = nullptr);

    const std::optional<Grupo>& grupo() const { return grupo_; }
    const std::optional<QString>& falla() const { return falla_; }
    Cambio* cambio() const { return cambio_; }
    Cargando* cargando() const { return cargando_; }

    QCoro::Task<> cargarGrupo();
    static QCoro::Task<> salirDelGrupo();
    static QCoro::Task<> quitarPersona(Grupo::Persona persona);
    QCoro::Task<> salir();
    QCoro::Task<> quitar(Grupo::Persona persona);

    BotonTavro* botonSalir() const { return salir_; }
    BotonTavro* botonQuitar(const QString& usuario) const { return quitar_.value(usuario); }
    QWidget* textoNadie() const { return nadie_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostrar();
    QCoro::Task<> cambiarYRecargar(QString frase, std::function<QCoro::Task<>()> trabajo);

    std::optional<Grupo> grupo_;
    std::optional<QString> falla_;
    Cambio* cambio_;
    Cargando* cargando_;
    QWidget* contenido_;
    QWidget* grupos_ = nullptr;
    BotonTavro* salir_ = nullptr;
    QHash<QString, BotonTavro*> quitar_;
    QWidget* nadie_ = nullptr;
    quint64 cargas_ = 0;
};
