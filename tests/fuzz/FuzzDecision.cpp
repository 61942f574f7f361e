// The decision reply on one body, as both model tests read it: the cloud test of a library model
// (POST /api/models/<name>/decide; an empty body is an empty object) and the test of the decision
// model trained on this computer (its local server's v1/decide), read by each kind of question
// with the option lines the request was built from. Then the texts the answer area shows.
#include "design/Formatos.h"
#include "models/Decision.h"
#include "models/Probar.h"
#include "models/ProbarModelo.h"
#include "service/API.h"
#include "training/records/Servidor.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cstdint>
#include <cstdlib>

namespace {

void mostrar(const LecturaDecision& l)
{
    ProbarModelo::textoMeta(l);
    for (const auto& [nombre, p] : l.probs)
        formatearPorcentaje(p, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray cuerpo(reinterpret_cast<const char*>(datos), qsizetype(largo));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(cuerpo, &error);

    // The cloud test.
    if (cuerpo.isEmpty() || error.error == QJsonParseError::NoError) {
        const QJsonValue valor = cuerpo.isEmpty() ? QJsonValue(QJsonObject())
                                 : doc.isArray()  ? QJsonValue(doc.array())
                                                  : QJsonValue(doc.object());
        if (const auto l = leerDecision(valor))
            mostrar(*l);
    }

    // The local test: a reply that is not an object reads as an empty one.
    const QJsonObject objeto = doc.isObject() ? doc.object() : QJsonObject();
    const QString opciones = QStringLiteral("Sí: de acuerdo\nNo\n  tal vez  \n:::\nSí");
    for (const Probar::Tipo tipo : {Probar::Tipo::choice, Probar::Tipo::scale, Probar::Tipo::binary}) {
        try {
            const Probar::Respuesta r = Probar::leerRespuesta(objeto, tipo, opciones);
            QLocale().toString(r.ms, 'f', 0);
            QLocale().toString(r.confianza, 'f', 2);
            for (const auto& [nombre, p] : r.probabilidades)
                formatearPorcentaje(p, 0);
        } catch (const Servidor::Falla&) {
        }
    }
    return 0;
}
