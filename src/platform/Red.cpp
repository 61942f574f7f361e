#include "platform/Red.h"

#include "platform/Modulo.h"
#include "platform/ProximaSenal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMultiHash>
#include <QPointer>
#include <QTimer>

#include <iterator>

#include <arpa/inet.h>
#include <netinet/in.h>

QCoro::Task<> Transferencia::fin()
{
    if (acabada())
        co_return;
    auto senal = proximaSenal(this, &Transferencia::terminada);
    co_await senal;
}

void SoltarTransferencia::operator()(Transferencia* t) const
{
    if (!t)
        return;
    t->disconnect();
    if (!t->acabada())
        t->abortar();
    t->deleteLater();
}

namespace {

// What every request gets when the module cannot be loaded: a transfer that ends at once, from
// the event loop, with the reason.
class TransferenciaFallida : public Transferencia {
public:
    explicit TransferenciaFallida(QString razon) : razon_(std::move(razon))
    {
        QTimer::singleShot(0, this, [this] {
            acabada_ = true;
            emit terminada();
        });
    }
    QByteArray leerTodo() override { return {}; }
    std::optional<int> estadoHttp() const override { return std::nullopt; }
    QNetworkReply::NetworkError error() const override { return QNetworkReply::UnknownNetworkError; }
    QString textoError() const override { return razon_; }
    QList<QNetworkReply::RawHeaderPair> cabeceras() const override { return {}; }
    bool acabada() const override { return acabada_; }
    void abortar() override { }

private:
    QString razon_;
    bool acabada_ = false;
};

class RedAusente final : public Red {
public:
    explicit RedAusente(QString razon) : razon_(std::move(razon)) { }
    QNetworkAccessManager* nuevoCliente(Clase, QObject*) override { return nullptr; }
    Transferencia* lanzar(QNetworkAccessManager*, const Peticion&) override { return new TransferenciaFallida(razon_); }
    // Answered without the module, so that a local address is refused for what it is, not for
    // the module's absence.
    bool esDeEsteEquipo(const QString& host) const override
    {
        in_addr v4 {};
        if (inet_pton(AF_INET, host.toLatin1().constData(), &v4) == 1)
            return (ntohl(v4.s_addr) >> 24) == 127;
        in6_addr v6 {};
        return inet_pton(AF_INET6, host.toLatin1().constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
    }
    const QString& razon() const { return razon_; }

private:
    QString razon_;
};

RedAusente*& ausente()
{
    static RedAusente* red = nullptr;
    return red;
}

// The transfers that carry a credential, by its Authorization value. Their owners may silence
// them (no signal reaches here), so the ended and deleted ones are dropped as the list is used.
QMultiHash<QByteArray, QPointer<Transferencia>>& conCredencial()
{
    static QMultiHash<QByteArray, QPointer<Transferencia>> transferencias;
    return transferencias;
}

void soltarAcabadas()
{
    auto& todas = conCredencial();
    for (auto it = todas.begin(); it != todas.end();)
        it = !it.value() || it.value()->acabada() ? todas.erase(it) : std::next(it);
}

Red::Fabrica& fabricaInstalada()
{
    static Red::Fabrica fabrica = nullptr;
    return fabrica;
}

Red* cargar()
{
    Red::Fabrica fabrica = fabricaInstalada();
    if (!fabrica) {
        QString error;
        fabrica = reinterpret_cast<Red::Fabrica>(entradaDeModulo(QStringLiteral("libtavro_red.so"), Red::kEntrada, error));
        if (!fabrica) {
            const bool falta = !QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libtavro_red.so")));
            const QString causa = falta ? QStringLiteral("falta libtavro_red.so junto al programa") : error;
            ausente() = new RedAusente(QStringLiteral("No se pudo cargar la red de la consola (%1).").arg(causa));
            return ausente();
        }
    }
    return fabrica();
}

} // namespace

void Red::instalar(Fabrica fabrica)
{
    fabricaInstalada() = fabrica;
}

std::optional<QString> Red::sinModulo()
{
    actual();
    if (!ausente())
        return std::nullopt;
    return ausente()->razon();
}

Transferencia* Red::enviar(QNetworkAccessManager* cliente, const Peticion& peticion)
{
    Transferencia* t = lanzar(cliente, peticion);
    soltarAcabadas();
    for (const auto& [nombre, valor] : peticion.cabeceras)
        if (t && nombre.compare("Authorization", Qt::CaseInsensitive) == 0)
            conCredencial().insert(valor, t);
    return t;
}

bool Red::enCurso(const QByteArray& autorizacion)
{
    soltarAcabadas();
    return conCredencial().contains(autorizacion);
}

Red& Red::actual()
{
    // Kept for the process's life, like the module it comes from.
    static Red* red = cargar();
    return *red;
}
