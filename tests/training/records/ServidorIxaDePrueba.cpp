// Stands in for a project's ".venv/bin/mlx_lm.server": answers GET /v1/models and POST /v1/chat/completions
// on 127.0.0.1. Options before the server's own four arguments say how it behaves:
//   --retraso-ms N        wait N ms before listening (slow to come up)
//   --salir N             exit at once with code N
//   --sin-escuchar        keep running without ever listening (never answers)
//   --chat-estado N       status of every chat reply (default 200)
//   --chat-cuerpo TEXTO   raw body of every chat reply (a bad reply); --chat-cuerpo64 BASE64 the same in base 64
// In its working folder it appends its process id to "arranques.txt" per start, every chat request body
// to "pedidos.jsonl" (one per line) and "SIGTERM" to "senales.txt" when it is asked to end. It writes its
// arguments to its standard output. A chat reply, by default, is
// {"choices": [{"message": {"content": "  Respuesta N \n"}}]} with N the number of messages received.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

int senales = -1;

void alTerminar(int)
{
    static const char linea[] = "SIGTERM\n";
    if (senales >= 0)
        [[maybe_unused]] auto n = ::write(senales, linea, sizeof linea - 1);
    ::_exit(0);
}

void decir(const QString& linea)
{
    std::fputs(qPrintable(linea + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QHttpServerResponse respuestaCruda(const QByteArray& cuerpo, int estado)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"), cuerpo,
                               static_cast<QHttpServerResponse::StatusCode>(estado));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    auto opcion = [&](const QString& nombre) -> std::optional<QString> {
        const qsizetype i = args.indexOf(nombre);
        if (i < 0)
            return std::nullopt;
        return i + 1 < args.size() ? args.at(i + 1) : QString();
    };

    senales = ::open("senales.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
    struct sigaction accion {};
    accion.sa_handler = alTerminar;
    ::sigaction(SIGTERM, &accion, nullptr);

    if (QFile registro(QDir::current().filePath(QStringLiteral("arranques.txt")));
        registro.open(QIODevice::WriteOnly | QIODevice::Append))
        registro.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    decir(QStringLiteral("args=") + args.join(QLatin1Char('|')));

    if (const auto salir = opcion(QStringLiteral("--salir")))
        return salir->toInt();

    const quint16 puerto = opcion(QStringLiteral("--port")).value_or(QStringLiteral("8710")).toUShort();
    const int retraso = opcion(QStringLiteral("--retraso-ms")).value_or(QStringLiteral("0")).toInt();
    const int chatEstado = opcion(QStringLiteral("--chat-estado")).value_or(QStringLiteral("200")).toInt();
    std::optional<QByteArray> chatCuerpo;
    if (const auto texto = opcion(QStringLiteral("--chat-cuerpo")))
        chatCuerpo = texto->toUtf8();
    else if (const auto base64 = opcion(QStringLiteral("--chat-cuerpo64")))
        chatCuerpo = QByteArray::fromBase64(base64->toLatin1());

    QHttpServer servidor;
    servidor.route(QStringLiteral("/v1/models"), QHttpServerRequest::Method::Get, [] {
        decir(QStringLiteral("GET /v1/models"));
        return respuestaCruda(QByteArrayLiteral(R"({"object":"list","data":[{"id":"modelo-prueba"}]})"), 200);
    });
    servidor.route(QStringLiteral("/v1/chat/completions"), QHttpServerRequest::Method::Post,
                   [chatEstado, chatCuerpo](const QHttpServerRequest& pedido) {
                       if (QFile f(QDir::current().filePath(QStringLiteral("pedidos.jsonl")));
                           f.open(QIODevice::WriteOnly | QIODevice::Append))
                           f.write(QJsonDocument::fromJson(pedido.body()).toJson(QJsonDocument::Compact) + '\n');
                       if (chatCuerpo)
                           return respuestaCruda(*chatCuerpo, chatEstado);
                       const qsizetype n =
                           QJsonDocument::fromJson(pedido.body()).object().value(QStringLiteral("messages")).toArray().size();
                       const QJsonObject mensaje{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                 {QStringLiteral("content"), QStringLiteral("  Respuesta %1 \n").arg(n)}};
                       const QJsonObject respuesta{
                           {QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), mensaje}}}}};
                       return respuestaCruda(QJsonDocument(respuesta).toJson(QJsonDocument::Compact), chatEstado);
                   });

    if (args.contains(QStringLiteral("--sin-escuchar")))
        return app.exec();
    QTimer::singleShot(retraso, &app, [&] {
        if (servidor.listen(QHostAddress::LocalHost, puerto) == 0) {
            decir(QStringLiteral("no puedo escuchar en %1").arg(puerto));
            QCoreApplication::exit(2);
            return;
        }
        decir(QStringLiteral("escuchando en %1").arg(puerto));
    });
    return app.exec();
}
