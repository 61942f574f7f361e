#include "video/analysis/MotorVisionOpenCV.h"

#include "video/analysis/Personas.h"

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
    const QImage argb = cuadro.convertToFormat(QImage::Format_ARGB32);
    // ARGB32 is B, G, R, A in memory.
    const cv::Mat bgra(argb.height(), argb.width(), CV_8UC4, const_cast<uchar*>(argb.constBits()),
                       size_t(argb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);

    for (const Personas::Vista& persona : Personas::buscar(argb))
        ++(persona.segura ? vistas.humanos : vistas.humanosDudosos);

    // The cascade keeps working buffers: one per thread.
    thread_local cv::CascadeClassifier gatos;
    thread_local bool gatosLeidos = false;
    if (!gatosLeidos) {
        gatosLeidos = true;
        if (QFile::exists(QString::fromLatin1(cascadaGatos)))
            gatos.load(cascadaGatos);
    }

    if (!gatos.empty()) {
        const double escala = std::min(1.0, double(ladoReducido) / std::max(bgr.cols, bgr.rows));
        cv::Mat gris;
        cv::cvtColor(bgr, gris, cv::COLOR_BGR2GRAY);
        if (escala < 1)
            cv::resize(gris, gris, cv::Size(std::max(1, int(std::lround(gris.cols * escala))),
                                            std::max(1, int(std::lround(gris.rows * escala)))), 0, 0, cv::INTER_AREA);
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

bool MotorVisionOpenCV::puedeVer(const QString& tipo) const
{
    // Cats are not among them: the cascade finds a cat only while it faces the camera, so a
    // kitten in full view in profile reads as no cat at all, and «sin el gato» would then take
    // in the whole video.
#ifdef TAVRO_OPENCV
    return tipo == tipoPersona;
#else
    Q_UNUSED(tipo);
    return false;
#endif
}

std::shared_ptr<MotorVision> MotorVision::predeterminado()
{
    static const std::shared_ptr<MotorVision> motor = std::make_shared<MotorVisionOpenCV>();
    return motor;
}
