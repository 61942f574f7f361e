#pragma once

// The panel of the tool `estampas`: eighteen stickers in a grid of six columns, each added at
// the playhead for 3 s; while a sticker is selected, its properties under a divider.
// Public API:
//   PanelEstampas(edicion, padre)
//   estampas()                the eighteen stickers in order
//   teselas(), pista(), propiedades() (none while no sticker is selected)

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class BotonBase;
class CaraPanel;
class EdicionVideo;
class PropiedadesElegido;
class PropiedadesEncima;
class Rotulo;

class PanelEstampas : public QWidget {
    Q_OBJECT
public:
    explicit PanelEstampas(EdicionVideo& edicion, QWidget* padre = nullptr);

    static const QStringList& estampas();

    QList<BotonBase*> teselas() const { return teselas_; }
    Rotulo* pista() const { return pista_; }
    PropiedadesEncima* propiedades() const;

private:
    void revisar();

    QPointer<EdicionVideo> edicion_;
    Rotulo* pista_;
    QList<BotonBase*> teselas_;
    PropiedadesElegido* seccion_;
};
