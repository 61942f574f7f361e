// Owns org.freedesktop.secrets on the session bus and never answers, like a stuck keyring. It
// returns once the name is held, leaving a child that holds it until the bus goes away.
#include <dbus/dbus.h>

#include <cstdio>
#include <unistd.h>

int main(void)
{
    int tubo[2];
    if (pipe(tubo) != 0)
        return 1;
    const pid_t hijo = fork();
    if (hijo < 0)
        return 1;
    if (hijo > 0) {
        char listo = 0;
        close(tubo[1]);
        return read(tubo[0], &listo, 1) == 1 ? 0 : 1;
    }
    close(tubo[0]);
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!bus) {
        std::fprintf(stderr, "llavero_mudo: %s\n", error.message);
        return 1;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    if (dbus_bus_request_name(bus, "org.freedesktop.secrets", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error)
        != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "llavero_mudo: no se pudo tomar el nombre\n");
        return 1;
    }
    if (write(tubo[1], "1", 1) != 1)
        return 1;
    close(tubo[1]);
    // The test runner waits for whoever holds its output open.
    if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout)
        || !std::freopen("/dev/null", "w", stderr))
        return 1;
    // Every call is read and dropped unanswered.
    while (dbus_connection_read_write(bus, 1000)) {
        DBusMessage* mensaje;
        while ((mensaje = dbus_connection_pop_message(bus)) != nullptr)
            dbus_message_unref(mensaje);
    }
    return 0;
}
