#include "video/analysis/Personas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef TAVRO_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#endif

bool Personas::esSegura(double puntaje, double fraccionAlto)
{
    return puntaje > (fraccionAlto >= altoCercano ? umbralCercano : umbralSeguro);
}

QList<Personas::Vista> Personas::buscar(const QImage& cuadro)
{
    QList<Vista> vistas;
#ifdef TAVRO_OPENCV
    if (cuadro.isNull())
        return vistas;
    // As the analysis sees a frame: fitted in 1024 × 1024, then enlarged to 640 rows when smaller.
    double escala = std::min(1.0, double(ladoAnalisis) / std::max(cuadro.width(), cuadro.height()));
    int ancho = std::max(1, int(std::lround(cuadro.width() * escala)));
    int alto = std::max(1, int(std::lround(cuadro.height() * escala)));
    const QImage ajustado = (escala < 1 ? cuadro.scaled(ancho, alto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : cuadro)
                                .convertToFormat(QImage::Format_ARGB32);
    // ARGB32 is B, G, R, A in memory.
    const cv::Mat bgra(ajustado.height(), ajustado.width(), CV_8UC4, const_cast<uchar*>(ajustado.constBits()),
                       size_t(ajustado.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    if (bgr.rows < altoPersonas) {
        const double f = double(altoPersonas) / bgr.rows;
        cv::resize(bgr, bgr, cv::Size(std::max(1, int(std::lround(bgr.cols * f))), altoPersonas), 0, 0, cv::INTER_LINEAR);
    }
    // The detector keeps working buffers: one per thread.
    thread_local cv::HOGDescriptor hog = [] {
        cv::HOGDescriptor h;
        h.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
        return h;
    }();
    if (bgr.cols < hog.winSize.width || bgr.rows < hog.winSize.height)
        return vistas;
    std::vector<cv::Rect> cajas;
    std::vector<double> pesos;
    try {
        // A coarser step between sizes than OpenCV's usual one: people still fall within a step,
        // and the frame costs about half as much.
        hog.detectMultiScale(bgr, cajas, pesos, 0, cv::Size(8, 8), cv::Size(), 1.1, 2);
    } catch (const cv::Exception&) {
        return vistas;
    }
    // Back to the pixels of the frame given.
    const double fx = double(cuadro.width()) / bgr.cols, fy = double(cuadro.height()) / bgr.rows;
    const QRect dentro(QPoint(0, 0), cuadro.size());
    for (size_t i = 0; i < cajas.size() && i < pesos.size(); ++i) {
        if (!(pesos[i] > umbralPersona))
            continue;
        const cv::Rect& c = cajas[i];
        const QRect caja = QRect(int(std::floor(c.x * fx)), int(std::floor(c.y * fy)), std::max(1, int(std::ceil(c.width * fx))),
                                 std::max(1, int(std::ceil(c.height * fy))))
                               .intersected(dentro);
        if (caja.isEmpty())
            continue;
        vistas.append({caja, pesos[i], esSegura(pesos[i], double(c.height) / bgr.rows)});
    }
#else
    Q_UNUSED(cuadro);
#endif
    return vistas;
}
