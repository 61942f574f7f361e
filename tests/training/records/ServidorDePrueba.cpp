// Stands in for a project's ".venv/bin/uvicorn": answers GET /health and POST /v1/decide on 127.0.0.1.
// Options before uvicorn's own arguments say how it behaves:
//   --retraso-ms N     wait N ms before listening
//   --salir N          exit at once with code N
//   --modelo X         the model named by /health (default "decisor-prueba"); --sin-modelo names none
//   --salud TEXTO      raw body of /health; --salud-estado N its status
//   --salud-hasta N    /health answers for the first N requests, then 503
//   --sin-escuchar     keep running without ever listening
//   --decision TEXTO   raw body of every /v1/decide reply; --decision-estado N its status (default 200)
// It appends one line to "arranques.txt" in its working folder per start, every decision request to
// "decisiones.jsonl" there, and writes its working folder,
// TAVRO_CHECKPOINT and every /health request to its standard output.
// POST /v1/decide answers 200 with {"answers": ..., "recibido": <request>}, unless the request holds
// "prueba": {"estado": N, "cuerpo": TEXTO | "cuerpo64": BASE64}, which is answered verbatim.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

namespace {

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

    if (QFile registro(QDir::current().filePath(QStringLiteral("arranques.txt")));
        registro.open(QIODevice::WriteOnly | QIODevice::Append))
        registro.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    decir(QStringLiteral("cwd=") + QDir::currentPath());
    decir(QStringLiteral("TAVRO_CHECKPOINT=")
          + (qEnvironmentVariableIsSet("TAVRO_CHECKPOINT") ? qEnvironmentVariable("TAVRO_CHECKPOINT")
                                                           : QStringLiteral("(ninguno)")));

    if (const auto salir = opcion(QStringLiteral("--salir")))
        return salir->toInt();

    const quint16 puerto = opcion(QStringLiteral("--port")).value_or(QStringLiteral("8700")).toUShort();
    const int retraso = opcion(QStringLiteral("--retraso-ms")).value_or(QStringLiteral("0")).toInt();
    const QString modelo = opcion(QStringLiteral("--modelo")).value_or(QStringLiteral("decisor-prueba"));
    const bool sinModelo = args.contains(QStringLiteral("--sin-modelo"));
    const std::optional<QString> saludCruda = opcion(QStringLiteral("--salud"));
    const int saludEstado = opcion(QStringLiteral("--salud-estado")).value_or(QStringLiteral("200")).toInt();
    const int saludHasta = opcion(QStringLiteral("--salud-hasta")).value_or(QStringLiteral("-1")).toInt();

    QHttpServer servidor;
    int pedidosSalud = 0;
    servidor.route(QStringLiteral("/health"), QHttpServerRequest::Method::Get, [&] {
        decir(QStringLiteral("GET /health"));
        ++pedidosSalud;
        if (saludHasta >= 0 && pedidosSalud > saludHasta)
            return respuestaCruda(QByteArrayLiteral("{\"detail\":\"ocupado\"}"), 503);
        if (saludCruda)
            return respuestaCruda(saludCruda->toUtf8(), saludEstado);
        QJsonObject o {{QStringLiteral("status"), QStringLiteral("ok")}};
        if (!sinModelo)
            o.insert(QStringLiteral("model"), modelo);
        return respuestaCruda(QJsonDocument(o).toJson(QJsonDocument::Compact), saludEstado);
    });
    const std::optional<QString> decision = opcion(QStringLiteral("--decision"));
    const int decisionEstado = opcion(QStringLiteral("--decision-estado")).value_or(QStringLiteral("200")).toInt();
    servidor.route(QStringLiteral("/v1/decide"), QHttpServerRequest::Method::Post,
                   [decision, decisionEstado](const QHttpServerRequest& pedido) {
                       if (QFile f(QDir::current().filePath(QStringLiteral("decisiones.jsonl")));
                           f.open(QIODevice::WriteOnly | QIODevice::Append))
                           f.write(QJsonDocument::fromJson(pedido.body()).toJson(QJsonDocument::Compact) + '\n');
                       if (decision)
                           return respuestaCruda(decision->toUtf8(), decisionEstado);
                       const QJsonObject o = QJsonDocument::fromJson(pedido.body()).object();
                       if (o.contains(QStringLiteral("prueba"))) {
                           const QJsonObject p = o.value(QStringLiteral("prueba")).toObject();
                           const QByteArray cuerpo = p.contains(QStringLiteral("cuerpo64"))
                               ? QByteArray::fromBase64(p.value(QStringLiteral("cuerpo64")).toString().toLatin1())
                               : p.value(QStringLiteral("cuerpo")).toString().toUtf8();
                           return respuestaCruda(cuerpo, p.value(QStringLiteral("estado")).toInt());
                       }
                       const QJsonObject respuesta {
                           {QStringLiteral("answers"),
                            QJsonObject {{QStringLiteral("q"),
                                          QJsonObject {{QStringLiteral("answer"), true},
                                                       {QStringLiteral("probability"), 0.9}}}}},
                           {QStringLiteral("recibido"), o},
                       };
                       return respuestaCruda(QJsonDocument(respuesta).toJson(QJsonDocument::Compact), 200);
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
