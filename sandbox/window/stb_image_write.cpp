// stb's PNG writer for the browser build, which has no libstb to link: its implementation,
// compiled from the header the desktop build uses.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
