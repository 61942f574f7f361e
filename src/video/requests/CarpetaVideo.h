#pragma once

#include <QString>

// The folder of the video editor's own files (reglas.json, registro.jsonl): the data folder's
// "Tavro Console/Vídeo", its name in composed form. Made when missing.
QString carpetaVideo();
