#include "platform/Preferencias.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

Preferencias::Preferencias(QSettings* ajustes) : ajustes_(ajustes)
{
    ajustes_->setParent(this);
}

Preferencias& Preferencias::compartidas()
{
    static auto* unica = new Preferencias(new QSettings(QStringLiteral("Tavro"), QStringLiteral("Tavro Console")));
    return *unica;
}

Preferencias& Preferencias::suite(const QString& nombre)
{
    static QHash<QString, Preferencias*> suites;
    auto*& p = suites[nombre];
    if (!p)
        p = new Preferencias(new QSettings(nombre, nombre));
    return *p;
}

QVariant Preferencias::valor(const QString& clave, const QVariant& porDefecto) const
{
    return ajustes_->value(clave, porDefecto);
}

bool Preferencias::booleano(const QString& clave, bool porDefecto) const
{
    const QVariant v = ajustes_->value(clave);
    if (!v.isValid())
        return porDefecto;
    // QSettings gives back "true"/"false" strings from the ini file.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        if (s == u"true" || s == u"1")
            return true;
        if (s == u"false" || s == u"0")
            return false;
        return porDefecto;
    }
    return v.toBool();
}

QString Preferencias::texto(const QString& clave, const QString& porDefecto) const
{
    const QVariant v = ajustes_->value(clave);
    return v.isValid() ? v.toString() : porDefecto;
}

QStringList Preferencias::lista(const QString& clave) const
{
    return ajustes_->value(clave).toStringList();
}

bool Preferencias::contiene(const QString& clave) const
{
    return ajustes_->contains(clave);
}

void Preferencias::poner(const QString& clave, const QVariant& valor)
{
    if (ajustes_->contains(clave) && ajustes_->value(clave) == valor)
        return;
    ajustes_->setValue(clave, valor);
    ajustes_->sync();
    comprobar();
    emit cambio(clave);
}

void Preferencias::quitar(const QString& clave)
{
    if (!ajustes_->contains(clave))
        return;
    ajustes_->remove(clave);
    ajustes_->sync();
    comprobar();
    emit cambio(clave);
}

void Preferencias::comprobar()
{
    if (fallo_ || ajustes_->status() == QSettings::NoError)
        return;
    QString carpeta = QFileInfo(ajustes_->fileName()).absolutePath();
    if (const QString casa = QDir::homePath(); carpeta.startsWith(casa + u'/'))
        carpeta = u'~' + carpeta.mid(casa.size());
    fallo_ = ajustes_->status() == QSettings::AccessError
                 ? QStringLiteral("No se pueden escribir tus ajustes en %1: se perderán al cerrar la consola.").arg(carpeta)
                 : QStringLiteral("Tus ajustes en %1 están dañados y no se pueden guardar: se perderán al cerrar la "
                                  "consola.").arg(carpeta);
    emit noSeGuardaron(*fallo_);
}

void Preferencias::borrarTodo()
{
    const QStringList claves = ajustes_->allKeys();
    ajustes_->clear();
    ajustes_->sync();
    comprobar();
    for (const QString& c : claves)
        emit cambio(c);
}
