#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

// One node of show.json kept as a JSON tree, so that keys nobody here knows survive a round trip.
// Nodes are immutable and shared: copying a tree copies pointers, which makes whole-tree undo
// snapshots free until the copies diverge.
class Valor {
public:
    enum class Caso { booleano, numero, texto, lista, objeto, nulo };
    using Lista = QList<Valor>;
    using Objeto = QMap<QString, Valor>;

    Valor(); // nulo
    static Valor deBooleano(bool b);
    static Valor deNumero(double n);
    static Valor deTexto(QString t);
    static Valor deLista(Lista l);
    static Valor deObjeto(Objeto o);

    // Never fails: what is not a number, text, array or object becomes nulo.
    static Valor leerJSON(const QJsonValue& json);
    QJsonValue convertirEnJSON() const;
    // The text a field shows for the value.
    QString convertirEnTexto() const;
    // An empty text, an empty list or nulo.
    bool vacio() const;

    Caso caso() const;
    bool esTexto() const { return caso() == Caso::texto; }
    bool esLista() const { return caso() == Caso::lista; }
    bool esObjeto() const { return caso() == Caso::objeto; }
    bool booleano() const;      // false unless booleano
    double numero() const;      // 0 unless numero
    const QString& texto() const;  // empty unless texto
    const Lista& lista() const;    // empty unless lista
    const Objeto& objeto() const;  // empty unless objeto

    friend bool operator==(const Valor& a, const Valor& b);
    friend bool operator!=(const Valor& a, const Valor& b) { return !(a == b); }
    friend size_t qHash(const Valor& v, size_t semilla);

    struct Nodo;

private:
    explicit Valor(std::shared_ptr<const Nodo> nodo) : nodo_(std::move(nodo)) {}
    std::shared_ptr<const Nodo> nodo_;
};

size_t qHash(const Valor& v, size_t semilla = 0);

// The editor's text form of a tree: indented, keys sorted, UTF-8. `escaparBarras` writes every
// "/" as "\/", as the download of a cloud presentation does. Throws ErrorShow for a number that
// JSON cannot hold (not finite).
QByteArray escribirArbol(const Valor::Objeto& arbol, bool escaparBarras = false);

// Two objects are equal under Valor's rules.
bool arbolesIguales(const Valor::Objeto& a, const Valor::Objeto& b);
