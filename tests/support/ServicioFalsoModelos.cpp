// The fake service's model library.
#include "support/ServicioFalso.h"

namespace {

// Sent when the session is not in sesiones_. The handlers check this first, so a 401 wins over the
// 403 and 404 answers and nothing is changed.
ServicioFalso::Respuesta sinSesionWeb()
{
    return ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Inicia sesión de nuevo.")}}, 401);
}

// The model name of "/api/models/<name>[/…]", as the client encoded it.
QString nombreEn(const QByteArray& rutaCodificada)
{
    // Piece 0 is the empty text before the first slash, so the name is piece 3. Decoding after the
    // split keeps a name such as a%2Fb whole, as a/b; a path with too few pieces gives an empty
    // name.
    return QUrl::fromPercentEncoding(rutaCodificada.split('/').value(3));
}

} // namespace

// Only the name and the in-use mark vary; the other values are fixed, so a test can compare
// against them. The mark uses the in_use spelling, which the PUT handler below finds and rewrites
// in place.
QJsonObject ServicioFalso::modeloWeb(const QString& nombre, bool enUso)
{
    return QJsonObject{{QStringLiteral("name"), nombre},
                       {QStringLiteral("bytes"), 1048576},
                       {QStringLiteral("created"), QStringLiteral("2025-03-05T10:20:30Z")},
                       {QStringLiteral("summary"), QJsonObject()},
                       {QStringLiteral("in_use"), enUso},
                       {QStringLiteral("accounts"), 0}};
}

void ServicioFalso::instalarModelos()
{
    responder(QStringLiteral("GET"), QStringLiteral("/api/models"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesionWeb();
        // With nothing set, the client still gets a well-formed empty library and no administrator
        // rights, which agrees with the 403 that PUT gives in that state.
        if (modelosWeb_.isEmpty())
            return json(QJsonObject{{QStringLiteral("models"), QJsonArray()}, {QStringLiteral("admin"), false}});
        return json(modelosWeb_);
    });
    responder(QStringLiteral("GET"), QStringLiteral("/api/models/*"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesionWeb();
        // Details are looked up by decoded name in a table of their own, apart from the list in
        // modelosWeb_: a model can be listed and still give 404 here.
        const auto detalle = detallesModelo_.constFind(nombreEn(p.rutaCodificada));
        if (detalle == detallesModelo_.constEnd())
            return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No existe ese modelo.")}}, 404);
        return *detalle;
    });
    responder(QStringLiteral("POST"), QStringLiteral("/api/models/*/decide"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesionWeb();
        // A reply set by the test replaces the built one whole, status included. Neither path
        // looks at the model name or the request body.
        if (decisionModelo_)
            return *decisionModelo_;
        // The three probabilities add up to 1 (0.82 + 0.11 + 0.07), and the answer and its
        // confidence below repeat the highest one; change them together.
        const QJsonObject probabilidades{{QString::fromUtf8("facturación"), 0.82}, {QString::fromUtf8("envíos"), 0.11},
                                         {QStringLiteral("ventas"), 0.07}};
        const QJsonObject q{{QStringLiteral("type"), QStringLiteral("choice")},
                            {QStringLiteral("answer"), QString::fromUtf8("facturación")},
                            {QStringLiteral("probabilities"), probabilidades},
                            {QStringLiteral("confidence"), 0.82},
                            {QStringLiteral("abstain"), false}};
        return json(QJsonObject{{QStringLiteral("answers"), QJsonObject{{QStringLiteral("q"), q}}}, {QStringLiteral("ms"), 38.4}});
    });
    responder(QStringLiteral("PUT"), QStringLiteral("/api/models/active"), [this](const Peticion& p) {
        if (!sesiones_.contains(p.sesion()))
            return sinSesionWeb();
        // A missing admin key reads as false, so the change is refused unless the test has granted
        // it.
        if (!modelosWeb_.value(QLatin1String("admin")).toBool())
            return json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Solo un administrador puede elegir el modelo.")}}, 403);
        const QJsonValue nombre = p.json().value(QLatin1String("nombre"));
        QJsonArray modelos = modelosWeb_.value(QLatin1String("models")).toArray();
        for (qsizetype i = 0; i < modelos.size(); ++i) {
            QJsonObject m = modelos.at(i).toObject();
            // Keeps the spelling the entry already has, so that it does not end up with both keys;
            // an entry with neither gets in_use.
            const QString clave = m.contains(QLatin1String("inUse")) ? QStringLiteral("inUse") : QStringLiteral("in_use");
            // Every entry is rewritten, which clears the mark on the model used before. A name
            // that is not text, such as null, matches no entry and leaves them all unmarked.
            m.insert(clave, nombre.isString() && m.value(QLatin1String("name")).toString() == nombre.toString());
            modelos.replace(i, m);
        }
        modelosWeb_.insert(QStringLiteral("models"), modelos);
        modelosWeb_.insert(QStringLiteral("in_use"), nombre);
        return vacia();
    });
}
