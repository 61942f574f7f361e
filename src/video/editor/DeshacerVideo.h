#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The undo and redo state the front editor publishes for the Edit menu (`ComandosDeshacer`).
struct DeshacerVideo {
    bool escribiendo = false;  // the request box has focus and holds text
    bool puedeDeshacer = false;
    bool puedeRehacer = false;
    QString nombreDeshacer;  // empty when there is none
    QString nombreRehacer;
    std::function<void()> deshacer;
    std::function<void()> rehacer;
};

// Rings whenever an editor's published undo state may have changed (its history, its request
// box, its tab coming to the front or leaving it), so the menu retitles without polling.
class AvisosDeshacer : public QObject {
    Q_OBJECT
public:
    static AvisosDeshacer& compartidos();

signals:
    void cambio();
};
