#pragma once

class Medios;

// Makes the console's video, photo and presentation screens; the module's entry point and the
// linked-in install of the tests both hand this out.
Medios* crearMediosConsola();
