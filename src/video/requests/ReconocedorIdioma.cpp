#include "video/requests/ReconocedorIdioma.h"

#include <cstdio>  // the CLD2 header uses FILE without including it

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

namespace {

class ReconocedorCld2 final : public ReconocedorIdioma {
public:
    QMap<QString, double> reconocer(const QString& texto) const override
    {
        const QByteArray utf8 = texto.toUtf8();
        if (utf8.isEmpty())
            return {};
        // The hint leans CLD2 towards the four languages, as close as it comes to a constraint. No
        // best-effort flag: a text too short to place gives no guess rather than a default one,
        // and the lexicon's phrase counts decide.
        const CLD2::CLDHints pistas{"es,en,pt,fr", nullptr, CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
        // CLD2 leaves these as they were when it stops at bytes it does not take as text, such as
        // control characters.
        CLD2::Language idiomas[3] = {CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE};
        int porcentajes[3] = {0, 0, 0};
        double notas[3] = {0, 0, 0};
        int bytesTexto = 0;
        bool fiable = false;
        int validos = 0;
        CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8.constData(), static_cast<int>(utf8.size()), true, &pistas,
                                                0, idiomas, porcentajes, notas, nullptr,
                                                &bytesTexto, &fiable, &validos);
        QMap<QString, double> guia;
        double total = 0;
        for (int i = 0; i < 3; ++i) {
            const QString codigo = codigoDe(idiomas[i]);
            if (codigo.isEmpty() || porcentajes[i] <= 0)
                continue;
            guia[codigo] += porcentajes[i];
            total += porcentajes[i];
        }
        if (total <= 0)
            return {};
        for (double& p : guia)
            p /= total;
        return guia;
    }

private:
    static QString codigoDe(CLD2::Language idioma)
    {
        switch (idioma) {
        case CLD2::SPANISH: return QStringLiteral("es");
        case CLD2::ENGLISH: return QStringLiteral("en");
        case CLD2::PORTUGUESE: return QStringLiteral("pt");
        case CLD2::FRENCH: return QStringLiteral("fr");
        default: return {};
        }
    }
};

} // namespace

const ReconocedorIdioma& reconocedorDelSistema()
{
    static const ReconocedorCld2 reconocedor;
    return reconocedor;
}
