#pragma once

#include "video/editor/DeshacerVideo.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QAction;
class QMenu;

// The Edit menu's "Deshacer" (Ctrl+Z) and "Rehacer" (Ctrl+Shift+Z). While the active window's
// front tab is an editor whose request box is not being typed in, they undo and redo that
// editor's named changes and show the change's name; otherwise they go to the focused field.
//
//   ComandosDeshacer(menu)     adds both items to `menu` and keeps their titles current
//   calcular(video)            titles, enabling and target for a published state, or none
//   publicado()                the state the active window's editor publishes now, if any
class ComandosDeshacer : public QObject {
    Q_OBJECT
public:
    struct Item {
        QString titulo;
        bool activo = true;
    };
    struct Estado {
        Item deshacer;
        Item rehacer;
        bool alVideo = false;  // false: the focused field's own undo and redo
    };

    explicit ComandosDeshacer(QMenu* menu);

    static Estado calcular(const std::optional<DeshacerVideo>& video);
    static std::optional<DeshacerVideo> publicado();

    QAction* accionDeshacer() const { return deshacer_; }
    QAction* accionRehacer() const { return rehacer_; }

    // Reads the published state again and retitles both items.
    void actualizar();

private:
    void programar();
    void ejecutar(bool deshacer);

    bool pendiente_ = false;
    QAction* deshacer_;
    QAction* rehacer_;
};
