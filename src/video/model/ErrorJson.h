#pragma once

#include <QString>

#include <exception>

// A JSON record that cannot be read. `mensaje` is the sentence shown or logged;
// `clave` names the key where reading stopped, when there is one.
class ErrorJson : public std::exception {
public:
    enum class Clase {
        claveAusente,   // a required key is missing
        tipoDistinto,   // a value of another JSON type, or an enumeration object without exactly one case
        valorInvalido,  // a raw value that names no case, or an invalid UUID or URL text
        sintaxis,       // the bytes are not JSON
    };

    ErrorJson(Clase clase, QString mensaje, QString clave = {});

    Clase clase() const { return clase_; }
    const QString& mensaje() const { return mensaje_; }
    const QString& clave() const { return clave_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    Clase clase_;
    QString mensaje_;
    QString clave_;
    QByteArray utf8_;
};
