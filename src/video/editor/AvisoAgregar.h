#pragma once

#include "design/Aviso.h"

#include <QPointer>

class EdicionVideo;

// Why the last file added from the editor could not go in (`EdicionVideo::avisoAgregar`), shown
// where it was added (the request panel, the panels that pick pictures and videos) while the
// session holds it; hidden otherwise.
class AvisoAgregar : public Aviso {
    Q_OBJECT
public:
    explicit AvisoAgregar(EdicionVideo& edicion, QWidget* padre = nullptr);

private:
    void revisar();

    QPointer<EdicionVideo> edicion_;
};
