#pragma once

#include <QHash>
#include <QObject>
#include <QVariant>

#include <optional>

class QTimer;

// The stored user settings, with one signal that tells which key changed.
// Writers go through `poner`/`quitar` so every listener hears the change. The file is the INI
// text QSettings reads, written whole through `escribirArchivoEntero` after every change: a disk
// that refuses it leaves the file as it was, and the next change writes every value again.
class Preferencias : public QObject {
    Q_OBJECT
public:
    // The application's own settings (organisation "Tavro", application "Tavro Console").
    static Preferencias& compartidas();
    // A separate suite of settings (for example "com.tavro.console.pruebas").
    static Preferencias& suite(const QString& nombre);

    // A store of its own on `archivo`. A console keeps one per file; a test makes a second to play
    // another console on the same file.
    explicit Preferencias(QString archivo);

    QVariant valor(const QString& clave, const QVariant& porDefecto = {}) const;
    bool booleano(const QString& clave, bool porDefecto = false) const;
    QString texto(const QString& clave, const QString& porDefecto = {}) const;
    QStringList lista(const QString& clave) const;
    bool contiene(const QString& clave) const;

    // Reads the file again if another console changed it since; the changes made here that are
    // not yet written stay on top. Called before a value is worked out from the stored one.
    void alDia();

    void poner(const QString& clave, const QVariant& valor);
    void quitar(const QString& clave);
    // Forgets every key; for tests.
    void borrarTodo();

    const QString& archivo() const { return archivo_; }
    // The sentence said when the last write could not reach the disk; cleared by one that does.
    const std::optional<QString>& fallo() const { return fallo_; }
    // Changes are waiting for another console to let go of the file.
    bool esperaTurno() const;
    // The sentence said when a damaged file was set aside whole and the readable part written anew.
    const std::optional<QString>& apartado() const { return apartado_; }

signals:
    void cambio(const QString& clave);
    // A write could not reach the disk: the settings hold for this run only. Said once until a
    // write succeeds again.
    void noSeGuardaron(const QString& texto);
    // A damaged file was kept whole under another name beside the new one; said once per file.
    void archivoApartado(const QString& texto);

private:
    void leer();
    void guardar();
    std::optional<QString> escribir(bool& seAparto);
    void decir(const QString& texto);
    QString carpetaDicha() const;
    QString nombreApartado() const;

    QString archivo_;
    QVariantMap valores_;
    // Changes made here since the last write that reached the disk; nothing = removed.
    QHash<QString, std::optional<QVariant>> pendientes_;
    QByteArray enDisco_; // what the file held when last read or written (empty: no file)
    // A file that could not be read, or not parsed, is never written over: it may hold more than
    // what was read of it.
    bool leido_ = false;
    bool ilegible_ = false;
    bool danado_ = false;
    std::optional<QString> fallo_;
    std::optional<QString> apartado_;
    QTimer* reintento_;
    int turnosPerdidos_ = 0;      // tries in a row that found another console holding the file
    bool esperaAlSalir_ = false;
};

// The settings as the INI text QSettings writes for them, byte for byte.
QByteArray textoAjustes(const QVariantMap& valores);
