// The compiled-in resources (fonts, icons, data files) are attached to this library.
