/*
 * Defines the palette as functions, each holding one ColorDinamico and handing out a const
 * reference to it. The colour is built on the first call, so tokens do not depend on the order in
 * which static objects start. The macro is variadic because the expressions contain commas of
 * their own. Code that paints asks the token for its current colour each time, which lets one
 * object serve both appearances.
 */
#include "design/Tokens.h"

// Function-local statics: created once, thread-safe, never released.
#define TOKEN(nombre, ...)                                                                         \
    const ColorDinamico& nombre()                                                                  \
    {                                                                                              \
        static const ColorDinamico c = __VA_ARGS__;                                                \
        return c;                                                                                  \
    }

// The pair is the light value, then the dark one. Tokens that repeat values are still separate
// objects: azulMarcaAppKit has the same pair as this one, and rellenoNeutro the same as
// fondoVentana, so editing one does not change the other. veloTinta likewise spells out
// tintaPrincipal's two colours at 9 % opacity, and tintaTerciaria's last two values are
// tintaSecundaria's first two.
TOKEN(azulMarca, crearColorDinamico(0x445ED9, 0xB9C3FF))
TOKEN(sobreAzul, crearColorDinamico(0xF8F8F8, 0x00218C))
TOKEN(tintaPrincipal, crearColorDinamico(0x2E2D3A, 0xF8F8F8))
TOKEN(tintaSecundaria, crearColorConContraste(0x444654, 0xC5C5D6, 0x2E2D3A, 0xE3E2F2))
TOKEN(tintaTerciaria, crearColorConContraste(0x757685, 0x8F909F, 0x444654, 0xC5C5D6))
TOKEN(veloTinta, ColorDinamico(QColor::fromRgbF(0x2E / 255.f, 0x2D / 255.f, 0x3A / 255.f, 0.09f),
                               QColor::fromRgbF(0xF8 / 255.f, 0xF8 / 255.f, 0xF8 / 255.f, 0.09f)))
TOKEN(fondoVentana, crearColorDinamico(0xF8F8F8, 0x2E2D3A))
TOKEN(rellenoNeutro, crearColorDinamico(0xF8F8F8, 0x2E2D3A))
TOKEN(superficie, crearColorDinamico(0xFFFFFF, 0x383746))
// Light: the desktop's hairline grey (black at 10 %, as the usual separator); dark: white at 7 %.
TOKEN(separador, ColorDinamico(QColor::fromRgbF(0, 0, 0, 0.1f), QColor::fromRgbF(1, 1, 1, 0.07f)))
TOKEN(verdeExito, crearColorDinamico(0x1F7A55, 0x7FD8AC))
TOKEN(rojoFalla, crearColorDinamico(0xBA1A1A, 0xFFB4AB))
TOKEN(naranjaAviso, crearColorDinamico(0xA8580C, 0xF3B46B))
TOKEN(azulMarcaAppKit, crearColorDinamico(0x445ED9, 0xB9C3FF))
TOKEN(rojoSistema, crearColorDinamico(0xFF3B30, 0xFF453A))
TOKEN(naranjaSistema, crearColorDinamico(0xFF9500, 0xFF9F0A))
TOKEN(verdeSistema, crearColorDinamico(0x28CD41, 0x32D74B))

TOKEN(carril, crearColorDinamico(0xE1DDEF, 0x4E4D5C))
TOKEN(bordeCampo, crearColorDinamico(0xC5C5D6, 0x555666))
TOKEN(fondoChip, crearColorDinamico(0xE3E2F2, 0x454657))
TOKEN(tintaChip, crearColorDinamico(0x1A1B29, 0xE3E2F2))
TOKEN(fondoNota, crearColorDinamico(0xFFD6FC, 0x771883))
TOKEN(tintaNota, crearColorDinamico(0x36003E, 0xFFD6FC))
TOKEN(sobreRojo, crearColorDinamico(0xFFFFFF, 0x690005))
TOKEN(fondoAviso, crearColorDinamico(0xFFDAD6, 0x93000A))
TOKEN(tintaAviso, crearColorDinamico(0x410002, 0xFFDAD6))
TOKEN(baseAzul, crearColorDinamico(0x203DC4, 0x7D8EE6))
TOKEN(baseNeutra, crearColorDinamico(0xA8A8B4, 0x1F1E29))
TOKEN(caraFila, crearColorDinamico(0xFFFFFF, 0x3A394A))
TOKEN(baseRoja, crearColorDinamico(0x8C0009, 0xD9776C))
