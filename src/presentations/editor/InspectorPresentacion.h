#pragma once

// The side panel of the presentation editor: the selected slide's fields by its kind and the
// common ones, its notes, what the audience's phones receive, or the brand or room panel, by
// the document's mode. Every change is one undoable edit of the document. Public API:
//   InspectorPresentacion(obra)    follows obra's `cambio`: a new mode or selected slide builds
//                                  new content (identidad() "diapositiva-3"); any other change
//                                  gives the fields their values in place, so typing keeps focus
//   tipoElegido(obra)              the selected slide's kind ("portada" when it has none; the
//                                  join slide's aliases read as "unirse")
//   CampoDe(campo, valor, obra, alCambiar)   one schema field's control; ponerValor(valor)
//   DialogoTipos(obra)             "¿Qué diapositiva añades?": the fourteen kinds a hand may add

#include "presentations/document/CatalogoDiapositivas.h"
#include "presentations/document/Valor.h"
#include "presentations/editor/ControlesShow.h"

#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>

class ObraEditable;
class QVBoxLayout;

class CampoDe : public QWidget {
    Q_OBJECT
public:
    CampoDe(const CampoEsquema& campo, std::optional<Valor> valor, ObraEditable* obra,
            std::function<void(std::optional<Valor>)> alCambiar, QWidget* padre = nullptr);
    void ponerValor(const std::optional<Valor>& valor);
    QWidget* control() const { return control_; }
    const CampoEsquema& campo() const { return campo_; }

private:
    CampoEsquema campo_;
    QWidget* control_ = nullptr;
};

class DialogoTipos : public Dialogo {
    Q_OBJECT
public:
    explicit DialogoTipos(ObraEditable* obra, QWidget* padre = nullptr);
    // The kinds offered, in order: every kind but the join slide.
    static QStringList tiposOfrecidos();
    QList<BotonBase*> botones() const { return botones_; }

private:
    QList<BotonBase*> botones_;
};

class InspectorPresentacion : public QScrollArea {
    Q_OBJECT
public:
    explicit InspectorPresentacion(ObraEditable* obra, QWidget* padre = nullptr);

    static QString tipoElegido(const ObraEditable& obra);
    QString identidad() const { return identidad_; }
    // The fields now shown (slide mode), in order: the kind's, then the common ones.
    QList<CampoDe*> campos() const { return campos_; }
    QWidget* contenido() const { return contenido_; }
    // The notice of a picture whose slide or row went before its import ended, when its field
    // went too; none until then.
    QWidget* avisoImagen() const { return avisoImagen_; }

private:
    void alCambiarObra();
    void construir();
    void actualizar();
    QWidget* construirDiapositiva(QVBoxLayout* columna);
    void atarImagenes(CampoDe* campo, int indice);
    void avisarImagenPerdida();

    QPointer<ObraEditable> obra_;
    QString identidad_;
    QString tipo_;
    QWidget* contenido_ = nullptr;
    QPointer<QWidget> avisoImagen_;
    QList<CampoDe*> campos_;
    std::function<void()> actualizarPanel_;
};
