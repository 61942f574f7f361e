// The card JSON on one reply body, as both replies that carry cards are read: the next cards of
// the training screen (GET v1/cards/next) and the doubts from the user's apps (GET /api/doubts).
// Then what the card views do with each card they could read: the situation's lines, the options
// other than the model's, the doubts' description and the body that answers each option or
// "No sé", written as the vote is sent.
#include "service/API.h"
#include "training/cards/DudasWeb.h"
#include "training/cards/ServicioTarjetas.h"
#include "training/cards/Tarjeta.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

namespace {

void mostrar(const API::Tarjeta& t)
{
    t.situacion.textoPlano();
    for (const API::Situacion::Linea& l : t.situacion.listaLineas())
        l.clave.value_or(QString()).size();
    // The model's answer plus the others make up what the card offers.
    const QList<API::Respuesta> otras = t.listarOtrasOpciones();
    if (otras.size() > t.opciones.size())
        std::abort();
    std::optional<API::Respuesta> elegidas[] = {std::nullopt, t.tavro};
    for (const std::optional<API::Respuesta>& e : elegidas)
        QJsonDocument(DudasWeb::cuerpoRespuesta(t, e)).toJson(QJsonDocument::Compact);
    for (const API::Respuesta& r : otras) {
        QJsonDocument(DudasWeb::cuerpoRespuesta(t, r)).toJson(QJsonDocument::Compact);
        QJsonDocument(API::cuerpoVoto(QStringLiteral("disagree"), r)).toJson(QJsonDocument::Compact);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray cuerpo(reinterpret_cast<const char*>(datos), qsizetype(largo));
    try {
        for (const API::Tarjeta& t : API::leerTarjetas(cuerpo))
            mostrar(t);
    } catch (const API::ErrorLectura&) {
    }
    try {
        const DudasWeb dudas = DudasWeb::leer(cuerpo);
        DudasWeb::descripcion(dudas);
        for (const API::Tarjeta& t : dudas.cartas)
            mostrar(t);
    } catch (const API::ErrorLectura&) {
    }
    return 0;
}
