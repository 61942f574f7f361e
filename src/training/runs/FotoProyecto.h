#pragma once

// The start-up snapshot hook: when the stored settings "probarProyecto" (a project folder) and
// "foto" (a PNG path) are both set, it reads that project's run once, renders it to the picture
// and ends the process; otherwise it returns at once.
void fotografiarProyecto();
