// The fake Tavro service on its own, for trying the real console by hand against it:
//   servicio_falso [puerto]    prints its address, then serves until killed
// Account: ana@tavro.ai / secreta, with its web account, three open sessions and a month of usage.
#include "support/EstudioFalso.h"
#include "support/PresentacionFalsa.h"
#include "support/ServicioFalso.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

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
    auto sesion = [](int id, const char* agente, bool actual) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("creada"), QStringLiteral("2025-06-01T08:00:00Z")},
                           {QStringLiteral("usada"), QStringLiteral("2025-06-02T09:30:00Z")},
                           {QStringLiteral("agente"), QString::fromLatin1(agente)}, {QStringLiteral("actual"), actual}};
    };
    servicio.ponerSesionesWeb(QJsonArray{
        sesion(1, "Tavro (Mac; macos)", true),
        sesion(2, "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36 Edg/120.0", false),
        sesion(3, "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) CriOS/120.0 Mobile Safari/604.1", false)});
    // The last 30 days of usage, from three origins.
    QJsonArray dias;
    for (int i = 29; i >= 0; --i)
        dias.append(QJsonObject{{QStringLiteral("dia"), QDate::currentDate().addDays(-i).toString(Qt::ISODate)},
                                {QStringLiteral("solicitudes"), 20 + (i * 37) % 45}, {QStringLiteral("tokens"), 900 + (i * 53) % 700}});
    auto origen = [](int id, const char* nombre, int solicitudes) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("nombre"), QString::fromUtf8(nombre)},
                           {QStringLiteral("tokens"), solicitudes * 40}, {QStringLiteral("solicitudes"), solicitudes}};
    };
    servicio.ponerUsoWeb(QJsonObject{{QStringLiteral("por_dia"), dias},
                                     {QStringLiteral("por_llave"), QJsonArray{origen(1, "Tienda en línea", 620), origen(2, "App del café", 310),
                                                                             origen(3, "Pruebas", 70)}},
                                     {QStringLiteral("solicitudes"), 1000}, {QStringLiteral("ms_promedio"), 212.5},
                                     {QStringLiteral("tokens_este_mes"), 38250}, {QStringLiteral("cuota_mensual"), 100000}});
    // The cloud studio with two presentations; the assistant's improve call appends a slide.
    EstudioFalso estudio(servicio);
    PresentacionFalsa ixa(servicio, &estudio);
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
    std::printf("%s\n", qPrintable(servicio.url().toString()));
    std::fflush(stdout);
    return app.exec();
}
