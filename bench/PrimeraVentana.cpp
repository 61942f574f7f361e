// Starts a program and prints the milliseconds from its launch until it maps its first top-level
// window on the X display, then ends it. Written against bare xcb so that it adds nothing to the
// program it times.
//   primera_ventana <program> [arguments...]
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: primera_ventana <programa> [argumentos...]\n");
        return 2;
    }
    // A virtual display now and then drops a connection while setting it up (seen while another
    // program starts or ends on it): try again before calling the display missing.
    xcb_connection_t* conexion = xcb_connect(nullptr, nullptr);
    for (int intento = 1; xcb_connection_has_error(conexion) && intento < 20; ++intento) {
        xcb_disconnect(conexion);
        poll(nullptr, 0, 20);
        conexion = xcb_connect(nullptr, nullptr);
    }
    if (xcb_connection_has_error(conexion)) {
        std::fprintf(stderr, "primera_ventana: no hay pantalla X\n");
        return 2;
    }
    xcb_screen_t* pantalla = xcb_setup_roots_iterator(xcb_get_setup(conexion)).data;
    const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(conexion,
                      xcb_change_window_attributes_checked(conexion, pantalla->root, XCB_CW_EVENT_MASK, &mascara));

    const auto inicio = std::chrono::steady_clock::now();
    pid_t hijo = 0;
    if (posix_spawnp(&hijo, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::fprintf(stderr, "primera_ventana: no se pudo lanzar %s\n", argv[1]);
        return 2;
    }

    double ms = -1;
    pollfd espera{xcb_get_file_descriptor(conexion), POLLIN, 0};
    while (ms < 0) {
        while (xcb_generic_event_t* evento = xcb_poll_for_event(conexion)) {
            if ((evento->response_type & 0x7f) == XCB_MAP_NOTIFY
                && !reinterpret_cast<xcb_map_notify_event_t*>(evento)->override_redirect)
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
            std::free(evento);
        }
        if (ms >= 0 || xcb_connection_has_error(conexion))
            break;
        if (poll(&espera, 1, 30000) <= 0)
            break;
    }
    kill(hijo, SIGTERM);
    waitpid(hijo, nullptr, 0);
    xcb_disconnect(conexion);
    if (ms < 0) {
        std::fprintf(stderr, "primera_ventana: ninguna ventana en 30 s\n");
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
