#pragma once

// The project menu of a tab's top bar: names the watched project (the brand mark TavroS for the
// built-in decision project, a cube for any other), lists the known project folders with the
// watched one checked, and adds a folder through the picker. Picking a folder only writes the
// stored setting "proyectoActual"; the app switches the watcher when that setting changes.
// Public API:
//   SelectorProyecto(entreno, elegirCarpeta, padre)   `elegirCarpeta` is the folder picker
//                                                     (default: pedirCarpetaProyecto)
//   carpetas(), refrescarCarpetas()                   the folders listed, read from "proyectos";
//                                                     their project names are read on a worker
//   items()                                           the menu's folder items: title, path, marked
//   elegir(ruta)                                      what picking an item does
//   agregar()                                         what "Agregar proyecto…" does
//   menu()                                            the menu, rebuilt each time it opens
//   SelectorProyecto::tituloItem(ruta)                "<project name> — <last folder name>"; the
//                                                     folder's name stands for the project's until read
// Tooltip "Proyecto".

#include "design/BotonBase.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class Entreno;
class QMenu;

class SelectorProyecto : public BotonBase {
    Q_OBJECT
public:
    struct Item {
        QString titulo;
        QString ruta;
        bool marcado = false;
        bool operator==(const Item&) const = default;
    };

    explicit SelectorProyecto(Entreno* entreno, std::function<std::optional<QString>()> elegirCarpeta = {},
                              QWidget* padre = nullptr);

    const QStringList& carpetas() const { return carpetas_; }
    void refrescarCarpetas();
    QList<Item> items() const;
    void elegir(const QString& ruta);
    void agregar();
    QMenu* menu();

    static QString tituloItem(const QString& ruta);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void abrir();
    QString titulo() const;
    QImage icono(qreal dpr) const;

    QPointer<Entreno> entreno_;
    std::function<std::optional<QString>()> elegirCarpeta_;
    QStringList carpetas_;
    QMenu* menu_ = nullptr;
};
