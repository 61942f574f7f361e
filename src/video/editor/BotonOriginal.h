#pragma once

#include "design/BotonTavro.h"

#include <QPointer>

class EdicionVideo;

// Hold to compare: while the button is held down the session shows the unedited original; the
// press switches `comparando` on once and the release off once. Icon alone in the transport row,
// icon and "Mantén para ver el original" under a photo.
class BotonOriginal : public BotonTavro {
    Q_OBJECT
public:
    BotonOriginal(EdicionVideo* edicion, bool soloIcono, QWidget* padre = nullptr);

    static Estilo estiloPara(bool comparando, bool soloIcono);

protected:
    void alCambiarEstado() override;

private:
    QPointer<EdicionVideo> edicion_;
    bool soloIcono_;
};
