#pragma once

#include "video/requests/EdicionVideo.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The handler of a choice: `accion` runs in a later main-thread turn, so the edit never runs inside
// the button's action, and only while the session lives and the step is the one asked.
inline std::function<void(const QString&)> crearManejador(EdicionVideo* sesion, int paso, std::optional<QUuid> id,
                                                          std::function<void(EdicionVideo&, const QString&)> accion)
{
    return [yo = QPointer<EdicionVideo>(sesion), paso, id, accion = std::move(accion)](const QString& clave) {
        const auto vigente = [yo, paso, id] {
            return yo && id && paso >= 0 && paso < yo->pasos().size() && yo->pasos().at(paso).id == *id;
        };
        if (!vigente())
            return;
        QMetaObject::invokeMethod(
            yo.data(),
            [yo, vigente, accion, clave] {
                if (vigente())
                    accion(*yo, clave);
            },
            Qt::QueuedConnection);
    };
}
