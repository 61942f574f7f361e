#pragma once

// The colour tokens and the control palette: process-wide colours, made once on first use.
// Every call returns the same object. Paint with `azulMarca().actual()` or
// `azulMarca().actual(0.08)` for an opacity.
//
// Tokens:  azulMarca sobreAzul tintaPrincipal tintaSecundaria tintaTerciaria veloTinta
//          fondoVentana rellenoNeutro superficie separador verdeExito rojoFalla naranjaAviso
//          azulMarcaAppKit (the brand blue as a plain colour, for image tinting)
// Status: rojoSistema naranjaSistema verdeSistema, the desktop's own vivid red, orange and green
//         (one pair per appearance, white marks read on them), for failed, weak and good states
// Palette: carril bordeCampo fondoChip tintaChip fondoNota tintaNota sobreRojo fondoAviso
//          tintaAviso baseAzul baseNeutra caraFila baseRoja (rojoFalla is shared with the tokens)
// tintaSecundaria and tintaTerciaria also follow the stored setting "masContraste".

#include "design/ColorDinamico.h"

const ColorDinamico& azulMarca();
const ColorDinamico& sobreAzul();
const ColorDinamico& tintaPrincipal();
const ColorDinamico& tintaSecundaria();
const ColorDinamico& tintaTerciaria();
const ColorDinamico& veloTinta();
const ColorDinamico& fondoVentana();
const ColorDinamico& rellenoNeutro();
const ColorDinamico& superficie();
const ColorDinamico& separador();
const ColorDinamico& verdeExito();
const ColorDinamico& rojoFalla();
const ColorDinamico& naranjaAviso();
const ColorDinamico& azulMarcaAppKit();
const ColorDinamico& rojoSistema();
const ColorDinamico& naranjaSistema();
const ColorDinamico& verdeSistema();

const ColorDinamico& carril();
const ColorDinamico& bordeCampo();
const ColorDinamico& fondoChip();
const ColorDinamico& tintaChip();
const ColorDinamico& fondoNota();
const ColorDinamico& tintaNota();
const ColorDinamico& sobreRojo();
const ColorDinamico& fondoAviso();
const ColorDinamico& tintaAviso();
const ColorDinamico& baseAzul();
const ColorDinamico& baseNeutra();
const ColorDinamico& caraFila();
const ColorDinamico& baseRoja();
