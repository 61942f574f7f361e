// The fake Tavro service on its own, for trying the real console by hand against it:
//   servicio_falso [puerto]    prints its address, then serves until killed
// Account: ana@tavro.ai / secreta, with its web account, three open sessions, a month of usage,
// one training going on, a model library of five (ana may choose the platform's model) and two
// cloud presentations.
#include "support/EstudioFalso.h"
#include "support/PresentacionFalsa.h"
#include "support/ServicioFalso.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

// Everything is set up before app.exec(), so a client that connects once the address is printed
// finds the full account. The service and its two helpers live on this stack until the event loop
// ends; they are destroyed in reverse order, the service last, since both helpers were built from
// it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        qputenv("TAVRO_SERVICIO", QByteArray("http://127.0.0.1:") + argv[1]);
    ServicioFalso servicio;
    servicio.ponerCuenta(QStringLiteral("ana@tavro.ai"), QStringLiteral("secreta"));
    // The web account of the settings, and the devices it is open on (this console first).
    servicio.ponerCuentaWeb(QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("usuario"), QStringLiteral("ana")},
                                        {QStringLiteral("correo"), QStringLiteral("ana@tavro.ai")},
                                        {QStringLiteral("nombre"), QStringLiteral("Ana Ruiz")},
                                        {QStringLiteral("admin"), false},
                                        {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")},
                                        {QStringLiteral("soporte"), false}, {QStringLiteral("region"), QStringLiteral("us")},
                                        {QStringLiteral("avatar"), QStringLiteral("forma-2")}});
    // The two dates are the same for each session; only the id, the agent and the mark of the
    // current one change. The agent is read as Latin-1, which is enough for plain ASCII; accented
    // text would need fromUtf8, as in origen below.
    auto sesion = [](int id, const char* agente, bool actual) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("creada"), QStringLiteral("2025-06-01T08:00:00Z")},
                           {QStringLiteral("usada"), QStringLiteral("2025-06-02T09:30:00Z")},
                           {QStringLiteral("agente"), QString::fromLatin1(agente)}, {QStringLiteral("actual"), actual}};
    };
    // The agents overlap on purpose for whoever reads them: the Windows one names Chrome and
    // Safari before Edg, and the iPhone one names CriOS and also Safari, so a reader must look for
    // the more specific mark first.
    servicio.ponerSesionesWeb(QJsonArray{
        sesion(1, "Tavro (Mac; macos)", true),
        sesion(2, "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36 Edg/120.0", false),
        sesion(3, "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) CriOS/120.0 Mobile Safari/604.1", false)});
    // The last 30 days of usage, from three origins.
    QJsonArray dias;
    // Counting down puts the oldest day first and today last. The remainders give uneven but
    // repeatable figures, 20 to 64 requests and 900 to 1599 tokens at the most: i = 29 gives 20 +
    // 1073 % 45 = 58 and 900 + 1537 % 700 = 1037, and today gives 20 and 900.
    for (int i = 29; i >= 0; --i)
        dias.append(QJsonObject{{QStringLiteral("dia"), QDate::currentDate().addDays(-i).toString(Qt::ISODate)},
                                {QStringLiteral("solicitudes"), 20 + (i * 37) % 45}, {QStringLiteral("tokens"), 900 + (i * 53) % 700}});
    // Tokens are derived as 40 per request, so 620 requests show 24800. The name goes through
    // UTF-8 because two of the callers pass accents.
    auto origen = [](int id, const char* nombre, int solicitudes) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("nombre"), QString::fromUtf8(nombre)},
                           {QStringLiteral("tokens"), solicitudes * 40}, {QStringLiteral("solicitudes"), solicitudes}};
    };
    // The totals are typed in, not added up from the days. The requests of the three origins do
    // add up to the total (620 + 310 + 70 = 1000), so keep them in step when changing one; 38250
    // tokens of 100000 put the month at 38.25 % of its quota.
    servicio.ponerUsoWeb(QJsonObject{{QStringLiteral("por_dia"), dias},
                                     {QStringLiteral("por_llave"), QJsonArray{origen(1, "Tienda en línea", 620), origen(2, "App del café", 310),
                                                                             origen(3, "Pruebas", 70)}},
                                     {QStringLiteral("solicitudes"), 1000}, {QStringLiteral("ms_promedio"), 212.5},
                                     {QStringLiteral("tokens_este_mes"), 38250}, {QStringLiteral("cuota_mensual"), 100000}});
    // The account's runs: one going on, one finished.
    servicio.ponerCorridas(QJsonArray{
        QJsonObject{{"name", "soporte-es-3"}, {"updated", "2025-06-02T09:30:00Z"}, {"live", true}, {"phase", "entrenando"},
                    {"step", 2400}, {"total", 6000}, {"kind", "decision"}, {"owner", QJsonObject{{"username", "ana"}}}},
        QJsonObject{{"name", "ventas-norte-2"}, {"updated", "2025-03-05T10:20:30Z"}, {"live", false}, {"phase", "listo"},
                    {"kind", "decision"}, {"owner", QJsonObject{{"username", "ana"}}}}});
    // The running one's stream: halfway through its steps, so the run view and its way to the
    // library show.
    servicio.ponerEventos(QStringLiteral("soporte-es-3"),
                          {QJsonObject{{"name", "soporte-es-3"}, {"updated", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                                       {"kind", "decision"}, {"owner", QJsonObject{{"username", "ana"}}},
                                       {"progress", QJsonObject{{"fase", "entrenando"}, {"paso", 2400}, {"total", 6000},
                                                                {"perdidas", QJsonArray{2.4, 2.1, 1.8, 1.5, 1.3, 1.2}},
                                                                {"t", double(QDateTime::currentSecsSinceEpoch())}}}}});
    // The model library; every model's page shows the results of the same finished run.
    auto modelo = [](const char* nombre, QJsonObject extra) {
        // The fake's own model object is the starting point, and insert() replaces a key that is
        // already there, so each entry below lists only what it sets differently.
        QJsonObject m = ServicioFalso::modeloWeb(QString::fromUtf8(nombre));
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m.insert(it.key(), it.value());
        return m;
    };
    const QJsonObject ana{{"username", "ana"}, {"name", "Ana Ruiz"}, {"avatar", "forma-2"}};
    // The entries differ in which fields they pass, to show the library with full and with sparse
    // data: the first has a version and a previous accuracy, the second a single account, the
    // third just a creation date, the fourth no birth date and the last no summary.
    const QJsonArray modelos{
        modelo("ventas-norte-2", {{"version", "v2.1"}, {"born", "2025-03-05"}, {"in_use", true}, {"accounts", 1200},
                                  {"summary", QJsonObject{{"exactitud", 0.871}, {"antes", 0.612}}}, {"owner", ana}}),
        modelo("soporte_es", {{"born", "2025-07-19"}, {"accounts", 1}, {"summary", QJsonObject{{"exactitud", 0.8}}},
                              {"owner", QJsonObject{{"name", "Luis Peña"}, {"avatar", "forma-4"}}}}),
        modelo("clasificador", {{"created", "2025-01-02T08:00:00Z"}}),
        modelo("tickets-1", {{"summary", QJsonObject{{"exactitud", 0.7}}}, {"owner", ana}}),
        modelo("marzo-demo", {{"born", "2025-05-01"}, {"accounts", 14}}),
    };
    // This admin flag belongs to the library's answer and is separate from the one in the web
    // account above, which is false.
    servicio.ponerModelosWeb(QJsonObject{{"models", modelos}, {"admin", true}, {"base", "tavro-base"}});
    QFile fixture(QStringLiteral(TAVRO_FIXTURES "/runs/terminado-tavro/artefactos/progreso.json"));
    // The file's bytes are pasted unparsed into the answer below, so it must hold one JSON value.
    // If it cannot be opened, "null" keeps the body valid: {"progress": null}.
    const QByteArray progreso = fixture.open(QIODevice::ReadOnly) ? fixture.readAll() : QByteArray("null");
    // Names are read back from the array, so a model added there gets its detail page without
    // another edit.
    for (const QJsonValue& m : modelos)
        servicio.ponerDetalleModelo(m.toObject().value("name").toString(),
                                    ServicioFalso::texto("{\"progress\": " + progreso + "}", 200, "application/json"));
    // The cloud studio with two presentations; the assistant's improve call appends a slide.
    EstudioFalso estudio(servicio);
    // It takes the studio's address, so it must come after the studio. Nothing uses it by name
    // later, but it has to stay in scope while the loop runs.
    PresentacionFalsa ixa(servicio, &estudio);
    // The title is given twice, here and inside the JSON, and the two are kept equal by hand. JSON
    // that does not parse yields an empty object, so a typing slip shows up as a presentation
    // without content and not as an error.
    auto presentacion = [&estudio](const char* titulo, const char* contenido) {
        EstudioFalso::Item item;
        item.tipo = QStringLiteral("presentacion");
        item.titulo = QString::fromUtf8(titulo);
        item.contenido = QJsonDocument::fromJson(contenido).object();
        estudio.agregar(item);
    };
    presentacion("Ventas 2025", R"({"titulo": "Ventas 2025", "diapositivas": [
        {"tipo": "unirse", "titulo": "Únete"},
        {"tipo": "portada", "titulo": "Ventas 2025", "subtitulo": "Lo que aprendimos este año"},
        {"tipo": "lista", "titulo": "Tres ideas", "items": ["Vender más", "Gastar menos", "Dormir bien"]},
        {"tipo": "cifras", "titulo": "En números", "cifras": [{"valor": 42, "sufijo": "%", "etiqueta": "más clientes"}]},
        {"tipo": "cierre", "titulo": "Gracias"}]})");
    presentacion("Plan de producto", R"({"titulo": "Plan de producto", "diapositivas": [
        {"tipo": "unirse"}, {"tipo": "portada", "titulo": "Plan de producto"}]})");
    // Printed once all the data is in place. The flush matters when the output goes to a pipe: it
    // would otherwise stay in the buffer while exec() runs, and a script waiting for the address
    // would not see it.
    std::printf("%s\n", qPrintable(servicio.url().toString()));
    std::fflush(stdout);
    return app.exec();
}
