#pragma once

#include <QString>

// The player's time text: whole minutes, a colon and the seconds with one decimal padded to four
// characters ("0:00.0", "1:15.3", "10:00.0"). The time is rounded to tenths before it is split, so
// 59.96 s reads "1:00.0", never "0:60.0". Negative, NaN or infinite times read as 0.
QString formatearTiempoConDecimas(double segundos);
