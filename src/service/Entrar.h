#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class BotonTavro;
class Velo;
class QLineEdit;
class Vigia;
class Resorte;
class ValorSuave;

// The two-step sign-in screen: "¿Cuál es tu correo o usuario?" (looked up with the service), then
// "Tu contraseña" (signed in, handed to the session's `iniciarSesion`). It fills a tab; the shell
// hides it once the user is signed in. With a `cerrar` action a close button runs it.
//
//   Entrar(vigia, cerrar, padre)
//   paso(), identificador(), clave(), verClave(), falla(), ocupado(), foco()
//   continuar(), acceder(), volver()          the step actions (buttons and Return run them)
//   campoIdentificador(), campoClave()        the text fields; botonPaso(), botonAtras(),
//   botonVer(), botonCerrar(), toca()         the controls (null while not shown)
//   compacto(alto), tamanoTitulo(W, H), tamanoCampo(W, H)   the size rules
class Entrar : public QWidget {
    Q_OBJECT
public:
    enum class Paso { identificador = 0, clave = 1 };

    Entrar(Vigia* vigia, std::function<void()> cerrar = {}, QWidget* padre = nullptr);
    ~Entrar() override;

    Paso paso() const { return paso_; }
    QString identificador() const;
    QString clave() const;
    bool verClave() const { return verClave_; }
    const std::optional<QString>& falla() const { return falla_; }
    bool ocupado() const { return ocupado_; }
    bool foco() const { return foco_; }

    void continuar();
    void acceder();
    void volver();

    QLineEdit* campoIdentificador() const { return campoId_; }
    QLineEdit* campoClave() const { return campoClave_; }
    BotonTavro* botonPaso() const;
    QWidget* botonAtras() const { return atras_; }
    QWidget* botonVer() const { return ver_; }
    BotonTavro* botonCerrar() const { return cerrarBoton_; }
    QWidget* toca() const;

    static bool compacto(double alto) { return alto < 700; }
    static double tamanoTitulo(double ancho, double alto);
    static double tamanoCampo(double ancho, double alto);

signals:
    void cambio();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    class Linea;
    class TocaParaEscribir;
    class BotonPaso;

    void ponerPaso(Paso paso);
    void ponerFalla(const std::optional<QString>& falla);
    void ponerOcupado(bool ocupado);
    void ponerFoco(bool foco);
    void ponerVerClave(bool ver);
    void vestirCampos();
    void disponer();
    double disponerPie(QWidget* contenedor, double y, double ancho);
    void entrarPaso();

    QPointer<Vigia> vigia_;
    std::function<void()> cerrar_;
    Paso paso_ = Paso::identificador;
    bool verClave_ = false;
    std::optional<QString> falla_;
    bool ocupado_ = false;
    bool foco_ = false;

    QWidget* pasos_[2] = {nullptr, nullptr};
    Velo* velos_[2] = {};
    QLineEdit* campoId_ = nullptr;
    QLineEdit* campoClave_ = nullptr;
    Linea* lineaId_ = nullptr;
    Linea* lineaClave_ = nullptr;
    QWidget* atras_ = nullptr;
    QWidget* ver_ = nullptr;
    BotonTavro* cerrarBoton_ = nullptr;
    TocaParaEscribir* toca_[2] = {nullptr, nullptr};
    BotonPaso* botonPaso_[2] = {nullptr, nullptr};

    std::unique_ptr<Resorte> marcador_;
    std::unique_ptr<Resorte> entrada_;
    std::unique_ptr<ValorSuave> salida_;
    double tituloY_[2] = {0, 0};
    double tituloAlto_[2] = {0, 0};
    double faltaY_ = 0;
    double faltaAlto_ = 0;
    double marcadorY_ = 0;
    double columnaX_ = 0;
    double columnaAncho_ = 0;
};
