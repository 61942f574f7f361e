// A reply of 20,000 characters arriving in 4,000 pieces: the cost of applying one piece to the
// growing bubble (Markdown read, text laid out at the pane's width, one paint), which must stay
// within a frame (16 ms) up to the end. An ordinary reply, and one long paragraph of stray
// delimiters. Prints the measures; exits 1 when a piece of the ordinary reply overran, or the
// 99th percentile of the other did.
#include "chat/Burbuja.h"
#include "design/Fuentes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Medida {
    double mediana = 0, p99 = 0, peor = 0;
};

// Feeds `reply` to one bubble in `piezas` pieces, as the stream does, and measures each piece.
Medida medir(const char* nombre, const QString& reply, int piezas)
{
    const int largoPieza = int(reply.size()) / piezas;
    ChatIxaNube::Mensaje m{QUuid::createUuid(), true, QString()};
    Burbuja burbuja(m);
    burbuja.resize(780, 40);
    QImage lienzo(780, 400, QImage::Format_ARGB32_Premultiplied);

    std::vector<double> ms;
    ms.reserve(piezas);
    QElapsedTimer reloj;
    for (int i = 0; i < piezas; ++i) {
        reloj.start();
        m.texto += reply.mid(qsizetype(i) * largoPieza, largoPieza);
        burbuja.ponerMensaje(m);
        const int alto = burbuja.heightForWidth(780);
        burbuja.resize(780, alto);
        // The pane shows the bubble's end: paint the last screenful.
        QPainter p(&lienzo);
        p.translate(0, -qMax(0, alto - lienzo.height()));
        burbuja.render(&p, QPoint(), QRegion(0, qMax(0, alto - lienzo.height()), 780, lienzo.height()));
        p.end();
        ms.push_back(reloj.nsecsElapsed() / 1e6);
    }
    size_t indicePeor = 0, sobre = 0;
    for (size_t i = 0; i < ms.size(); ++i) {
        if (ms[i] > ms[indicePeor])
            indicePeor = i;
        sobre += ms[i] > 16.0;
    }
    std::vector<double> orden = ms;
    std::sort(orden.begin(), orden.end());
    Medida r{orden[orden.size() / 2], orden[size_t(orden.size() * 0.99)], orden.back()};
    double ultimos = 0;
    for (size_t i = ms.size() - 100; i < ms.size(); ++i)
        ultimos += ms[i];
    std::printf("%s: pieces %d, characters %lld\n", nombre, piezas, (long long)m.texto.size());
    std::printf("  per piece: median %.2f ms, p99 %.2f ms, worst %.2f ms, last 100 mean %.2f ms (budget 16 ms)\n",
                r.mediana, r.p99, r.peor, ultimos / 100);
    std::printf("  worst at piece %zu; pieces over 16 ms: %zu\n", indicePeor, sobre);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registrarFuentes();

    const QString frase = QStringLiteral("Una idea con **negrita**, algo *en cursiva*, `código` y [un enlace](https://tavro.ai). ");
    // Paragraphs of five sentences, as replies are written; the text is read and laid out again
    // from its last paragraph only, so one long paragraph is the costly case.
    QString reply;
    for (int i = 1; reply.size() < 20'000; ++i)
        reply += i % 5 ? frase : frase + QStringLiteral("\n\n");
    reply.truncate(20'000);
    // One paragraph of stray delimiters that never close, brackets that open no link, backticks
    // that pair far apart and nested emphasis: every piece can change how the paragraph reads.
    QString suelto;
    while (suelto.size() < 20'000)
        suelto += QStringLiteral("*uno _dos ~tres `cuatro [cinco **seis *siete* ocho** 2 * 3 ");
    suelto.truncate(20'000);
    constexpr int piezas = 4'000;

    // Warm-up: the first text ever shaped loads the font's tables, which a running console has done.
    {
        Burbuja calentar(ChatIxaNube::Mensaje{QUuid::createUuid(), true, frase + frase});
        calentar.resize(780, calentar.heightForWidth(780));
        QImage imagen(780, 200, QImage::Format_ARGB32_Premultiplied);
        calentar.render(&imagen);
    }

    const Medida comun = medir("ordinary reply", reply, piezas);
    const Medida raro = medir("one paragraph of stray delimiters", suelto, piezas);
    return comun.peor <= 16.0 && raro.p99 <= 16.0 ? 0 : 1;
}
