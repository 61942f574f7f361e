#include "video/analysis/MotorVisionOpenCV.h"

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

const char* const cascadaGatos = "/usr/share/opencv4/haarcascades/haarcascade_frontalcatface.xml";

// A box of the reduced frame in fractions of it, origin at the bottom left.
QRectF normalizar(const cv::Rect& r, const cv::Size& tamano)
{
    const double w = tamano.width, h = tamano.height;
    return QRectF(r.x / w, 1.0 - (r.y + r.height) / h, r.width / w, r.height / h);
}

#endif

} // namespace

MotorVision::Observaciones MotorVisionOpenCV::observar(const QImage& cuadro)
{
    Observaciones vistas;
#ifdef TAVRO_OPENCV
    if (cuadro.isNull())
        return vistas;
    const double escala = std::min(1.0, double(ladoReducido) / std::max(cuadro.width(), cuadro.height()));
    const QImage chica = (escala < 1 ? cuadro.scaled(std::max(1, int(std::lround(cuadro.width() * escala))),
                                                     std::max(1, int(std::lround(cuadro.height() * escala))),
                                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     : cuadro)
                             .convertToFormat(QImage::Format_ARGB32);
    // ARGB32 is B, G, R, A in memory.
    const cv::Mat bgra(chica.height(), chica.width(), CV_8UC4, const_cast<uchar*>(chica.constBits()),
                       size_t(chica.bytesPerLine()));
    cv::Mat bgr, gris;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    cv::cvtColor(bgr, gris, cv::COLOR_BGR2GRAY);

    // Detectors keep working buffers: one of each per thread.
    thread_local cv::HOGDescriptor hog = [] {
        cv::HOGDescriptor h;
        h.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
        return h;
    }();
    thread_local cv::CascadeClassifier gatos;
    thread_local bool gatosLeidos = false;
    if (!gatosLeidos) {
        gatosLeidos = true;
        if (QFile::exists(QString::fromLatin1(cascadaGatos)))
            gatos.load(cascadaGatos);
    }
    std::vector<cv::Rect> personas;
    if (bgr.cols >= hog.winSize.width && bgr.rows >= hog.winSize.height)
        hog.detectMultiScale(bgr, personas, 0, cv::Size(8, 8), cv::Size(), 1.08, 2);
    vistas.humanos = int(personas.size());
    if (!gatos.empty()) {
        std::vector<cv::Rect> caras;
        cv::equalizeHist(gris, gris);
        gatos.detectMultiScale(gris, caras, 1.1, 3, 0, cv::Size(24, 24));
        for (const cv::Rect& c : caras)
            vistas.animales.append({normalizar(c, gris.size()), {{QStringLiteral("Cat"), 1.0f}}});
    }
#else
    Q_UNUSED(cuadro);
#endif
    return vistas;
}

QStringList MotorVisionOpenCV::tiposVistos() const
{
#ifdef TAVRO_OPENCV
    return {QStringLiteral("persona"), QStringLiteral("gato")};
#else
    return {};
#endif
}

std::shared_ptr<MotorVision> MotorVision::predeterminado()
{
    static const std::shared_ptr<MotorVision> motor = std::make_shared<MotorVisionOpenCV>();
    return motor;
}
