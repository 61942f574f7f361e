#pragma once

// The path of a picture inside the presentation: its label, a 96 × 64 thumbnail, "Subir imagen"
// (or "Cambiar"), "Quitar" when there is one, and the failure notice of the last import. A pick
// brings the file into the presentation through the document and hands the stored path to
// `alCambiar`; "Quitar" hands it nothing. Public API:
//   CampoImagen(etiqueta, ruta, obra, alCambiar, importar)   `importar` replaces the document's
//                                                            import (tests)
//   ponerRuta(ruta), subiendo(), error(), elegir() (the pick button's action)
//   ponerDestino(fijar, avisar)   binds each import, when it starts, to the place the field shows
// The import runs on to its end when the field goes: the path still reaches the place it was
// picked for (`alCambiar` when no destination is bound), and never touches a field that is gone.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Aviso;
class BotonTavro;
class ObraEditable;

class CampoImagen : public QWidget {
    Q_OBJECT
public:
    using Importar = std::function<QCoro::Task<std::optional<QString>>(QString)>;
    // Where an import's path is stored; false when that place is gone meanwhile (nothing stored).
    using Destino = std::function<bool(const QString& ruta)>;

    CampoImagen(const QString& etiqueta, std::optional<QString> ruta, ObraEditable* obra,
                std::function<void(std::optional<QString>)> alCambiar, Importar importar = {},
                QWidget* padre = nullptr);

    void ponerRuta(std::optional<QString> ruta);
    // `fijar` gives, as each import starts, where its path goes: bound to what the field shows
    // then. `avisar` runs when an import that ends after the field itself went stored nothing
    // (it failed, or its place is gone).
    void ponerDestino(std::function<Destino()> fijar, std::function<void()> avisar = {});
    bool hayRuta() const { return ruta_ && !ruta_->isEmpty(); }
    bool subiendo() const { return subiendo_; }
    std::optional<QString> error() const { return error_; }
    void elegir();
    BotonTavro* botonSubir() const { return subir_; }
    BotonTavro* botonQuitar() const { return quitar_; }
    // The file the thumbnail shows (resolved in the package), empty without a path.
    QString archivoMiniatura() const;

private:
    class Miniatura;
    void mostrar();
    static QCoro::Task<> traer(QPointer<CampoImagen> campo, Importar importar, Destino destino,
                               std::function<void()> avisar, QString archivo);

    std::optional<QString> ruta_;
    QPointer<ObraEditable> obra_;
    std::function<void(std::optional<QString>)> alCambiar_;
    Importar importar_;
    std::function<Destino()> fijar_;
    std::function<void()> avisar_;
    bool subiendo_ = false;
    std::optional<QString> error_;
    Miniatura* miniatura_;
    BotonTavro* subir_;
    BotonTavro* quitar_;
    Aviso* aviso_;
};
