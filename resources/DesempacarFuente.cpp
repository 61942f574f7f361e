// Unpacks a WOFF2 font into the plain TrueType file it packs, so that the console registers its
// fonts straight from its resources instead of unpacking them at every start.
//   desempacar_fuente <entrada.woff2> <salida.ttf>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: desempacar_fuente <entrada.woff2> <salida.ttf>\n");
        return 2;
    }
    std::ifstream entrada(argv[1], std::ios::binary);
    const std::vector<unsigned char> archivo{std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
    FT_Library ft = nullptr;
    FT_Face cara = nullptr;
    if (archivo.empty() || FT_Init_FreeType(&ft) != 0
        || FT_New_Memory_Face(ft, archivo.data(), FT_Long(archivo.size()), 0, &cara) != 0) {
        std::fprintf(stderr, "desempacar_fuente: %s no es una fuente legible\n", argv[1]);
        return 1;
    }
    // Tag 0 is the whole font as FreeType holds it: the unpacked one for a packed file.
    FT_ULong largo = 0;
    std::vector<unsigned char> sfnt;
    if (FT_Load_Sfnt_Table(cara, 0, 0, nullptr, &largo) == 0 && largo > 0) {
        sfnt.resize(largo);
        if (FT_Load_Sfnt_Table(cara, 0, 0, sfnt.data(), &largo) != 0)
            sfnt.clear();
    }
    FT_Done_Face(cara);
    FT_Done_FreeType(ft);
    std::ofstream salida(argv[2], std::ios::binary | std::ios::trunc);
    if (sfnt.empty() || !salida.write(reinterpret_cast<const char*>(sfnt.data()), std::streamsize(sfnt.size()))) {
        std::fprintf(stderr, "desempacar_fuente: no se pudo escribir %s\n", argv[2]);
        return 1;
    }
    return 0;
}
