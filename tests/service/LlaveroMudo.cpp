// Owns org.freedesktop.secrets on the session bus and never answers, like a stuck keyring; given
// a number of milliseconds, it answers every call that late, with a refusal, like a keyring
// that takes that long over each call. It returns once the name is held, leaving a child that
// holds it until the bus goes away.
#include <dbus/dbus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <unistd.h>
#include <utility>

int main(int argc, char** argv)
{
    const long demora = argc > 1 ? std::strtol(argv[1], nullptr, 10) : -1;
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
    // Every call is read, and dropped unanswered or answered once its time has come.
    using Reloj = std::chrono::steady_clock;
    std::deque<std::pair<Reloj::time_point, DBusMessage*>> pendientes;
    int espera = 1000;
    while (dbus_connection_read_write(bus, espera)) {
        DBusMessage* mensaje;
        while ((mensaje = dbus_connection_pop_message(bus)) != nullptr) {
            if (demora >= 0 && dbus_message_get_type(mensaje) == DBUS_MESSAGE_TYPE_METHOD_CALL
                && !dbus_message_get_no_reply(mensaje))
                pendientes.emplace_back(Reloj::now() + std::chrono::milliseconds(demora), mensaje);
            else
                dbus_message_unref(mensaje);
        }
        espera = 1000;
        while (!pendientes.empty()) {
            const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(pendientes.front().first - Reloj::now());
            if (falta.count() > 0) {
                espera = int(std::min<long>(falta.count(), 1000));
                break;
            }
            DBusMessage* llamada = pendientes.front().second;
            pendientes.pop_front();
            DBusMessage* respuesta = dbus_message_new_error(llamada, DBUS_ERROR_FAILED, "llavero lento");
            if (respuesta) {
                dbus_connection_send(bus, respuesta, nullptr);
                dbus_message_unref(respuesta);
            }
            dbus_message_unref(llamada);
        }
        dbus_connection_flush(bus);
    }
    return 0;
}
