#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// A training project folder read into what the console shows and watches of it: its name, kind, phases, and
// where its progress file and training log lie. The folder's own "consola.json" may override the defaults;
// the built-in decision-model project is recognised by "tavro/entrenar.py".
class Proyecto {
public:
    enum class Tipo { tavro, generico, lenguaje };

    // Exact, case-sensitive raw values "tavro", "generico", "lenguaje".
    static QString texto(Tipo tipo);
    static std::optional<Tipo> tipoDesdeTexto(const QString& texto);

    // Loads the folder. Never fails: whatever cannot be read leaves the defaults.
    explicit Proyecto(const QUrl& carpeta);

    QUrl carpeta() const { return carpeta_; }
    // What identifies a project: the folder's file-system path, not percent-encoded.
    QString id() const { return carpeta_.toLocalFile(); }

    QString nombre;
    std::optional<QString> descripcion;
    Tipo tipo = Tipo::generico;
    QString progreso;
    QString log;
    std::optional<QStringList> fases;

    // "/..." and "~..." are absolute (the tilde expanded); anything else lies inside the project folder.
    // A trailing "/" marks a folder. Nothing is checked on disk.
    QUrl resolverRuta(const QString& ruta) const;

    // The recent project folders stored under "proyectos"; never empty (the default project path stands in).
    static QStringList leerCarpetas();
    // Appends the folder unless an equal path is already listed, and stores the whole list.
    static void recordarCarpeta(const QString& ruta);
    // Drops every equal path and stores what is left, even an empty list. Main thread only.
    static void olvidarCarpeta(const QString& ruta);

    friend bool operator==(const Proyecto& a, const Proyecto& b);
    friend bool operator!=(const Proyecto& a, const Proyecto& b) { return !(a == b); }

private:
    QUrl carpeta_;
};

size_t qHash(const Proyecto& proyecto, size_t semilla = 0);
