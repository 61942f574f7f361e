#include "video/render/SegmentadorOpenCV.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef TAVRO_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#endif

namespace {

#ifdef TAVRO_OPENCV

// The frame reduced to a long side of `ladoReducido` as 8-bit BGR.
cv::Mat reducir(const QImage& cuadro, double& escala)
{
    escala = std::min(1.0, double(SegmentadorOpenCV::ladoReducido) / std::max(cuadro.width(), cuadro.height()));
    const QImage chica = (escala < 1 ? cuadro.scaled(std::max(1, int(std::lround(cuadro.width() * escala))),
                                                     std::max(1, int(std::lround(cuadro.height() * escala))),
                                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     : cuadro)
                             .convertToFormat(QImage::Format_ARGB32);
    // ARGB32 is B, G, R, A in memory.
    const cv::Mat bgra(chica.height(), chica.width(), CV_8UC4, const_cast<uchar*>(chica.constBits()), size_t(chica.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

cv::Rect escalar(const cv::Rect& r, double escala)
{
    return cv::Rect(int(r.x * escala), int(r.y * escala), std::max(1, int(r.width * escala)), std::max(1, int(r.height * escala)));
}

cv::Rect aCv(const QRect& r, double escala)
{
    return escalar(cv::Rect(r.x(), r.y(), r.width(), r.height()), escala);
}

// GrabCut from boxes in `reducida`'s pixels, on a copy of it smaller still: its time grows faster
// than the pixels, and the mask is feathered when scaled up anyway. A mask of 0 or 255 at the
// smaller size, empty on failure.
cv::Mat cortar(const cv::Mat& reducida, const std::vector<cv::Rect>& personasReducidas,
               const std::vector<cv::Rect>& carasReducidas)
{
    const double escala = std::min(1.0, double(SegmentadorOpenCV::ladoCorte) / std::max(reducida.cols, reducida.rows));
    cv::Mat bgr = reducida;
    if (escala < 1)
        cv::resize(reducida, bgr, cv::Size(std::max(1, int(std::lround(reducida.cols * escala))),
                                           std::max(1, int(std::lround(reducida.rows * escala)))), 0, 0, cv::INTER_AREA);
    std::vector<cv::Rect> personas, caras;
    for (const cv::Rect& r : personasReducidas)
        personas.push_back(escalar(r, escala));
    for (const cv::Rect& r : carasReducidas)
        caras.push_back(escalar(r, escala));

    const cv::Rect todo(0, 0, bgr.cols, bgr.rows);
    cv::Mat mascara(bgr.size(), CV_8UC1, cv::Scalar(cv::GC_PR_BGD));
    // A one-pixel frame border is surely background: it anchors the background model.
    cv::rectangle(mascara, todo, cv::Scalar(cv::GC_BGD), 1);
    for (const cv::Rect& p : personas) {
        mascara(p & todo).setTo(cv::GC_PR_FGD);
        // The middle third of a standing person is surely them.
        const cv::Rect centro(p.x + p.width / 3, p.y + p.height / 5, std::max(1, p.width / 3), std::max(1, p.height * 3 / 5));
        mascara(centro & todo).setTo(cv::GC_FGD);
    }
    for (const cv::Rect& c : caras) {
        // Head and shoulders: three faces wide from just above the face down to the bottom edge.
        const cv::Rect cuerpo(c.x - c.width, c.y - c.height / 2, c.width * 3, bgr.rows);
        mascara(cuerpo & todo).setTo(cv::GC_PR_FGD);
        const cv::Rect nucleo(c.x + c.width / 4, c.y + c.height / 4, std::max(1, c.width / 2), std::max(1, c.height / 2));
        mascara(nucleo & todo).setTo(cv::GC_FGD);
        const cv::Rect pecho(c.x + c.width / 4, c.y + c.height * 3 / 2, std::max(1, c.width / 2), c.height);
        mascara(pecho & todo).setTo(cv::GC_FGD);
    }
    // Far from every seed is surely background: the cut runs on the seeds' surroundings only, a
    // fifth of their size around them, which is where its time goes.
    cv::Rect zona;
    for (const cv::Rect& p : personas)
        zona |= p;
    for (const cv::Rect& c : caras)
        zona |= cv::Rect(c.x - c.width, c.y - c.height / 2, c.width * 3, bgr.rows);
    zona = cv::Rect(zona.x - zona.width / 5, zona.y - zona.height / 5, zona.width * 7 / 5, zona.height * 7 / 5) & todo;
    if (zona.empty())
        return {};
    cv::Mat parte = mascara(zona);
    cv::rectangle(parte, cv::Rect(0, 0, parte.cols, parte.rows), cv::Scalar(cv::GC_BGD), 1);
    try {
        cv::Mat fondo, frente;
        // One pass: the seeds already hold most of the answer, and each pass costs a frame's time.
        cv::grabCut(bgr(zona), parte, cv::Rect(), fondo, frente, 1, cv::GC_INIT_WITH_MASK);
    } catch (const cv::Exception&) {
        return {};
    }
    cv::Mat binaria = (mascara == cv::GC_FGD) | (mascara == cv::GC_PR_FGD);
    return binaria;
}

// The mask scaled up to the frame, its edge feathered over about a reduced pixel.
QImage agrandar(const cv::Mat& binaria, QSize tamano)
{
    cv::Mat suave;
    cv::GaussianBlur(binaria, suave, cv::Size(0, 0), 1.0);
    cv::Mat grande;
    cv::resize(suave, grande, cv::Size(tamano.width(), tamano.height()), 0, 0, cv::INTER_LINEAR);
    QImage mascara(tamano, QImage::Format_Alpha8);
    for (int y = 0; y < tamano.height(); ++y)
        std::copy_n(grande.ptr<uchar>(y), tamano.width(), mascara.scanLine(y));
    return mascara;
}

const char* const cascadaCaras = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";

#endif

} // namespace

std::optional<QImage> SegmentadorOpenCV::mascaraDesdeSemillas(const QImage& cuadro, const QList<QRect>& personas,
                                                              const QList<QRect>& caras)
{
#ifdef TAVRO_OPENCV
    if (cuadro.isNull() || (personas.isEmpty() && caras.isEmpty()))
        return std::nullopt;
    double escala = 1;
    const cv::Mat bgr = reducir(cuadro, escala);
    std::vector<cv::Rect> p, c;
    for (const QRect& r : personas)
        p.push_back(aCv(r, escala));
    for (const QRect& r : caras)
        c.push_back(aCv(r, escala));
    const cv::Mat binaria = cortar(bgr, p, c);
    if (binaria.empty() || cv::countNonZero(binaria) == 0)
        return std::nullopt;
    return agrandar(binaria, cuadro.size());
#else
    Q_UNUSED(cuadro);
    Q_UNUSED(personas);
    Q_UNUSED(caras);
    return std::nullopt;
#endif
}

QList<Personas::Vista> SegmentadorOpenCV::personas(const QImage& cuadro)
{
    return Personas::buscar(cuadro);
}

QList<QRect> SegmentadorOpenCV::seguir(const QImage& cuadro, const QList<QRect>& personas)
{
    QList<QRect> seguidas;
#ifdef TAVRO_OPENCV
    // The detector keeps working buffers: one per thread.
    thread_local cv::HOGDescriptor hog = [] {
        cv::HOGDescriptor h;
        h.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
        return h;
    }();
    const QRect dentro(QPoint(0, 0), cuadro.size());
    for (const QRect& caja : personas) {
        QRect mejor = caja;
        // Half a box either side and a sixth above and below: as far as someone walks between two looks.
        const QRect zona = caja.adjusted(-caja.width() / 2, -caja.height() / 6, caja.width() / 2, caja.height() / 6).intersected(dentro);
        const double f = double(hog.winSize.height) / std::max(1, caja.height());
        const int ancho = int(std::lround(zona.width() * f)), alto = int(std::lround(zona.height() * f));
        if (!zona.isEmpty() && ancho >= hog.winSize.width && alto >= hog.winSize.height) {
            const QImage parte = cuadro.copy(zona).scaled(ancho, alto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_ARGB32);
            const cv::Mat bgra(parte.height(), parte.width(), CV_8UC4, const_cast<uchar*>(parte.constBits()), size_t(parte.bytesPerLine()));
            cv::Mat bgr;
            cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
            std::vector<cv::Point> puntos;
            std::vector<double> pesos;
            try {
                hog.detect(bgr, puntos, pesos, 0, cv::Size(8, 8));
            } catch (const cv::Exception&) {
                puntos.clear();
            }
            double mayor = 0;
            for (size_t i = 0; i < puntos.size() && i < pesos.size(); ++i) {
                if (pesos[i] > mayor) {
                    mayor = pesos[i];
                    mejor = QRect(zona.x() + int(std::lround(puntos[i].x / f)), zona.y() + int(std::lround(puntos[i].y / f)),
                                  caja.width(), caja.height());
                }
            }
        }
        seguidas.append(mejor);
    }
#else
    seguidas = personas;
    Q_UNUSED(cuadro);
#endif
    return seguidas;
}

std::optional<QImage> SegmentadorOpenCV::mascara(const QImage& cuadro, const QList<QRect>& personasHalladas)
{
#ifdef TAVRO_OPENCV
    if (cuadro.isNull())
        return std::nullopt;
    double escala = 1;
    const cv::Mat bgr = reducir(cuadro, escala);
    std::vector<cv::Rect> personas, caras;
    try {
        for (const QRect& r : seguir(cuadro, personasHalladas))
            personas.push_back(aCv(r, escala));
        // The cascade keeps working buffers: one per thread.
        thread_local cv::CascadeClassifier cascada;
        thread_local bool cascadaLeida = false;
        if (!cascadaLeida) {
            cascadaLeida = true;
            if (QFile::exists(QString::fromLatin1(cascadaCaras)))
                cascada.load(cascadaCaras);
        }
        if (!cascada.empty()) {
            cv::Mat gris;
            cv::cvtColor(bgr, gris, cv::COLOR_BGR2GRAY);
            cv::equalizeHist(gris, gris);
            cascada.detectMultiScale(gris, caras, 1.1, 4, 0, cv::Size(16, 16));
        }
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    if (personas.empty() && caras.empty())
        return std::nullopt;
    const cv::Mat binaria = cortar(bgr, personas, caras);
    if (binaria.empty() || cv::countNonZero(binaria) == 0)
        return std::nullopt;
    return agrandar(binaria, cuadro.size());
#else
    Q_UNUSED(cuadro);
    Q_UNUSED(personasHalladas);
    return std::nullopt;
#endif
}

SegmentadorPersona& SegmentadorPersona::predeterminado()
{
    static SegmentadorOpenCV segmentador;
    return segmentador;
}
