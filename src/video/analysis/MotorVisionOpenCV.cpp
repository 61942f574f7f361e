#include "video/analysis/MotorVisionOpenCV.h"

#include "video/analysis/Personas.h"

MotorVision::Observaciones MotorVisionOpenCV::observar(const QImage& cuadro)
{
    Observaciones vistas;
    for (const Personas::Vista& persona : Personas::buscar(cuadro))
        ++(persona.segura ? vistas.humanos : vistas.humanosDudosos);
    return vistas;
}

bool MotorVisionOpenCV::puedeVer(const QString& tipo) const
{
    // Cats are not among them: OpenCV's cat cascade finds a cat only while it faces the camera,
    // so a kitten in profile would read as no cat at all, and «sin el gato» would take in the
    // whole video.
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
