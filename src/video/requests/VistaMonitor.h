#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class Bitacora;
class BotonTavro;
class Pedidos;
class PestanasGota;
class QVBoxLayout;
class Reglas;
class ReglasVideo;
class TextoMonitor;

// The whole content of the "Monitor de Vídeo" window: title, the "Pedidos" / "Reglas" tabs,
// the counts of the log and the button that shows its files; below, a line in red while the
// latest write of registro.jsonl or reglas.json failed; then the chosen tab. Only the tab and
// the chosen request live here; the rest is read from the log and the rules.
class VistaMonitor : public QWidget {
    Q_OBJECT
public:
    VistaMonitor(Bitacora& bitacora, ReglasVideo& reglas, QWidget* padre = nullptr);

    // "N pedidos · N bien · N obvios · N mal".
    static QString textoCuentas(const Bitacora& bitacora);
    // reglas.json and registro.jsonl in the video folder.
    static QStringList rutasArchivos();

    QString pestana() const { return pestana_; }
    void ponerPestana(const QString& pestana);
    std::optional<QUuid> elegido() const { return elegido_; }

    PestanasGota* pestanas() const { return pestanas_; }
    TextoMonitor* cuentas() const { return cuentas_; }
    TextoMonitor* falla() const { return falla_; }
    BotonTavro* botonCarpeta() const { return carpeta_; }
    // The tab shown; the other is null.
    Pedidos* pedidos() const;
    Reglas* reglas() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void mostrarPestana();
    void ponerCuentas();
    void ponerFalla();

    Bitacora& bitacora_;
    ReglasVideo& reglas_;
    QString pestana_ = QStringLiteral("pedidos");
    std::optional<QUuid> elegido_;

    PestanasGota* pestanas_ = nullptr;
    TextoMonitor* cuentas_ = nullptr;
    TextoMonitor* falla_ = nullptr;
    BotonTavro* carpeta_ = nullptr;
    QVBoxLayout* columna_ = nullptr;
    QPointer<Pedidos> pedidos_;
    QPointer<Reglas> reglasVista_;
};
