#pragma once

#include "training/cards/ServicioTarjetas.h"
#include "training/cards/Tarjeta.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <variant>

class RelojServicio;

// Stands for a running card request or vote flush of the deck; says when it ends.
class TareaMazo : public QObject {
    Q_OBJECT
signals:
    void terminada();
};

// The deck of training cards. The app makes one and keeps it for its whole life; every main
// window and the account settings see the same deck. It asks the service for cards, takes the
// answers, queues the votes and sends them one by one, and keeps the counters shown to the user.
// Main thread only. Nothing here shows a message: failures only move `estado`.
class Mazo : public QObject {
    Q_OBJECT
public:
    enum class Estado { cargando, listo, vacio, sinConexion };
    enum class Idioma { es, en, ambos };
    enum class Veredicto { agree, disagree, unsure };

    struct Celebracion {
        // The answers of today that reached a multiple of ten, or the streak after it grew.
        struct Diez {
            int cuantas;
            bool operator==(const Diez&) const = default;
        };
        struct Racha {
            qint64 dias;
            bool operator==(const Racha&) const = default;
        };
        using Motivo = std::variant<Diez, Racha>;

        QUuid id;
        Motivo motivo;
        bool operator==(const Celebracion&) const = default;
    };

    struct Voto {
        qint64 id = 0;
        Veredicto veredicto = Veredicto::agree;
        std::optional<API::Respuesta> respuesta; // only with `disagree`
        bool operator==(const Voto&) const = default;
    };

    // `reloj` measures the answer window and the waits of the flush; null is the system clock. It
    // must outlive the deck; the deck's tasks no longer touch it once the deck is gone.
    explicit Mazo(QObject* padre = nullptr, RelojServicio* reloj = nullptr);

    static QString valorCrudo(Idioma idioma);
    static std::optional<Idioma> idiomaDe(const QString& crudo);
    static QList<Idioma> idiomas() { return {Idioma::es, Idioma::en, Idioma::ambos}; }
    static QString valorCrudo(Veredicto veredicto);
    // The language a new deck starts with: the stored one when it is known, else English when the
    // first preferred language is English, else Spanish.
    static Idioma idiomaInicial(const std::optional<QString>& guardado, const QStringList& preferidos);

    const QList<API::Tarjeta>& tarjetas() const { return tarjetas_; }
    Estado estado() const { return estado_; }
    const std::optional<API::Aportes>& aportes() const { return aportes_; }
    int hoy() const { return hoy_; }
    const std::optional<Celebracion>& celebracion() const { return celebracion_; }
    // When the first card was shown, on the deck clock's monotonic reading.
    std::chrono::milliseconds mostradaEn() const { return mostradaEn_; }
    Idioma idioma() const { return idioma_; }
    const std::optional<QString>& llave() const { return llave_; }
    const QSet<qint64>& vistas() const { return vistas_; }
    const QList<Voto>& cola() const { return cola_; }
    bool enviando() const { return !enviando_.isNull(); }
    bool pidiendo() const { return !pidiendo_.isNull(); }
    int hoySinEnviar() const { return hoySinEnviar_; }
    RelojServicio& reloj() const { return *reloj_; }

    // A new language stores itself, empties the deck and asks again.
    void ponerIdioma(Idioma idioma);
    // The current API key (none when signed out); a key starts sending the votes still queued.
    void usarLlave(const std::optional<QString>& llave);
    // Takes the answer to the first card; false when refused (empty deck, or within the answer window).
    bool responder(Veredicto veredicto, const std::optional<API::Respuesta>& respuesta);
    // Drops the cards in the deck for good and asks again; then reloads the counters.
    QCoro::Task<> recargar();
    // The streak to show.
    qint64 calcularRacha() const { return calcularRacha(aportes_, hoy_); }
    static qint64 calcularRacha(const std::optional<API::Aportes>& aportes, int hoy);
    // What an answer celebrates, given the streak before and after it and the count of today
    // after it: a grown streak (only with counters) wins over a tenth answer.
    static std::optional<Celebracion::Motivo> motivoCelebracion(qint64 rachaAntes, qint64 rachaDespues, bool conAportes,
                                                                int hoy);

    // Starts a card request unless one runs or there is no key.
    void pedir();
    // Starts the vote flush unless one runs or there is no key.
    void enviar();
    // Loads the counters with `llave`; a failure, or a reply after the key changed, changes nothing.
    QCoro::Task<> cargarAportes(QString llave);
    // Takes new cards in order, skipping those already taken.
    void agregar(const QList<API::Tarjeta>& nuevas);

    static constexpr std::chrono::milliseconds ventanaRespuesta{600};

signals:
    void tarjetasCambiadas();
    void estadoCambiado();
    void aportesCambiados();
    void hoyCambiado();
    void celebracionCambiada();
    void mostradaEnCambiada();
    void idiomaCambiado();
    void colaCambiada();
    void tareasCambiadas(); // `pidiendo` or `enviando`

private:
    void ponerEstado(Estado e);
    void ponerHoy(int hoy);
    void ponerMostradaEn(std::chrono::milliseconds cuando);
    void aplicarAportes(const API::Aportes& a);
    void cargarAportesAparte(QString llave);
    static QCoro::Task<> tareaPedir(QPointer<Mazo> mazo, QPointer<TareaMazo> tarea, QString llave);
    static QCoro::Task<> tareaEnviar(QPointer<Mazo> mazo, QPointer<TareaMazo> tarea, QString llave);
    static QCoro::Task<> tareaAportes(QPointer<Mazo> mazo, QString llave);

    RelojServicio* reloj_;
    QList<API::Tarjeta> tarjetas_;
    Estado estado_ = Estado::cargando;
    std::optional<API::Aportes> aportes_;
    int hoy_ = 0;
    std::optional<Celebracion> celebracion_;
    std::chrono::milliseconds mostradaEn_;
    Idioma idioma_;
    std::optional<QString> llave_;
    QSet<qint64> vistas_;
    QList<Voto> cola_;
    QPointer<TareaMazo> enviando_;
    QPointer<TareaMazo> pidiendo_;
    int hoySinEnviar_ = 0;
};
