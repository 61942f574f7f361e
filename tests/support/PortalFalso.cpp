// The freedesktop settings portal of a desktop, for tests, as a process of its own on the session
// bus it is started on (as the desktop's portal is): it answers Read and ReadAll with the settings
// it holds, refusing an unknown one as the real portal does. Started with settings
// "<namespace> <key> <value>" triples; a value is "u:<number>", "b:true"/"b:false" or "s:<text>".
// It says "listo" on its standard output once it owns the portal's name. A line
// "<namespace> <key> <value>" on its standard input changes that setting and announces it with
// SettingChanged, then it says "hecho". It ends when its standard input closes.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMap>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

constexpr char kRuta[] = "/org/freedesktop/portal/desktop";
constexpr char kInterfaz[] = "org.freedesktop.portal.Settings";

using Todos = QMap<QString, QVariantMap>;

std::optional<QVariant> valorDe(const QString& texto)
{
    if (texto.startsWith(u"u:")) {
        bool ok = false;
        const uint v = texto.mid(2).toUInt(&ok);
        return ok ? std::optional<QVariant>(QVariant::fromValue(v)) : std::nullopt;
    }
    if (texto == u"b:true" || texto == u"b:false")
        return QVariant(texto == u"b:true");
    if (texto.startsWith(u"s:"))
        return QVariant(texto.mid(2));
    return std::nullopt;
}

// A namespace asked for in ReadAll: a name, or a prefix ending in ".*".
bool coincide(const QStringList& pedidos, const QString& espacio)
{
    if (pedidos.isEmpty())
        return true;
    for (const QString& p : pedidos) {
        if (p.isEmpty() || p == espacio)
            return true;
        if (p.endsWith(u".*") && espacio.startsWith(p.chopped(1)))
            return true;
    }
    return false;
}

void decir(const char* linea)
{
    std::fputs(linea, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

class Ajustes : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
    Q_PROPERTY(uint version READ version)
public:
    Todos valores;

    uint version() const { return 1; }

public slots:
    // Version 1 of the portal hands the value inside one more variant.
    QDBusVariant Read(const QString& espacio, const QString& clave)
    {
        const auto it = valores.constFind(espacio);
        if (it == valores.constEnd() || !it->contains(clave)) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(it->value(clave))));
    }

    Todos ReadAll(const QStringList& espacios)
    {
        Todos salida;
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            if (coincide(espacios, it.key()))
                salida.insert(it.key(), it.value());
        return salida;
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<QVariantMap>();
    qDBusRegisterMetaType<Todos>();
    Ajustes ajustes;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 2 < args.size(); i += 3) {
        const auto v = valorDe(args[i + 2]);
        if (!v) {
            std::fprintf(stderr, "portal_falso: valor no válido %s\n", qPrintable(args[i + 2]));
            return 2;
        }
        ajustes.valores[args[i]].insert(args[i + 1], *v);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()
        || !bus.registerObject(QLatin1String(kRuta), &ajustes,
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "portal_falso: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    decir("listo");

    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pendiente;
    QObject::connect(&entrada, &QSocketNotifier::activated, &app, [&] {
        char trozo[512];
        const ssize_t n = ::read(STDIN_FILENO, trozo, sizeof trozo);
        if (n <= 0) {
            entrada.setEnabled(false);
            app.quit();
            return;
        }
        pendiente.append(trozo, n);
        qsizetype fin;
        while ((fin = pendiente.indexOf('\n')) >= 0) {
            const QStringList partes = QString::fromUtf8(pendiente.left(fin)).split(u' ', Qt::SkipEmptyParts);
            pendiente.remove(0, fin + 1);
            const auto v = partes.size() == 3 ? valorDe(partes[2]) : std::nullopt;
            if (!v) {
                decir("no");
                continue;
            }
            ajustes.valores[partes[0]].insert(partes[1], *v);
            QDBusMessage senal = QDBusMessage::createSignal(QLatin1String(kRuta), QLatin1String(kInterfaz),
                                                            QStringLiteral("SettingChanged"));
            senal << partes[0] << partes[1] << QVariant::fromValue(QDBusVariant(*v));
            decir(bus.send(senal) ? "hecho" : "no");
        }
    });
    return app.exec();
}

#include "PortalFalso.moc"
